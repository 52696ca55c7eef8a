#include "game/core/IntListText.h"

#include <climits>
#include <cstdint>

namespace game {

// Reads the text of a JSON array of integers that fit an int, as the board's lists are stored; false
// for anything else (other JSON values, real numbers, numbers out of range, trailing text). Written by
// hand because a damaged save can hold millions of entries and the start must stay quick.
bool ParseIntArray(std::string_view text, std::vector<int>& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    };
    auto isDigit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    out.clear();
    skipSpace();
    if (i >= n || text[i] != '[') return false;
    ++i;
    skipSpace();
    if (i < n && text[i] == ']') {
        ++i;
        skipSpace();
        return i == n;
    }
    for (;;) {
        bool negative = false;
        if (i < n && text[i] == '-') {
            negative = true;
            ++i;
        }
        if (!isDigit(i)) return false;
        if (text[i] == '0' && isDigit(i + 1)) return false;  // JSON has no leading zeros
        std::int64_t value = 0;
        while (isDigit(i)) {
            value = value * 10 + (text[i] - '0');
            if (value > static_cast<std::int64_t>(INT_MAX) + 1) return false;
            ++i;
        }
        if (i < n && (text[i] == '.' || text[i] == 'e' || text[i] == 'E')) return false;
        if (negative) value = -value;
        if (value > INT_MAX) return false;
        out.push_back(static_cast<int>(value));
        skipSpace();
        if (i >= n) return false;
        if (text[i] == ']') {
            ++i;
            skipSpace();
            return i == n;
        }
        if (text[i] != ',') return false;
        ++i;
        skipSpace();
    }
}

}  // namespace game
