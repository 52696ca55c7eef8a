#pragma once
// The game's own component types that scene files may name.

namespace engine {
class Resources;
}

namespace game {

void RegisterGameComponents(engine::Resources& resources);

}  // namespace game
