#pragma once
// The backend's HTTP/1.1 server: a few event-loop threads carry the bytes of every connection
// (an idle or slow connection holds no thread), and the handler runs on a pool of worker threads,
// so a slow store call delays only its own answer. Requests are read strictly (one body length,
// no folded header lines) and within the limits of HttpLimits; pipelined requests are answered in
// order. What it refuses itself gets the API's error envelope, or a closed connection where HTTP
// has no answer.
#include <functional>
#include <memory>
#include <string>

#include "backend/Api.h"
#include "backend/http/HttpLimits.h"

namespace backend {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: a free port
    std::string tlsCert, tlsKey;  // both set: HTTPS
    int workerThreads = 8;        // threads the handler runs on
    int ioThreads = 0;            // event-loop threads; 0: one per four cores, 1 to 4
    HttpLimits limits;
};

class HttpServer {
public:
    // Called on a worker thread, from several at once; must not throw (a throw becomes a 500).
    using Handler = std::function<ApiResponse(const ApiRequest&)>;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens and starts the threads. False with a reason in `error` when anything fails.
    bool Start(const HttpServerOptions& options, Handler handler, std::string* error);
    int Port() const;
    // Stops accepting, answers the requests already read, closes every connection and joins every
    // thread. Safe to call twice.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
