/*
 * Assembles a running server from its options: data folder, store, rivals, API, optional static
 * files, then the HTTP listener and a timer thread that moves rivals' totals. Requests go from the
 * HTTP threads to a handler that picks static files or the API, and both the API and the timer
 * thread work on the same store. Everything lives in one Impl, which a failed Start replaces with
 * an empty one, so threads must be stopped before an Impl is dropped.
 */
#include "backend/BackendServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "backend/Api.h"
#include "backend/Rivals.h"
#include "backend/StaticFiles.h"
#include "backend/http/HttpServer.h"
#include "backend/store/Store.h"

namespace backend {

namespace {

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Searching from at + 1 skips a
// leading slash. An empty path creates nothing and fails at the final stat.
bool MakeDirectories(const std::string& path) {
    std::string partial;
    size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported when a plain file has the name, so the last component is checked to
    // be a directory.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// A variable set to an empty string counts as unset; without HOME the path is relative to the
// working directory.
std::string DefaultDataDir() {
    const char* xdg = getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/quorbital/backend";
}

// Members are destroyed in reverse order, so `http` goes before the `files`, `api` and `store` its
// handler uses. Keep that order when adding members.
struct BackendServer::Impl {
    BackendOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::unique_ptr<StaticFiles> files;
    HttpServer http;
    std::thread grower;
    std::mutex growMutex;
    std::condition_variable growWake;
    bool stopping = false;
    int port = 0;
    bool tls = false;

    void GrowLoop() {
        std::unique_lock<std::mutex> lock(growMutex);
        // wait_for returns the predicate's value: false after a full interval means one growth
        // pass, true means stop. The first pass therefore comes one interval after the start.
        while (!growWake.wait_for(lock, std::chrono::seconds(options.rivalGrowthSeconds),
                                  [&] { return stopping; })) {
            // The pass runs unlocked so that Stop can set the flag meanwhile; Stop then waits for
            // the pass to end when it joins.
            lock.unlock();
            // An exception leaving a thread function would terminate the process, so a failed pass
            // is logged and the next one still runs.
            try {
                GrowRivals(*store, options.now());
            } catch (const std::exception& e) {
                fprintf(stderr, "quorbital-backend: rival growth failed: %s\n", e.what());
            }
            lock.lock();
        }
    }
};

BackendServer::BackendServer() : impl_(std::make_unique<Impl>()) {}

BackendServer::~BackendServer() {
    Stop();
}

bool BackendServer::Start(const BackendOptions& options, std::string* error) {
    // A second Start ends the previous run first; assigning over a joinable std::thread's owner
    // would terminate the process.
    Stop();
    impl_ = std::make_unique<Impl>();
    Impl& s = *impl_;
    s.options = options;
    if (!s.options.now) s.options.now = SystemNowMs;
    if (s.options.dataDir.empty()) s.options.dataDir = DefaultDataDir();
    try {
        if (!MakeDirectories(s.options.dataDir))
            throw std::runtime_error("cannot create " + s.options.dataDir);
        s.store = OpenStore(s.options.store, s.options.dataDir, s.options.titleId);
        // Removal comes before seeding, so it cannot delete rivals seeded by this same start.
        if (s.options.removeRivals) s.store->RemoveSimulated();
        SeedRivals(*s.store, s.options.rivals, LoadRivalNames(DefaultRivalNamesPath()), s.options.now());
        ApiOptions api;
        api.titleId = s.options.titleId;
        api.dataDir = s.options.dataDir;
        api.settings = s.options.settings ? *s.options.settings : LoadTitleSettings(s.options.dataDir);
        api.now = s.options.now;
        api.passwordIterations = s.options.passwordIterations;
        s.api = std::make_unique<Api>(*s.store, api);
        if (!s.options.staticDir.empty()) s.files = std::make_unique<StaticFiles>(s.options.staticDir);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        impl_ = std::make_unique<Impl>();
        return false;
    }

    HttpServerOptions http;
    http.host = s.options.host;
    http.port = s.options.port;
    http.tlsCert = s.options.tlsCert;
    http.tlsKey = s.options.tlsKey;
    http.workerThreads = s.options.threads > 0
                             ? s.options.threads
                             : std::max(8, static_cast<int>(std::thread::hardware_concurrency()));
    http.ioThreads = s.options.ioThreads;
    std::string why;
    try {
        http.limits = s.options.httpLimits ? *s.options.httpLimits : LoadHttpLimits(s.options.dataDir);
    } catch (const std::exception& e) {
        // A failure to load the limits is kept in `why`, which makes the condition below skip
        // http.Start and share its error path.
        why = e.what();
    }
    HttpServer::Handler handler = s.options.handler;
    if (!handler) {
        // The raw pointers stay valid because Impl owns both objects; `files` is null when no
        // static folder is set. A handler given in the options replaces this whole choice, static
        // files included.
        handler = [api = s.api.get(), files = s.files.get()](const ApiRequest& request) {
            if (files && StaticFiles::Serves(request)) return files->Serve(request);
            return api->Handle(request);
        };
    }
    if (!why.empty() || !s.http.Start(http, std::move(handler), &why)) {
        if (error) *error = why;
        impl_ = std::make_unique<Impl>();
        return false;
    }
    // Read back from the listener, since port 0 in the options lets it choose one.
    s.port = s.http.Port();
    s.tls = !http.tlsCert.empty();
    // Started last, so no failure path above has this thread to join.
    if (s.options.rivalGrowthSeconds > 0) s.grower = std::thread([&s] { s.GrowLoop(); });
    return true;
}

int BackendServer::Port() const {
    return impl_->port;
}

std::string BackendServer::Url() const {
    std::string host = impl_->options.host;
    // An IPv6 host needs brackets to keep its colons apart from the port's: "::1" becomes "[::1]".
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(impl_->port);
}

void BackendServer::Stop() {
    Impl& s = *impl_;
    s.http.Stop();
    {
        std::lock_guard<std::mutex> lock(s.growMutex);
        // Set under the mutex so the wake-up cannot fall between the loop's check of the flag and
        // its wait. The store and API stay alive after Stop.
        s.stopping = true;
    }
    s.growWake.notify_all();
    if (s.grower.joinable()) s.grower.join();
}

Store* BackendServer::GetStore() {
    return impl_->store.get();
}

}  // namespace backend
