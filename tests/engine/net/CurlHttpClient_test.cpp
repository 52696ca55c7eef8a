/*
 * Runs the HTTP client against small servers on the loopback interface and checks how each request
 * ends. The servers work on threads of their own, while the client is driven by the test thread:
 * Post queues a request, Wait lets transfers move on, and Poll runs the completions, which write
 * into an Outcome. An Outcome must therefore outlive its client or its request. What a server saw
 * is read back to tell a request refused locally from one that was sent. The TLS part makes its
 * own certificate, so that trust and host name can be varied separately.
 */
#include "engine/net/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LocalServers.h"
#include "tests/support/netfault/FaultServer.h"

namespace engine {
namespace {

// A tiny HTTP server on a free loopback port, one connection at a time, closing each after its answer.
//   /echo         200, the request body back
//   /status/N     status N, body "status N"
//   /big          200, a body of 100000 bytes
//   /silent       reads the request and never answers (the connection stays open until the server stops)
class TinyServer {
public:
    // The headers field begins with the request line, so even the first header has a line break
    // before it, which the searches in the tests rely on.
    struct Seen {
        std::string method, path, headers, body;
    };

    TinyServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 makes the system pick a free port; getsockname below reads back which one it was.
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Listening starts before the constructor returns, so a client may connect as soon as it
        // has the URL, even if the thread has not run yet.
        listen(listener_, 16);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TinyServer() {
        stop_ = true;
        // Joining comes before the closing: the thread polls the listener and adds to silent_,
        // which has no lock, so both may be touched here only once it has ended.
        thread_.join();
        for (int fd : silent_) close(fd);
        close(listener_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Seen> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy made under the lock, since the server thread may append at any moment.
        return seen_;
    }

private:
    void Run() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop notice stop_. A bare accept would block, and the
            // destructor's join with it, until another client came.
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            // Served on this same thread, so a second client waits its turn. A silent request does
            // not hold up the others, because Serve puts its socket aside and returns.
            Serve(fd);
        }
    }
    // Reads until the headers and the announced body are in, or the client goes quiet.
    static std::optional<std::string> ReadRequest(int fd) {
        std::string data;
        char buffer[4096];
        for (;;) {
            size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t lengthAt = data.find("Content-Length: ");
                // Without the header, lengthAt is npos, which is not below end, so the length is
                // 0. A match inside the body lies past end and is ignored too. 16 is the length of
                // the searched text, so the number is read from right behind it.
                size_t length = lengthAt < end ? std::strtoul(data.c_str() + lengthAt + 16, nullptr, 10) : 0;
                // The 4 is the blank line's length. With an 11-byte body the request is complete
                // once end + 15 bytes are in; until then reading goes on.
                if (data.size() >= end + 4 + length) return data;
            }
            pollfd p{fd, POLLIN, 0};
            // Two seconds of silence, a closed connection or a read error all give nullopt, and
            // Serve then closes the socket without recording a request.
            if (poll(&p, 1, 2000) <= 0) return std::nullopt;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            data.append(buffer, static_cast<size_t>(n));
        }
    }
    void Serve(int fd) {
        std::optional<std::string> request = ReadRequest(fd);
        if (!request) {
            close(fd);
            return;
        }
        size_t end = request->find("\r\n\r\n");
        size_t firstSpace = request->find(' ');
        size_t secondSpace = request->find(' ', firstSpace + 1);
        // For "POST /echo HTTP/1.1" the spaces are at 4 and 10, so the path is the 5 characters
        // from position 5.
        Seen seen{request->substr(0, firstSpace),
                  request->substr(firstSpace + 1, secondSpace - firstSpace - 1), request->substr(0, end),
                  request->substr(end + 4)};
        {
            // Recorded before any answer is sent, so a client that has its answer also finds its
            // request in the list. Silent requests are recorded as well.
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(seen);
        }
        int status = 200;
        std::string body;
        if (seen.path == "/silent") {
            // Closing the socket would end the request with a connection error; kept open, it
            // leaves the client to its own time limit.
            silent_.push_back(fd);
            return;
        } else if (seen.path == "/echo") {
            body = seen.body;
        } else if (seen.path == "/big") {
            body.assign(100000, 'b');
        } else if (seen.path.rfind("/status/", 0) == 0) {
            // Skips the 8 characters of the prefix: "/status/503" gives 503.
            status = std::atoi(seen.path.c_str() + 8);
            body = "status " + std::to_string(status);
        }
        // The uneven spaces around the 7 are there to check that the client trims header values.
        std::string extra = status == 429 ? "Retry-After:   7  \r\n" : "";
        std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                            "Connection: close\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // The client may have hung up already (a response over its size limit): no SIGPIPE.
            ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            // One send may take only part of the reply, above all of the 100000-byte body, so the
            // rest is sent in further rounds.
            sent += static_cast<size_t>(n);
        }
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    // Set by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::vector<int> silent_;
};

