#pragma once
// The board's bookkeeping, checked from outside while the game runs: every covered cell is open
// and covered once, and the covered cells are exactly the placed blocks' cells; the saved board
// and waiting slots are the board and the slots, in arrival order; the earning blocks are those a
// flood fill over edge-adjacent cells reaches from cell (0, 0), each once and in the lit
// container; the multiplier is the sum over the full rows (at least 1). Meant for a settled board:
// no block on its way to a place and none held by the pointer.

#include <string>

namespace quorbital {

// Empty when every rule holds, else one line per broken rule.
std::string AuditBoard();

}  // namespace quorbital
