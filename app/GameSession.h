#pragma once
// One run of the game: the runtime with its store and settings, the saved state a script asks for,
// where the backend is, and the first scene. Both the headless runner and the window use it.
//
// A run as the programs make it (boot) opens the boot scene, which logs in and then lets the game
// scene in. The backend is then either the URL given (--backend or the "backend.url" setting) or
// the local backend server started inside this process on 127.0.0.1, on a free port, with its data
// in the data directory's backend/ (a temporary folder for a memory-only run), rivals seeded. The
// maker's login and event hosts, when the settings leave them unset, are that backend too.
// Without boot (tests, benchmarks) the game scene opens at once and nothing logs in.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario/Script.h"
#include "engine/core/Runtime.h"

namespace backend {
class BackendServer;
}
namespace engine {
class SqlitePreferenceStore;
}

namespace quorbital {

// The application's name: its data directory is named after it.
inline constexpr const char* AppName = "quorbital";

// A game running on a data directory holds a shared lock on this file in it for as long as it runs;
// the save commands, which replace the store under the game's feet, take it exclusively or refuse.
inline std::string RunningLockPath(const std::string& dataDir) {
    return dataDir + "/running.lock";
}

// The folder of the store's backups in a data directory.
inline std::string BackupFolder(const std::string& dataDir) {
    return dataDir + "/backups";
}

struct GameSessionDesc {
    std::string dataDir;                // empty: the default data directory
    bool memoryStore = false;           // keep nothing (tests, the demo)
    std::vector<Command> prefs;         // written before the first scene starts
    bool boot = false;                  // start at the boot scene and log in
    std::string backendUrl;             // empty: the settings' URL, else the embedded server
    std::optional<std::int64_t> nowMs;  // the wall clock at the start, in UTC milliseconds (then game time)
    // Game time between two backups of the store while playing, in seconds.
    double backupInterval = 600.0;
    // Platform, audio, haptics, HTTP and asset folder (null or empty: the headless defaults; a boot
    // run gets the real HTTP client). The session adds the store unless one is given.
    engine::RuntimeDesc runtime;
};

class GameSession {
public:
    explicit GameSession(GameSessionDesc desc);
    ~GameSession();

    // Opens the first scene (and starts the embedded backend); false with a one-line reason when the
    // scene data cannot be used, the backend URL is not acceptable or the embedded server cannot run.
    bool Start(std::string& error);

    engine::Runtime& GetRuntime() { return *runtime_; }
    const std::string& DataDir() const { return dataDir_; }
    const std::string& BackendUrl() const { return backendUrl_; }
    bool HasEmbeddedBackend() const { return backend_ != nullptr; }

    // The embedded server stops answering (connections are refused) or answers again, on the same
    // port. False with a reason when there is no embedded server or it cannot start again.
    bool SetBackendUp(bool up, std::string& why);

    // True once the game scene is the active scene; the frame count when it became so.
    bool InGameScene();
    // After the application's end: the posts to the maker's servers still under way or waiting
    // their turn get up to two seconds to arrive, as the last events of a session on a phone
    // still go out while it closes.
    void FinishPosts();
    std::int64_t BootFrames() const;

    // A backend URL is acceptable when it is http(s)://HOST[:PORT][/…] and, for a host other than
    // loopback, HTTPS (whose certificate the HTTP client always checks).
    static bool CheckBackendUrl(const std::string& url, std::string& why);

    // A pasted save: checks the export text as an import does, backs up the store as it stands,
    // and starts the game over on the record at the next frame (the settings dialog's paste).
    // False with the reason when the text or the backup fails; nothing changed then.
    bool ReplaceRecord(std::string_view text, std::string& why);

private:
    bool StartEmbeddedBackend(std::string& error);
    void StartBackups(engine::SqlitePreferenceStore& store);
    void Prepare(bool first);

    GameSessionDesc desc_;
    std::string dataDir_;
    std::string backendUrl_;
    std::string backendDataDir_;
    bool temporaryBackendDir_ = false;
    int runningLock_ = -1;  // the descriptor holding the shared lock of RunningLockPath, or -1
    engine::SqlitePreferenceStore* fileStore_ = nullptr;  // the runtime's store when it is a file
    std::function<std::int64_t()> clock_;                 // the set wall clock's time, with nowMs
    int backendPort_ = 0;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<backend::BackendServer> backend_;
};

}  // namespace quorbital