// Calls are counted rather than flagged, so a completion that runs twice is noticed as well as one
// that never runs.
struct Outcome {
    int calls = 0;
    HttpResponse response;
    std::thread::id thread;
};

HttpCompletion Into(Outcome& o) {
    // Holds a reference: the Outcome has to stay at its address until the request has completed,
    // been cancelled or gone with its client.
    return [&o](const HttpResponse& r) {
        ++o.calls;
        o.response = r;
        o.thread = std::this_thread::get_id();
    };
}

// Polls as a frame loop would until every outcome has arrived; a generous bound keeps a broken client
// from hanging the suite.
void PollUntil(CurlHttpClient& http, const std::vector<Outcome*>& outcomes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto allDone = [&] {
        for (Outcome* o : outcomes)
            if (o->calls == 0) return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        // Wait may block briefly but delivers nothing, which keeps the loop from spinning; the
        // completions run in Poll.
        http.Wait(50);
        http.Poll();
    }
}

TEST(CurlHttpClient, PostReachesTheServerAndCompletesFromPoll) {
    TinyServer server;
    CurlHttpClient http;
    Outcome o;
    HttpRequestHandle h = http.Post({.url = server.Url("/echo"),
                                     .headers = {{"Content-Type", "application/json"}, {"X-Title", "abc"}},
                                     .body = "{\"hello\":1}",
                                     .timeLimitSeconds = 10.0f},
                                    Into(o));
    EXPECT_TRUE(http.IsPending(h));
    // However long the answer has been there, only Poll delivers it.
    for (int i = 0; i < 10 && server.Requests().empty(); ++i) http.Wait(50);
    // The answer may be there by now, yet no completion has run, because nothing has called Poll.
    EXPECT_EQ(o.calls, 0);
    PollUntil(http, {&o});
    ASSERT_EQ(o.calls, 1);
    // The completion runs on the thread that polls, so callers need no lock for what it writes.
    EXPECT_EQ(o.thread, std::this_thread::get_id());
    EXPECT_TRUE(o.response.Ok()) << o.response.error;
    EXPECT_EQ(o.response.status, 200);
    EXPECT_EQ(o.response.body, "{\"hello\":1}");
    EXPECT_FALSE(http.IsPending(h));
    // The server sends "Content-Length", so the lookup has to ignore case.
    ASSERT_NE(o.response.Header("content-length"), nullptr);
    EXPECT_EQ(*o.response.Header("content-length"), "11");

    std::vector<TinyServer::Seen> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/echo");
    // The leading line break makes sure the name starts a header line and is not the tail of
    // another one.
    EXPECT_NE(seen[0].headers.find("\r\nX-Title: abc"), std::string::npos);
    EXPECT_NE(seen[0].headers.find("\r\nContent-Type: application/json"), std::string::npos);
    EXPECT_EQ(seen[0].body, "{\"hello\":1}");
}

