#pragma once
// Keeps its scene object (and everything under it) through every later scene load. The back key
// has no effect anywhere in the game: nothing here listens for it.

#include "engine/scene/Component.h"

namespace game {

class DontDestroyMe : public engine::ComponentOf<DontDestroyMe> {
public:
    void OnCreate() override;
    // Ends the application when exit is true.
    void CloseGame(bool exit);
};

}  // namespace game
