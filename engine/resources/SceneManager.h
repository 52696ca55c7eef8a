#pragma once
// Scene files and asynchronous scene loading. (Filled in by the resources work.)

namespace engine {

class SceneManager {
public:
    // Once per frame, after the timed waits: advances loads in progress and activates them.
    void Advance();
};

}  // namespace engine