TEST(CurlHttpClient, OutcomesOfRequests) {
    TinyServer server;
    // A limit of 1000 bytes stops "/big", which sends 100000, and leaves room for the other bodies
    // of at most 10 bytes.
    CurlHttpClient http({.maxResponseBytes = 1000});
    testsupport::ClosedLoopbackPort closedPort;  // connections to it are refused
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort.Port()) + "/x";
    struct Case {
        const char* name;
        HttpRequest request;
        int status;  // 0: no response
        const char* body;
        bool timedOut;
    };
    // All at once: the client runs them side by side.
    std::vector<Case> cases = {
        {"an HTTP error status is a response, not an error",
         {.url = server.Url("/status/503")},
         503,
         "status 503",
         false},
        {"empty body", {.url = server.Url("/echo")}, 200, "", false},
        {"a rate limit, with its headers", {.url = server.Url("/status/429")}, 429, "status 429", false},
        {"the time limit ends a request the server never answers",
         {.url = server.Url("/silent"), .timeLimitSeconds = 0.3f},
         0,
         "",
         true},
        {"nobody listening", {.url = closed, .timeLimitSeconds = 5.0f}, 0, "", false},
        {"a response over the size limit", {.url = server.Url("/big")}, 0, "", false},
        {"only http and https", {.url = "file:///etc/passwd"}, 0, "", false},
        {"a header value cannot smuggle in another header",
         {.url = server.Url("/echo"), .headers = {{"X-A", "1\r\nX-Injected: 2"}}},
         0,
         "",
         false},
    };
    // Sized up front and not grown afterwards: the completions and the pointers refer to its
    // elements, which a reallocation would move.
    std::vector<Outcome> outcomes(cases.size());
    std::vector<Outcome*> pointers;
    for (size_t i = 0; i < cases.size(); ++i) {
        http.Post(cases[i].request, Into(outcomes[i]));
        pointers.push_back(&outcomes[i]);
    }
    for (const Outcome& o : outcomes)
        EXPECT_EQ(o.calls, 0) << "even a request refused at once completes from Poll";
    PollUntil(http, pointers);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Outcome& o = outcomes[i];
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.status, cases[i].status);
        EXPECT_EQ(o.response.body, cases[i].body);
        // An error text and a status exclude each other: 503 and 429 come without an error, and
        // each case with status 0 must have one.
        EXPECT_EQ(o.response.error.empty(), cases[i].status != 0) << o.response.error;
        EXPECT_EQ(o.response.timedOut, cases[i].timedOut) << o.response.error;
        EXPECT_EQ(o.response.headers.empty(), cases[i].status == 0) << "headers only come with a response";
    }
    // Index 2 is the rate limit case; moving the cases means changing this number.
    const HttpResponse& limited = outcomes[2].response;
    ASSERT_NE(limited.Header("retry-after"), nullptr);
    EXPECT_EQ(*limited.Header("Retry-After"), "7") << "the value without the spaces around it";
    // A name that is only the beginning of a header's name must not match it.
    EXPECT_EQ(limited.Header("Retry"), nullptr);
    for (const TinyServer::Seen& s : server.Requests())
        EXPECT_EQ(s.headers.find("X-Injected"), std::string::npos);
}

// A server that misbehaves, behind which TinyServer answers "/echo": every fault ends as an outcome
// delivered from Poll, and one the server never finishes ends at the request's own time limit.
TEST(CurlHttpClient, AMisbehavingServerEndsInAnOutcomeFromPoll) {
    TinyServer upstream;
    const std::string echo = upstream.Url("/echo");
    // The last colon in the URL is the one before the port, and stoi stops at the slash of
    // "/echo".
    const int upstreamPort = std::stoi(echo.substr(echo.rfind(':') + 1));
    struct Case {
        netfault::Fault fault;
        int status;  // 0: no response
        bool timedOut;
    };
    // Only the two faults that leave the request unfinished count as timed out; a refused or
    // broken connection is an error without that flag. Malformed JSON is still a 200, because the
    // client does not interpret the body.
    const Case cases[] = {
        {netfault::Fault::Refused, 0, false},     {netfault::Fault::ResetMidBody, 0, false},
        {netfault::Fault::Slow, 0, true},         {netfault::Fault::NotHttp, 0, false},
        {netfault::Fault::BadJson, 200, false},   {netfault::Fault::TooManyRequests, 429, false},
        {netfault::Fault::NeverAnswers, 0, true}, {netfault::Fault::None, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(netfault::FaultName(c.fault));
        netfault::FaultServer faults({.upstreamPort = upstreamPort, .retryAfterSeconds = 7});
        std::string why;
        ASSERT_TRUE(faults.Start(&why)) << why;
        faults.SetFault(c.fault);
        CurlHttpClient http;
        Outcome o;
        // The short limit is what ends the Slow and NeverAnswers cases, so it also sets how long
        // they take.
        http.Post({.url = faults.Url() + "/echo", .body = "ping", .timeLimitSeconds = 0.5f}, Into(o));
        http.Poll();
        // One Poll straight after Post completes none of the cases, not even the refused
        // connection.
        EXPECT_EQ(o.calls, 0);
        PollUntil(http, {&o});
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.status, c.status) << o.response.error;
        EXPECT_EQ(o.response.error.empty(), c.status != 0) << o.response.error;
        EXPECT_EQ(o.response.timedOut, c.timedOut) << o.response.error;
        // With no fault the request goes through to TinyServer, whose echo returns the body that
        // was sent.
        if (c.fault == netfault::Fault::None) {
            EXPECT_EQ(o.response.body, "ping");
        }
        if (c.status == 429) {
            ASSERT_NE(o.response.Header("Retry-After"), nullptr);
            EXPECT_EQ(*o.response.Header("Retry-After"), "7");
        }
    }
}

