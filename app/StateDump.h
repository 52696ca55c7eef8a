#pragma once
// The game's state as one JSON object, stable for comparison as text: the frame, every stored
// preference (keys sorted), the board and the input gate.

#include <string>

#include "engine/core/Runtime.h"

namespace quorbital {

std::string DumpState(engine::Runtime& runtime);

}  // namespace quorbital
