#pragma once
// Fills the hook tables of the lower folders (BoardHooks, UiHooks, PlayHooks) with the handlers of
// the folders above them. Once per run, before the game scene loads: the board hands its pop-up
// template to the screens while it sets up, and the screens hand the robot finger its button.

namespace game {

void InstallGameWiring();

}  // namespace game
