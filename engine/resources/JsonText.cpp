/*
 * Turns JSON text into a value, and a failed parse into a line, column and short reason. The
 * normal parse only tells that it failed, so the text is then parsed again with ErrorFinder, which
 * records the byte position and message. The position is converted by counting newlines, and
 * ReasonOf trims the library's prefix from the message.
 */
#include "engine/resources/JsonText.h"

namespace engine {

namespace {

// Accepts everything and keeps the first error: run only to find where a parse failed.
struct ErrorFinder {
    using json = nlohmann::json;
    std::size_t byte = 0;
    std::string what;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    // The exception comes as an argument and is not thrown here. Returning false stops the parse,
    // so the first error is the one kept.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        byte = position;
        what = ex.what();
        return false;
    }
};

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." → "syntax error ..."
std::string ReasonOf(const std::string& what) {
    // The colon is searched for after "column " because the reason itself may contain colons; the
    // first one past the column number ends the location.
    std::size_t at = what.find("column ");
    if (at != std::string::npos) {
        std::size_t colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // A message without a column loses just its bracketed id.
    std::size_t bracket = what.find("] ");
    return bracket != std::string::npos ? what.substr(bracket + 2) : what;
}

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, LoadError& error) {
    out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                /*ignore_comments=*/true);
    if (!out.is_discarded()) return true;
    ErrorFinder finder;
    // The options must match the first parse: if comments were not ignored here, a legal comment
    // would be reported as the error.
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder, nlohmann::json::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/true);
    // The parser reports the count of characters read, the offending one included.
    std::size_t offending = finder.byte > 0 ? finder.byte - 1 : 0;
    // An error at the end of the text can be counted past it; the clamp keeps the loop inside.
    if (offending > text.size()) offending = text.size();
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offending; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    error.line = line;
    error.column = static_cast<int>(offending - lineStart) + 1;
    error.reason = finder.what.empty() ? std::string("malformed JSON") : ReasonOf(finder.what);
    return false;
}

const char* JsonKindName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        // Covers binary and discarded values.
        default:
            return "something else";
    }
}

}  // namespace engine
