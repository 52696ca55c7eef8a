#pragma once
// One run of the game: the runtime with its store and settings, the saved state a script asks for,
// and the game scene with its driver. Both the headless runner and the window use it.

#include <memory>
#include <string>
#include <vector>

#include "app/scenario/Script.h"
#include "engine/core/Runtime.h"

namespace quorbital {

struct GameSessionDesc {
    std::string dataDir;                        // empty: the default data directory
    bool memoryStore = false;                   // keep nothing (tests)
    std::unique_ptr<engine::Platform> platform; // null: headless
    std::vector<Command> prefs;                 // written before the game starts
    std::string assetDir;                       // empty: the built-in assets
};

class GameSession {
public:
    explicit GameSession(GameSessionDesc desc);
    ~GameSession();

    // Loads the game scene; false with a one-line reason when the scene data cannot be used.
    bool Start(std::string& error);

    engine::Runtime& GetRuntime() { return *runtime_; }
    const std::string& DataDir() const { return dataDir_; }

private:
    std::string dataDir_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace quorbital
