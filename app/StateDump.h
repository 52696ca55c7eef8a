#pragma once
// The game's state as one JSON object, stable for comparison as text: the frame (counted from the
// game scene's first frame; 0 before it), the active scene, whether the backend login succeeded,
// every stored preference (keys sorted), the board (null before the game scene), the input gate,
// the leaderboard, the statistics screen's figures and the tutorial (its open step, 20 once done).

#include <string>

#include "engine/core/Runtime.h"

namespace quorbital {

std::string DumpState(engine::Runtime& runtime);
// Writes the dump to a file, or to standard output for "-"; false when the file cannot be written.
bool WriteStateDump(const std::string& path, engine::Runtime& runtime);

}  // namespace quorbital
