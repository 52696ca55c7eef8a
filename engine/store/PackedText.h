#pragma once
// A document carried as one line of plain text that survives e-mail, chat and the clipboard:
//
//   NAME/VERSION:BASE64:end
//
// NAME says what the text is, VERSION the payload's format (a whole number), BASE64 the payload
// compressed with zlib, in standard Base64 with padding. The end mark makes a text cut off anywhere
// detectable; zlib's own checksum catches a changed character. Blanks and line breaks anywhere in the
// text are ignored, so a text wrapped by a mail program still reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct UnpackedText {
    int version = 0;
    std::string payload;
};

// The largest payload Unpack accepts: a damaged or hostile text cannot make it fill the memory.
inline constexpr std::size_t PackedTextPayloadMax = 64u << 20;

std::string PackText(std::string_view name, int version, std::string_view payload);

// False with a one-line reason a person can act on ("the text is cut off: its end mark is missing")
// when the text is not a whole, undamaged NAME text, or its payload is larger than payloadMax; the
// version is returned as found, for the caller to judge.
bool UnpackText(std::string_view text, std::string_view name, UnpackedText& out, std::string& error,
                std::size_t payloadMax = PackedTextPayloadMax);

// Standard Base64 with padding; Decode accepts nothing else (no blanks, no missing padding).
std::string Base64Encode(std::string_view bytes);
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace engine
