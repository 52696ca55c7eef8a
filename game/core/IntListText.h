#pragma once
// The stored integer lists (the board's blocks, the waiting slots) are JSON arrays of integers.

#include <string_view>
#include <vector>

namespace game {

// Reads the text of a JSON array of integers that fit an int; false for anything else (other JSON
// values, real numbers, numbers out of range, trailing text), with out holding what was read so far.
bool ParseIntArray(std::string_view text, std::vector<int>& out);

}  // namespace game
