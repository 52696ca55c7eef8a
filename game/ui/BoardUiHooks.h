#pragma once
// Fills the board's hooks that the screens serve: the money pop-ups over the earning blocks, the
// offered block's mark on the overlay and its dialog, and the sound and vibration of a tap. Call it once per
// run, before the board model sets up (it hands its pop-up template over while it initialises).

namespace game {

void InstallBoardUiHooks();

}  // namespace game