TEST(CurlHttpClient, CancelledRequestNeverCompletes) {
    TinyServer server;
    CurlHttpClient http;
    Outcome cancelled, other;
    // The time limit leaves room for a loaded machine between sending and cancelling: the request
    // must still be in flight when it is cancelled.
    HttpRequestHandle h =
        http.Post({.url = server.Url("/silent"), .timeLimitSeconds = 1.0f}, Into(cancelled));
    // In flight: the server has read it.
    for (int i = 0; i < 400 && server.Requests().empty(); ++i) {
        // Runs until the server has recorded the request, so the cancel below hits one that was
        // really sent and not one still queued.
        http.Wait(5);
        http.Poll();
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(http.Cancel(h));
    // The handle is no longer pending after the first cancel, so a second one has nothing to do
    // and says so.
    EXPECT_FALSE(http.Cancel(h));
    EXPECT_FALSE(http.IsPending(h));
    // Long enough for its time limit to have run out, had it still been running.
    http.Post({.url = server.Url("/silent"), .timeLimitSeconds = 1.5f}, Into(other));
    PollUntil(http, {&other});
    EXPECT_TRUE(other.response.timedOut);
    EXPECT_EQ(cancelled.calls, 0);
}

// Dropping the client with requests in flight runs none of their completions.
TEST(CurlHttpClient, DestroyedWithRequestsInFlight) {
    TinyServer server;
    Outcome o;
    {
        // The block ends the client before the last check, while the server and the Outcome live
        // on; the completions refer to the Outcome.
        CurlHttpClient http;
        http.Post({.url = server.Url("/silent")}, Into(o));
        http.Post({.url = "ftp://x/"}, Into(o));
        http.Wait(20);
        http.Poll();  // the refused one completes here
        // The single call is that of the ftp request. The silent one is still in flight.
        EXPECT_EQ(o.calls, 1);
        // Refused as well, but no Poll follows, so its completion is still waiting when the client
        // goes and must be dropped with it.
        http.Post({.url = "ftp://x/"}, Into(o));
    }
    EXPECT_EQ(o.calls, 1);
}

// A self-signed certificate for 127.0.0.1 (and no other name), made fresh for each test.
struct TestCertificate {
    TestCertificate() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The field counts from zero, so 2 means version 3, the version that has extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, so small differences in time do not matter.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The address is entered as an IP name, which is what a client compares for a URL with a
        // numeric host; "localhost" therefore does not match. CA:TRUE marks the certificate as an
        // authority, so that it can vouch for itself when given as the CA file.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // Adds a copy, so the extension made here still has to be freed.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers all fields and extensions, so it has to come after the last change
        // to the certificate.
        X509_sign(cert, key, EVP_sha256());
        char pattern[] = "/tmp/quorbital-ca-XXXXXX";
        // mkstemp creates the file and writes its real name into the array, which is why the
        // pattern is a writable array and is copied to pemPath only afterwards.
        int fd = mkstemp(pattern);
        pemPath = pattern;
        // The stream takes over the descriptor, so the fclose below closes both.
        FILE* f = fdopen(fd, "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
        std::filesystem::remove(pemPath);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string pemPath;
};

// Answers every HTTPS request with 200 "secure", one connection at a time, and counts the requests
// that arrived.
class TinyTlsServer {
public:
    explicit TinyTlsServer(const TestCertificate& certificate) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, certificate.cert);
        SSL_CTX_use_PrivateKey(ctx_, certificate.key);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port was left at zero, so the system picks a free one, read back below.
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 16);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TinyTlsServer() {
        stop_ = true;
        // The thread uses the listener and the TLS context, so both are released only after it has
        // ended.
        thread_.join();
        close(listener_);
        SSL_CTX_free(ctx_);
    }
    int Port() const { return port_; }
    int Answered() const { return answered_; }

private:
    void Run() {
        // OpenSSL writes with plain write(): a client that hangs up mid-handshake must not raise SIGPIPE.
        // Blocked in this thread only, so a SIGPIPE caused by the client under test would still show.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            timeval limit{2, 0};  // a client that stalls cannot hold the server
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            // A client that rejects the certificate breaks off the handshake or sends no request,
            // so it gets no answer and is not counted.
            if (SSL_accept(ssl) == 1) {
                std::string request;
                char buffer[4096];
                int n;
                // Reads just to the blank line that ends the headers; the body is not needed for
                // the fixed answer. A closed or stalled connection ends the loop too, and the
                // check below then skips the answer.
                while (request.find("\r\n\r\n") == std::string::npos &&
                       (n = SSL_read(ssl, buffer, sizeof buffer)) > 0)
                    request.append(buffer, static_cast<size_t>(n));
                if (request.find("\r\n\r\n") != std::string::npos) {
                    const char reply[] =
                        "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
                    // Leaves out the string's terminating zero, so exactly the 6 announced body
                    // bytes follow the headers.
                    SSL_write(ssl, reply, sizeof reply - 1);
                    // Tells the client that the stream ends here, so it can tell a complete answer
                    // from one cut short.
                    SSL_shutdown(ssl);
                    ++answered_;
                }
            }
            // OpenSSL keeps errors in a queue per thread. Those of a failed handshake would
            // otherwise still be there when the next connection is served.
            ERR_clear_error();
            SSL_free(ssl);
            // SSL_set_fd does not hand over the socket, so SSL_free leaves it open.
            close(fd);
        }
    }

    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

