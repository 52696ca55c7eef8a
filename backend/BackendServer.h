#pragma once
// The local backend server as a library: start it on a host and port (0 picks a free one), ask
// its port, stop it. The program quorbital-backend and the game's embedded server both use this.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/Api.h"
#include "backend/Clock.h"
#include "backend/TitleSettings.h"
#include "backend/http/HttpLimits.h"

namespace backend {

class Store;

struct BackendOptions {
    std::string host = "127.0.0.1";
    int port = 8780;
    std::string dataDir;           // empty: $XDG_DATA_HOME/quorbital/backend (or ~/.local/share/…)
    std::string store = "sqlite";  // or "redis://HOST:PORT[/DB]"
    std::string titleId = "9C2B4";
    int rivals = 200;             // rivals seeded into a fresh title
    bool removeRivals = false;    // remove seeded rivals at start (a shared server)
    std::string tlsCert, tlsKey;  // both set: HTTPS
    std::string staticDir;        // set: GET and HEAD outside the API serve this folder's files (StaticFiles)
    std::optional<TitleSettings> settings;  // absent: read dataDir/settings.json
    NowFn now;                              // empty: the system clock
    int passwordIterations = 0;             // 0: the settings' PasswordIterations (600,000 by default)
    int threads = 0;                        // worker threads for the API; 0: one per core, at least 8
    int ioThreads = 0;  // threads carrying the connections' bytes; 0: one per four cores, 1 to 4
    std::optional<HttpLimits> httpLimits;  // absent: the "Http" object of dataDir/settings.json
    int rivalGrowthSeconds = 60;           // how often rivals' totals move; 0: never on a timer
    // Answers every request instead of the client API (benchmarks of the HTTP layer alone, tests
    // of slow handlers). Called from the worker threads, so it must be safe to call concurrently.
    std::function<ApiResponse(const ApiRequest&)> handler;
};

std::string DefaultDataDir();

class BackendServer {
public:
    BackendServer();
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Opens the store, seeds rivals when asked and starts serving on background threads.
    // False with a reason in `error` when anything fails; nothing keeps running then.
    bool Start(const BackendOptions& options, std::string* error);
    int Port() const;
    std::string Url() const;  // "http://HOST:PORT" or "https://…"
    // Stops accepting, lets requests in flight finish, and joins every thread. Safe to call twice.
    void Stop();

    Store* GetStore();  // for tests and tools; null before Start

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
