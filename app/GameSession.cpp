#include "app/GameSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/SessionFrames.h"
#include "backend/BackendServer.h"
#include "backend/TitleSettings.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/resources/SceneManager.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/store/StoreBackups.h"
#include "game/core/GameSettings.h"
#include "game/core/SaveRecord.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/HTTPClient.h"
#include "game/services/PlayFabSDK.h"
#include "game/services/SDKConfig.h"
#include "game/session/GameComponents.h"
#include "game/session/GameWiring.h"
#include "game/session/Launcher.h"
#include "game/ui/FlowLightShader.h"
#include "game/ui/UiHooks.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/device/DeviceBridge.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace quorbital {

namespace {

// QUORBITAL_WRITE_LOG=FILE makes the store log every write and when it is held (the kill campaign's
// checker reads it); unset, nothing is logged.
std::string WriteLogPath() {
    const char* path = std::getenv("QUORBITAL_WRITE_LOG");
    return path ? path : "";
}

// localhost, [::1], or an address 127.x.y.z written as four numbers (not a name that starts so).
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool GameSession::CheckBackendUrl(const std::string& url, std::string& why) {
    const bool https = url.rfind("https://", 0) == 0;
    const bool http = url.rfind("http://", 0) == 0;
    if (!https && !http) {
        why = "the backend URL must start with http:// or https://";
        return false;
    }
    const std::string rest = url.substr(https ? 8 : 7);
    const std::string authority = rest.substr(0, rest.find('/'));
    std::string host = authority;
    if (!host.empty() && host[0] == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (size_t colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty() || authority.find('@') != std::string::npos) {
        why = "the backend URL has no host";
        return false;
    }
    if (!https && !IsLoopbackHost(host)) {
        why = "a backend on another machine must be reached over https://";
        return false;
    }
    return true;
}

GameSession::GameSession(GameSessionDesc desc) : desc_(std::move(desc)) {
    dataDir_ = engine::ResolveDataDirectory(desc_.dataDir, AppName);
    engine::RuntimeDesc rd = std::move(desc_.runtime);
    engine::SqlitePreferenceStore* fileStore = nullptr;
    if (rd.store)
        ;  // the caller's own store
    else if (desc_.memoryStore)
        rd.store = std::make_unique<engine::MemoryPreferenceStore>();
    else {
        auto store = std::make_unique<engine::SqlitePreferenceStore>(engine::SqlitePreferenceStoreDesc{
            .dataDir = dataDir_, .writeLogPath = WriteLogPath(), .backupDir = BackupFolder(dataDir_)});
        fileStore = store.get();
        rd.store = std::move(store);
    }
    if (!rd.http && desc_.boot) rd.http = std::make_unique<engine::CurlHttpClient>();
    runtime_ = std::make_unique<engine::Runtime>(std::move(rd));
    if (fileStore && fileStore->IsPersistent()) {
        fileStore_ = fileStore;
        runningLock_ = ::open(RunningLockPath(dataDir_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Several games may share a folder as before; only the save commands are kept out.
        if (runningLock_ >= 0 && ::flock(runningLock_, LOCK_SH | LOCK_NB) != 0) {
            ::close(runningLock_);
            runningLock_ = -1;
        }
        engine::StoreBackups backups(BackupFolder(dataDir_));
        std::string error;
        if (!fileStore->Keys().empty() && !backups.Make(*fileStore, "start", &error))
            engine::Log::Warning("preference store: no backup at the start: " + error);
    }
    Prepare(true);
}

// What the runtime carries for a run besides its parts; again after it started over.
void GameSession::Prepare(bool first) {
    if (fileStore_) StartBackups(*fileStore_);
    if (desc_.nowMs) {
        // A set wall clock that moves with game time, so a run is the same every time. A frame reads
        // it as it stood when the frame began.
        engine::ManualWallClock& clock = engine::InstallManualWallClock(*runtime_);
        const std::int64_t start = *desc_.nowMs;
        clock.SetUtcMilliseconds(start);
        engine::Runtime* runtime = runtime_.get();
        runtime_->AddFramePoll([&clock, runtime, start] {
            clock.SetUtcMilliseconds(start + std::llround(runtime->Clock().Time() * 1000.0));
        });
        clock_ = [runtime, start] { return start + std::llround(runtime->Clock().Time() * 1000.0); };
    }

    std::string settingsError;
    game::GameSettings settings = game::GameSettings::Load(dataDir_, settingsError);
    if (!settingsError.empty()) engine::Log::Warning(settingsError);
    if (!desc_.backendUrl.empty()) settings.backendUrl = desc_.backendUrl;
    // Started over, the game keeps the backend it had.
    backendUrl_ = backend_ ? backend_->Url() : settings.backendUrl;
    runtime_->Install(std::make_unique<game::GameSettings>(settings));
    runtime_->Install(std::make_unique<SessionFrames>());
    // The installation's device id lives with its other files; a memory-only run keeps the fixed one.
    if (!desc_.memoryStore) sdk::DeviceBridge::Install(std::make_unique<sdk::DesktopDeviceBridge>(dataDir_));
    // So do the analytics logs, the push token and the push inbox; a memory-only run keeps the
    // latest events in memory and has no inbox.
    if (!desc_.memoryStore) {
        sdk::FacebookSdk::Instance().Log().SetFile(dataDir_ + "/analytics/facebook.jsonl");
        sdk::FirebaseApp::Instance().Log().SetFile(dataDir_ + "/analytics/firebase.jsonl");
        sdk::GameAnalytics::Instance().Log().SetFile(dataDir_ + "/analytics/gameanalytics.jsonl");
        sdk::FirebaseMessaging::Instance().SetDataDirectory(dataDir_);
    }

    engine::PreferenceStore& store = runtime_->Store();
    // A script's saved state is for the first start only.
    for (const Command& p : first ? desc_.prefs : std::vector<Command>{}) {
        if (p.prefType == "int")
            store.SetInt(p.key, std::atoi(p.value.c_str()));
        else if (p.prefType == "float")
            store.SetFloat(p.key, std::strtof(p.value.c_str(), nullptr));
        else
            store.SetString(p.key, p.value);
    }
    game::RegisterGameComponents(runtime_->GetResources());
    // The platform keeps its shaders when the game starts over.
    if (first && !game::RegisterFlowLightShader(runtime_->GetPlatform()))
        engine::Log::Warning("the flowing-light shader did not build; its materials draw unlit");
}

// A backup of the store every backupInterval seconds of game time (the one at the start is made as
// the store opens: a store with nothing in it is not worth a place among the few kept).
void GameSession::StartBackups(engine::SqlitePreferenceStore& store) {
    auto backups = std::make_shared<engine::StoreBackups>(BackupFolder(dataDir_));
    engine::Runtime* runtime = runtime_.get();
    const double interval = desc_.backupInterval;
    auto next = std::make_shared<double>(interval);
    runtime_->AddFramePoll([backups, next, interval, runtime, &store] {
        if (runtime->Clock().Time() < *next) return;
        *next += interval;
        std::string why;
        if (!backups->Make(store, "play", &why)) engine::Log::Warning("preference store: no backup: " + why);
    });
}

GameSession::~GameSession() {
    // The game goes first: its requests are dropped with the runtime, then the server ends.
    runtime_.reset();
    if (runningLock_ >= 0) ::close(runningLock_);
    if (backend_) backend_->Stop();
    backend_.reset();
    if (temporaryBackendDir_) {
        std::error_code ec;
        std::filesystem::remove_all(backendDataDir_, ec);
    }
}

bool GameSession::StartEmbeddedBackend(std::string& error) {
    if (desc_.memoryStore) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-backend-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a folder for the local backend server";
            return false;
        }
        backendDataDir_ = pattern;
        temporaryBackendDir_ = true;
    } else {
        backendDataDir_ = dataDir_ + "/backend";
    }
    backend_ = std::make_unique<backend::BackendServer>();
    if (!SetBackendUp(true, error)) {
        backend_.reset();
        error = "the local backend server cannot start: " + error;
        return false;
    }
    backendUrl_ = backend_->Url();
    return true;
}

bool GameSession::SetBackendUp(bool up, std::string& why) {
    if (!backend_) {
        why = "the game runs no backend server of its own (--backend points elsewhere)";
        return false;
    }
    if (!up) {
        backend_->Stop();
        return true;
    }
    backend::BackendOptions options;
    options.host = "127.0.0.1";
    options.port = backendPort_;  // 0 the first time: a free port; the same one when it comes back
    options.dataDir = backendDataDir_;
    options.titleId = std::string(game::SDKConfig::PLAYFAB_TITLEID);
    options.threads = 2;
    options.ioThreads = 1;
    // It deciphers login records with the game's own key and vector. A server settings file it
    // cannot read is left for Start to report.
    try {
        backend::TitleSettings title = backend::LoadTitleSettings(backendDataDir_);
        const game::GameSettings& game = runtime_->Get<game::GameSettings>();
        title.loginCipher = {game.cipherKey, game.cipherIv};
        options.settings = title;
    } catch (const std::exception&) {
    }
    backend_->Stop();
    if (!backend_->Start(options, &why)) return false;
    backendPort_ = backend_->Port();
    return true;
}

bool GameSession::ReplaceRecord(std::string_view text, std::string& why) {
    nlohmann::json record;
    if (!game::SaveRecord::Read(text, record, why)) return false;
    if (fileStore_ && !fileStore_->Keys().empty()) {
        engine::StoreBackups backups(BackupFolder(dataDir_));
        std::string error;
        if (!backups.Make(*fileStore_, "import", &error)) {
            why = "the store could not be backed up first (" + error + ")";
            return false;
        }
    }
    // A set wall clock goes on from the paste's moment in the game that follows.
    if (clock_) desc_.nowMs = clock_();
    // The record goes in once the old game is gone (it still writes as it ends), and the new one
    // starts on it.
    runtime_->RequestRestart([this, record = std::move(record)] {
        game::SaveRecord::Apply(record, runtime_->Store());
        Prepare(false);
        std::string error;
        if (!Start(error)) engine::Log::Error("the game cannot start again on the pasted save: " + error);
    });
    return true;
}

bool GameSession::Start(std::string& error) {
    game::CoroutineUtils::CreatePersistent(runtime_->GetWorld());
    game::InstallGameWiring();
    game::UiHooks::Get().ReplaceRecord = [this](std::string_view text, std::string& why) {
        return ReplaceRecord(text, why);
    };
    if (!desc_.boot) {
        // The services start as the launcher starts them, without the loading screen and the login.
        game::Launcher::CreateWithoutBootScene(runtime_->GetWorld());
        if (!runtime_->Scenes().LoadScene("Game", &error)) return false;
        runtime_->Get<SessionFrames>().gameSceneSince = 0;
        return true;
    }
    if (backendUrl_.empty()) {
        if (!StartEmbeddedBackend(error)) return false;
    } else if (!CheckBackendUrl(backendUrl_, error)) {
        error = "--backend " + backendUrl_ + ": " + error;
        return false;
    }
    DeraZezuDOR::PlayFabSDK::GetInstance().SetBackendUrl(backendUrl_);
    // The maker's login and event paths are served by the same server unless the settings say
    // otherwise.
    game::GameSettings& settings = runtime_->Get<game::GameSettings>();
    if (settings.loginHost.empty()) settings.loginHost = backendUrl_;
    if (settings.eventHost.empty()) settings.eventHost = backendUrl_;
    SessionFrames::WatchGameScene(*runtime_);
    return runtime_->Scenes().LoadScene("Boot", &error);
}

void GameSession::FinishPosts() {
    auto* curl = dynamic_cast<engine::CurlHttpClient*>(&runtime_->Http());
    DeraZezuDOR::HTTPClient* posts = DeraZezuDOR::HTTPClient::Find();
    if (!curl || !posts) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (posts->Busy() && std::chrono::steady_clock::now() < deadline) {
        curl->Wait(2);
        curl->Poll();
    }
}

bool GameSession::InGameScene() {
    return runtime_->Get<SessionFrames>().gameSceneSince >= 0;
}

std::int64_t GameSession::BootFrames() const {
    const SessionFrames* frames = runtime_->Find<SessionFrames>();
    return frames && frames->gameSceneSince > 0 ? frames->gameSceneSince : 0;
}

}  // namespace quorbital
