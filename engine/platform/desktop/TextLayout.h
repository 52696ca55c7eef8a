#pragma once
// Line breaking for texts: explicit newlines, and word wrap at spaces when a line would be wider
// than its box. A single word wider than the box stays whole on its line.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/platform/desktop/FontAtlas.h"

namespace engine::desktop {

struct TextLine {
    std::size_t begin = 0, end = 0;  // bytes of the text, without the newline or the breaking space
    float width = 0;                 // at the given size
};

// Fills `lines` (cleared first). maxWidth <= 0 or wrap false: break only at newlines.
void BreakLines(const FontAtlas& font, std::string_view text, float size, float maxWidth, bool wrap,
                std::vector<TextLine>& lines);

}  // namespace engine::desktop
