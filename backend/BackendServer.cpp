#include "backend/BackendServer.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "backend/Api.h"
#include "backend/Rivals.h"
#include "backend/store/Store.h"

namespace backend {

namespace {

bool MakeDirectories(const std::string& path) {
    std::string partial;
    size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void Reply(httplib::Response& res, const ApiResponse& response) {
    res.status = response.status;
    res.set_content(response.body, "application/json; charset=utf-8");
    if (response.retryAfterSeconds > 0)
        res.set_header("Retry-After", std::to_string(response.retryAfterSeconds));
}

}  // namespace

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

struct BackendServer::Impl {
    BackendOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::unique_ptr<httplib::Server> http;
    std::thread listener;
    std::thread grower;
    std::mutex growMutex;
    std::condition_variable growWake;
    bool stopping = false;
    int port = 0;
    bool tls = false;

    void Serve(const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [name, value] : req.headers) {
            std::string lower = Lower(name);
            if (lower == "content-type" || lower == "x-authorization" || lower == "x-authentication" ||
                lower == "x-entitytoken") {
                request.headers.emplace(lower, value);
            }
        }
        request.body = req.body;
        request.clientAddress = req.remote_addr;
        Reply(res, api->Handle(request));
    }

    void GrowLoop() {
        std::unique_lock<std::mutex> lock(growMutex);
        while (!growWake.wait_for(lock, std::chrono::seconds(options.rivalGrowthSeconds),
                                  [&] { return stopping; })) {
            lock.unlock();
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
        if (s.options.removeRivals) s.store->RemoveSimulated();
        SeedRivals(*s.store, s.options.rivals, LoadRivalNames(DefaultRivalNamesPath()), s.options.now());
        ApiOptions api;
        api.titleId = s.options.titleId;
        api.dataDir = s.options.dataDir;
        api.settings = s.options.settings ? *s.options.settings : LoadTitleSettings(s.options.dataDir);
        api.now = s.options.now;
        api.passwordIterations = s.options.passwordIterations;
        s.api = std::make_unique<Api>(*s.store, api);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        impl_ = std::make_unique<Impl>();
        return false;
    }

    if (!s.options.tlsCert.empty() || !s.options.tlsKey.empty()) {
        auto secure =
            std::make_unique<httplib::SSLServer>(s.options.tlsCert.c_str(), s.options.tlsKey.c_str());
        if (!secure->is_valid()) {
            if (error) *error = "cannot load the TLS certificate or key";
            impl_ = std::make_unique<Impl>();
            return false;
        }
        s.http = std::move(secure);
        s.tls = true;
    } else {
        s.http = std::make_unique<httplib::Server>();
    }
    httplib::Server& http = *s.http;
    size_t threads = s.options.threads > 0 ? static_cast<size_t>(s.options.threads)
                                           : std::max<size_t>(8, std::thread::hardware_concurrency());
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(64 * 1024);
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(5);
    // Answers go out in two writes (head, body); without this, Nagle and delayed ACKs add ~40 ms each.
    http.set_tcp_nodelay(true);
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.Serve(req, res); };
    http.Post(".*", handler);
    http.Get(".*", handler);
    http.Put(".*", handler);
    http.Delete(".*", handler);
    http.Patch(".*", handler);
    http.Options(".*", handler);
    // Requests httplib refuses itself (too large, unreadable) still get the error envelope.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                   httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        ApiResponse response =
            res.status == 413 ? Api::ErrorResponse("InvalidParams", "The request body is larger than 64 KiB")
            : res.status == 404 ? Api::ErrorResponse("NotFound", "No such operation")
                                : Api::ErrorResponse("InvalidParams", "The request could not be read");
        Reply(res, response);
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Reply(res, Api::ErrorResponse("InternalServerError", "The server failed to handle the request"));
    });

    s.port = s.options.port == 0 ? http.bind_to_any_port(s.options.host) : s.options.port;
    if (s.options.port != 0 && !http.bind_to_port(s.options.host, s.options.port)) s.port = -1;
    if (s.port <= 0) {
        if (error) *error = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port);
        impl_ = std::make_unique<Impl>();
        return false;
    }
    s.listener = std::thread([&http] { http.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so wait for it before handing back.
    while (!http.is_running() && s.listener.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (s.options.rivalGrowthSeconds > 0) s.grower = std::thread([&s] { s.GrowLoop(); });
    return true;
}

int BackendServer::Port() const {
    return impl_->port;
}

std::string BackendServer::Url() const {
    std::string host = impl_->options.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(impl_->port);
}

void BackendServer::Stop() {
    Impl& s = *impl_;
    if (s.http) s.http->stop();
    if (s.listener.joinable()) s.listener.join();
    {
        std::lock_guard<std::mutex> lock(s.growMutex);
        s.stopping = true;
    }
    s.growWake.notify_all();
    if (s.grower.joinable()) s.grower.join();
}

Store* BackendServer::GetStore() {
    return impl_->store.get();
}

}  // namespace backend