TEST(CurlHttpClient, HttpsChecksTheCertificateAndTheHostName) {
    TestCertificate certificate;
    TinyTlsServer server(certificate);
    const std::string port = std::to_string(server.Port());
    struct Case {
        const char* name;
        // Varied separately from the host in the URL: the last case trusts the certificate and
        // must still fail, on the name alone.
        bool trustTheCertificate;
        std::string url;
        bool succeeds;
    };
    const Case cases[] = {
        {"a certificate nobody vouches for is refused", false, "https://127.0.0.1:" + port + "/", false},
        {"a trusted certificate for this address", true, "https://127.0.0.1:" + port + "/", true},
        {"a trusted certificate for another name is refused", true, "https://localhost:" + port + "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The certificate is self-signed, so trusting it means handing the client that same
        // certificate as its CA file.
        CurlHttpClient http({.caFile = c.trustTheCertificate ? certificate.pemPath : std::string()});
        Outcome o;
        http.Post({.url = c.url, .body = "secret", .timeLimitSeconds = 10.0f}, Into(o));
        PollUntil(http, {&o});
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.Ok(), c.succeeds) << o.response.error;
        EXPECT_EQ(o.response.body, c.succeeds ? "secure" : "");
        EXPECT_EQ(o.response.status, c.succeeds ? 200 : 0);
    }
    // Only the second case gets as far as sending. In the other two the connection has to end
    // before the body goes out.
    EXPECT_EQ(server.Answered(), 1) << "a refused server must never see the request";
}

}  // namespace
}  // namespace engine
