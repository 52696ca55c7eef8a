/*
 * Splits a text into lines in one forward pass, keeping a running width with kerning and the
 * position of the last space. The results are byte offsets into the text, which therefore has to
 * outlive their use.
 */
#include "engine/platform/desktop/TextLayout.h"

namespace engine::desktop {

namespace {

float Measure(const FontAtlas& font, std::string_view text, std::size_t begin, std::size_t end, float size) {
    return font.MeasureLine(text.substr(begin, end - begin)) * size;
}

}  // namespace

void BreakLines(const FontAtlas& font, std::string_view text, float size, float maxWidth, bool wrap,
                std::vector<TextLine>& lines) {
    lines.clear();
    const bool wrapping = wrap && maxWidth > 0;
    std::size_t lineStart = 0;
    std::size_t lastSpace = std::string_view::npos;  // the last space of the current line
    float width = 0;                                 // of the current line so far
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        std::uint32_t cp = FontAtlas::NextCodepoint(text, i);
        if (cp == '\n') {
            lines.push_back({lineStart, at, width});
            lineStart = i;
            lastSpace = std::string_view::npos;
            width = 0;
            previous = 0;
            continue;
        }
        width += ((previous ? font.Kerning(previous, cp) : 0) + font.Get(cp).advance) * size;
        previous = cp;
        if (cp == ' ') {
            lastSpace = at;
            continue;
        }
        // Tested only after a non-space character, so trailing spaces cause no break. With 10-wide
        // characters, no kerning and a limit of 35, "aa bb" reaches 40 at the first b: "aa" is
        // stored with width 20, and the new line starts at 10.
        if (wrapping && lastSpace != std::string_view::npos && width > maxWidth) {
            lines.push_back({lineStart, lastSpace, Measure(font, text, lineStart, lastSpace, size)});
            lineStart = lastSpace + 1;
            lastSpace = std::string_view::npos;
            width = Measure(font, text, lineStart, i, size);
        }
    }
    // Also runs for an empty text, which gives one empty line.
    lines.push_back({lineStart, text.size(), width});
}

}  // namespace engine::desktop
