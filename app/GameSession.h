#pragma once
// One run of the game: the runtime with its store and settings, the saved state a script asks for,
// and the game scene with its driver. Both the headless runner and the window use it.

#include <memory>
#include <string>
#include <vector>

#include "app/scenario/Script.h"
#include "engine/core/Runtime.h"

namespace quorbital {

// The application's name: its data directory is named after it.
inline constexpr const char* AppName = "quorbital";

struct GameSessionDesc {
    std::string dataDir;         // empty: the default data directory
    bool memoryStore = false;    // keep nothing (tests)
    std::vector<Command> prefs;  // written before the game starts
    // Platform, audio, haptics, HTTP and asset folder (null or empty: the headless defaults). The
    // session adds the store unless one is given.
    engine::RuntimeDesc runtime;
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
