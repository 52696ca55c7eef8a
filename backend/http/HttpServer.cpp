#include "backend/http/HttpServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "backend/http/WorkerPool.h"

namespace backend {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

constexpr Clock::time_point kNever = Clock::time_point::max();

// After the last answer of a connection the server stops sending and reads (and drops) what the
// client still sends for a moment before closing: closing with unread bytes would reset the
// connection and could destroy the answer before the client reads it.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr size_t kLingerBytes = 64 * 1024;

Clock::duration Ms(int64_t ms) {
    return std::chrono::milliseconds(ms);
}

std::string Lower(beast::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool AllDigits(beast::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string Seconds(int64_t ms) {
    char text[32];
    if (ms % 1000 == 0)
        snprintf(text, sizeof text, "%lld s", static_cast<long long>(ms / 1000));
    else
        snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
    return text;
}

// Connections are counted per IPv4 address and per IPv6 /64, the block one subscriber gets.
std::string AddressKey(const asio::ip::address& address) {
    if (address.is_v6()) {
        asio::ip::address_v6 v6 = address.to_v6();
        if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
        asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
        for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
        return asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return address.to_string();
}

std::string AddressText(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

// The whole answer's head; the body follows in the same write.
std::string AnswerHead(const ApiResponse& answer, bool close) {
    std::string head = "HTTP/1.1 ";
    head += std::to_string(answer.status);
    head += ' ';
    beast::string_view reason = http::obsolete_reason(static_cast<http::status>(answer.status));
    head.append(reason.data(), reason.size());
    head += "\r\nContent-Type: ";
    head += answer.contentType.empty() ? "application/json; charset=utf-8" : answer.contentType;
    // A 304 has no body and says nothing of the length of the one it stands for.
    if (answer.status != 304) head += "\r\nContent-Length: " + std::to_string(answer.body.size());
    head += "\r\n";
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    if (answer.retryAfterSeconds > 0)
        head += "Retry-After: " + std::to_string(answer.retryAfterSeconds) + "\r\n";
    if (close) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

// Makes the process's descriptor table large enough for `count` descriptors now, while the server
// starts. The kernel grows the table by doubling as descriptors are opened, and in a process with
// several threads each growth waits for every processor to pass a quiet point (milliseconds on a
// busy machine), during which no descriptor is opened: a burst of new connections would meet that
// wait several times over. `fd` is any open descriptor.
void ReserveDescriptors(int fd, int count) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    rlim_t highest = std::min<rlim_t>(files.rlim_cur, static_cast<rlim_t>(count)) - 1;
    if (highest < 64) return;
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    if (copy >= 0) ::close(copy);
}

ApiResponse Refusal(const std::string& message) {
    return Api::ErrorResponse("InvalidParams", message);
}

}  // namespace

struct HttpServer::Impl {
    class ConnectionBase {
    public:
        virtual ~ConnectionBase() = default;
        virtual void BeginStop() = 0;
        // Whether the connection waits for a request and holds none (kept alive between requests,
        // or connected without a byte sent), and since when.
        virtual bool IdleSince(Clock::time_point* since) const = 0;
        // Closes an idle connection to make room for a new one.
        virtual void Evict() = 0;
    };

    // One event-loop thread and the connections it carries; those are touched only from it.
    struct Loop {
        std::unordered_set<ConnectionBase*> live;  // declared first: outlives the io_context
        asio::io_context io{1};
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
        std::thread thread;
    };

    // Counts one open connection against the limits until it is destroyed.
    class Slot {
    public:
        Slot(Impl& server, std::string key) : server_(server), key_(std::move(key)) {}
        ~Slot() { server_.Release(key_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        Impl& server_;
        std::string key_;
    };

    HttpServerOptions options;
    Handler handler;
    std::unique_ptr<Loop> acceptLoop;
    std::vector<std::unique_ptr<Loop>> loops;
    std::unique_ptr<WorkerPool> workers;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> acceptRetry;
    std::unique_ptr<asio::ssl::context> tls;
    size_t nextLoop = 0;
    int port = 0;
    std::atomic<bool> stopping{false};

    std::mutex countMutex;
    std::condition_variable drained;
    std::unordered_map<std::string, int> perAddress;
    int total = 0;

    template <class Stream>
    class Connection;

    static constexpr const char* kFullInAll = "The server has too many connections; try again shortly";
    static constexpr const char* kFullForAddress = "Too many connections from your address";

    // Counts a new connection from `key`; false with the refusal when a limit is reached. The
    // address's limit is checked first: a client at its own limit gets that answer.
    bool TakeSlot(const std::string& key, const char** refusal) {
        std::lock_guard<std::mutex> lock(countMutex);
        auto it = perAddress.find(key);
        if (it != perAddress.end() && it->second >= options.limits.maxConnectionsPerAddress) {
            *refusal = kFullForAddress;
            return false;
        }
        if (total >= options.limits.maxConnections) {
            *refusal = kFullInAll;
            return false;
        }
        ++perAddress[key];
        ++total;
        return true;
    }

    void Release(const std::string& key) {
        std::lock_guard<std::mutex> lock(countMutex);
        auto it = perAddress.find(key);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        if (--total == 0) drained.notify_all();
    }

    // A connection over the limits gets the envelope in one try (it may not even be read) and is
    // closed; it never costs more than this.
    static void RefuseConnection(tcp::socket& socket, const char* message) {
        ApiResponse answer = Api::ErrorResponse("APIClientRequestRateLimitExceeded", message);
        answer.retryAfterSeconds = 1;
        std::string bytes = AnswerHead(answer, true) + answer.body;
        ErrorCode ignored;
        socket.non_blocking(true, ignored);
        ::send(socket.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        socket.close(ignored);
    }

    // Takes every connection already waiting, then waits for more. The acceptor has a thread of
    // its own, so busy connections never delay new ones.
    void Accept() {
        for (;;) {
            Loop& loop = *loops[nextLoop];
            ErrorCode ec;
            tcp::socket socket = acceptor->accept(loop.io, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec == asio::error::connection_aborted) continue;
            if (ec) {
                if (stopping || !acceptor->is_open()) return;
                // Out of descriptors or memory: wait a moment instead of spinning on the error.
                acceptRetry->expires_after(std::chrono::milliseconds(100));
                acceptRetry->async_wait([this](ErrorCode waited) {
                    if (!waited && !stopping) Accept();
                });
                return;
            }
            nextLoop = (nextLoop + 1) % loops.size();
            OnAccepted(loop, std::move(socket));
        }
        acceptor->async_wait(tcp::acceptor::wait_read, [this](ErrorCode ec) {
            if (!ec && !stopping) Accept();
        });
    }

    void OnAccepted(Loop& loop, tcp::socket socket);
    void Serve(Loop& loop, tcp::socket socket, std::string key, const asio::ip::address& peer);
    // A connection's descriptor on its way from loop to loop; closed if it never arrives (a stop).
    struct Descriptor {
        explicit Descriptor(int f) : fd(f) {}
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int Take() { return std::exchange(fd, -1); }
        int fd;
    };
    void MakeRoom(size_t loopIndex, size_t tried, std::shared_ptr<Descriptor> fd, bool v6, std::string key,
                  asio::ip::address peer);
};

// One client connection: reads requests (ahead of the answers, up to the in-flight limit), hands
// them to the workers one at a time and writes the answers in order. A single deadline timer
// covers the request time, the idle time and the send time.
template <class Stream>
class HttpServer::Impl::Connection : public HttpServer::Impl::ConnectionBase,
                                     public std::enable_shared_from_this<Connection<Stream>> {
public:
    template <class... StreamArgs>
    Connection(Impl& server, Loop& loop, std::unique_ptr<Slot> slot, std::string address,
               StreamArgs&&... streamArgs)
        : server_(server),
          loop_(loop),
          limits_(server.options.limits),
          stream_(std::forward<StreamArgs>(streamArgs)...),
          slot_(std::move(slot)),
          address_(std::move(address)),
          timer_(loop.io) {}

    ~Connection() override { loop_.live.erase(this); }

    void Start() {
        if (server_.stopping) return Close();
        loop_.live.insert(this);
        requestStart_ = Clock::now();  // the first request must arrive within the request time
        if constexpr (std::is_same_v<Stream, tcp::socket>) {
            Arm();
            Read();
        } else {
            handshaking_ = true;
            Arm();
            auto self = this->shared_from_this();
            stream_.async_handshake(asio::ssl::stream_base::server, [self](ErrorCode ec) {
                self->handshaking_ = false;
                if (ec || self->closed_) return self->Close();
                self->Read();
            });
        }
    }

    bool IdleSince(Clock::time_point* since) const override {
        if (closed_ || lingering_ || handshaking_ || readClosed_ || handling_ || writing_ ||
            !queue_.empty() || buffer_.size() > 0 || (parser_ && parser_->got_some()))
            return false;
        *since = fresh_ ? requestStart_ : idleSince_;
        return true;
    }

    void Evict() override { Close(); }

    void BeginStop() override {
        stopping_ = true;
        if (!handling_ && !writing_ && queue_.empty()) return Close();
        // Answer what was read; read nothing more.
        readClosed_ = true;
        parser_.reset();
        buffer_.clear();
        fresh_ = false;
    }

private:
    struct Pending {
        ApiRequest request;
        size_t bodyBytes = 0;  // the request is moved to a worker; its size stays counted here
        bool keepAlive = true;
        std::optional<ApiResponse> refusal;  // set: send this, then close
    };

    auto& Socket() { return beast::get_lowest_layer(stream_); }

    bool Receiving() const { return fresh_ || buffer_.size() > 0 || (parser_ && parser_->got_some()); }

    bool Paused() const {
        return queue_.size() >= static_cast<size_t>(limits_.maxRequestsInFlight) ||
               queuedBodyBytes_ >= limits_.maxBodyBytes;
    }

    Clock::time_point Deadline() const {
        if (closed_) return kNever;
        if (lingering_) return lingerUntil_;
        if (handshaking_) return requestStart_ + Ms(limits_.requestTimeoutMs);
        Clock::time_point deadline = kNever;
        if (writing_) deadline = writeStart_ + Ms(limits_.sendTimeoutMs);
        if (!readClosed_ && !paused_) {
            if (Receiving())
                deadline = std::min(deadline, requestStart_ + Ms(limits_.requestTimeoutMs));
            else if (!handling_ && !writing_ && queue_.empty())
                deadline = std::min(deadline, idleSince_ + Ms(limits_.idleTimeoutMs));
        }
        return deadline;
    }

    // The timer is moved only when the deadline comes earlier; a later one is picked up when the
    // armed one fires, so most requests cost no timer work at all.
    void Arm() {
        Clock::time_point deadline = Deadline();
        if (deadline >= armedAt_) return;
        armedAt_ = deadline;
        timer_.expires_at(deadline);
        auto self = this->shared_from_this();
        timer_.async_wait([self](ErrorCode ec) {
            if (ec == asio::error::operation_aborted || self->closed_) return;
            self->armedAt_ = kNever;
            if (self->Deadline() <= Clock::now())
                self->Expire();
            else
                self->Arm();
        });
    }

    void Expire() {
        Clock::time_point now = Clock::now();
        if (lingering_ || handshaking_) return Close();
        if (writing_ && writeStart_ + Ms(limits_.sendTimeoutMs) <= now)
            return Close();  // not reading answers
        if (Receiving() && !readClosed_ && requestStart_ + Ms(limits_.requestTimeoutMs) <= now) {
            bool quiet = !handling_ && !writing_ && queue_.empty();
            bool started = buffer_.size() > 0 || (parser_ && parser_->got_some());
            parser_.reset();
            buffer_.clear();
            fresh_ = false;
            if (quiet && !started) return Close();  // connected and never sent a byte
            readClosed_ = true;
            Pending refused;
            refused.keepAlive = false;
            refused.refusal =
                Refusal("The request did not arrive within " + Seconds(limits_.requestTimeoutMs));
            queue_.push_back(std::move(refused));
            return Dispatch();
        }
        if (!handling_ && !writing_ && queue_.empty()) return Close();  // idle for too long
        Arm();
    }

    void Read() {
        if (reading_ || readClosed_ || paused_ || closed_) return;
        reading_ = true;
        size_t room = std::max<size_t>(4096, std::min<size_t>(16384, buffer_.capacity() - buffer_.size()));
        auto self = this->shared_from_this();
        stream_.async_read_some(buffer_.prepare(room),
                                [self](ErrorCode ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(ErrorCode ec, size_t n) {
        reading_ = false;
        if (closed_) return;
        if (lingering_) {
            buffer_.clear();
            lingerBytes_ += n;
            if (ec || lingerBytes_ > kLingerBytes) return Close();
            return LingerRead();
        }
        if (ec) {
            // The client is done sending (or gone): answer what it sent, then close.
            readClosed_ = true;
            if (!handling_ && !writing_ && queue_.empty()) return Close();
            return;
        }
        if (readClosed_) return;
        if (!Receiving() && n > 0) requestStart_ = Clock::now();
        buffer_.commit(n);
        Parse();
    }

    void Refuse(const std::string& message) {
        parser_.reset();
        buffer_.clear();
        fresh_ = false;
        readClosed_ = true;
        Pending refused;
        refused.keepAlive = false;
        refused.refusal = Refusal(message);
        queue_.push_back(std::move(refused));
        Dispatch();
        Arm();
    }

    // Checks on the raw head that the parser does not make: it accepts folded lines (and unfolds
    // them), repeated and list-valued Content-Length, and Transfer-Encoding other than chunked.
    std::optional<std::string> HeadProblem(beast::string_view head) {
        size_t lines = 0;
        for (size_t at = head.find("\r\n"); at != beast::string_view::npos; at = head.find("\r\n", at + 2)) {
            ++lines;
            if (at + 2 < head.size() && (head[at + 2] == ' ' || head[at + 2] == '\t'))
                return std::string("Folded header lines are not accepted");
        }
        // The request line and the empty line that ends the head are not header lines.
        if (lines >= 2 && lines - 2 > static_cast<size_t>(limits_.maxHeaderLines))
            return "The request has more than " + std::to_string(limits_.maxHeaderLines) + " header lines";
        const auto& message = parser_->get();
        if (message.version() != 11 && message.version() != 10)
            return std::string("Only HTTP/1.0 and HTTP/1.1 are served");
        int lengths = 0, encodings = 0;
        for (const auto& field : message) {
            if (field.name() == http::field::content_length) {
                ++lengths;
                if (!AllDigits(field.value()))
                    return std::string("Content-Length must be one decimal number");
            } else if (field.name() == http::field::transfer_encoding) {
                ++encodings;
                if (!beast::iequals(field.value(), "chunked"))
                    return std::string("Only the chunked transfer encoding is accepted");
            }
        }
        if (lengths > 1) return std::string("The request has more than one Content-Length");
        if (encodings > 1) return std::string("The request has more than one Transfer-Encoding");
        if (lengths > 0 && encodings > 0)
            return std::string("The request has both Content-Length and Transfer-Encoding");
        return std::nullopt;
    }

    static std::string ParseErrorText(const ErrorCode& ec, const HttpLimits& limits) {
        if (ec == http::error::header_limit)
            return "The request head is larger than " + std::to_string(limits.maxHeaderBytes) + " bytes";
        if (ec == http::error::body_limit) return "The request body is larger than 64 KiB";
        if (ec == http::error::bad_content_length || ec == http::error::multiple_content_length)
            return "Content-Length must be one decimal number";
        if (ec == http::error::bad_transfer_encoding)
            return "The request has both Content-Length and Transfer-Encoding";
        return "The request could not be read";
    }

    void Parse() {
        while (!readClosed_ && !closed_) {
            if (Paused()) {
                paused_ = true;
                break;
            }
            if (!parser_) {
                parser_.emplace();
                parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
                parser_->body_limit(limits_.maxBodyBytes);
                headChecked_ = false;
                partialHead_.clear();
            }
            if (buffer_.size() == 0) break;
            ErrorCode ec;
            size_t used = parser_->put(buffer_.data(), ec);
            auto front = beast::buffers_front(buffer_.data());
            beast::string_view consumed(static_cast<const char*>(front.data()), used);
            if (ec == http::error::need_more) {
                // The parser may take the request line (or a chunk's line) and still want more;
                // what it took is gone from the buffer, but the head's checks need all of it.
                if (!headChecked_) partialHead_.append(consumed.data(), consumed.size());
                buffer_.consume(used);
                // The parser keeps a partial head in the buffer until it is whole; chunk lines too.
                if (buffer_.size() > limits_.maxHeaderBytes + 4096)
                    return Refuse(ParseErrorText(http::error::header_limit, limits_));
                break;
            }
            if (ec) return Refuse(ParseErrorText(ec, limits_));
            if (!headChecked_ && parser_->is_header_done()) {
                headChecked_ = true;
                beast::string_view head = consumed;
                if (!partialHead_.empty()) {
                    partialHead_.append(consumed.data(), consumed.size());
                    head = partialHead_;
                }
                std::optional<std::string> problem = HeadProblem(head);
                partialHead_.clear();
                if (problem) return Refuse(*problem);
                auto expect = parser_->get()[http::field::expect];
                if (!parser_->is_done() && beast::iequals(expect, "100-continue")) continuePending_ = true;
            }
            buffer_.consume(used);
            if (parser_->is_done()) {
                Queue();
            } else if (continuePending_ && !writing_ && !handling_ && queue_.empty()) {
                WriteContinue();
            }
        }
        if (fresh_ == false && buffer_.size() == 0 && buffer_.capacity() > 32768) buffer_.shrink_to_fit();
        Read();
        Arm();
    }

    void Queue() {
        auto& message = parser_->get();
        Pending pending;
        pending.keepAlive = parser_->keep_alive() && !stopping_;
        ApiRequest& request = pending.request;
        request.method = std::string(message.method_string());
        beast::string_view target = message.target();
        request.path = std::string(target.substr(0, target.find('?')));
        for (const auto& field : message) {
            std::string name = Lower(field.name_string());
            if (name == "content-type" || name == "x-authorization" || name == "x-authentication" ||
                name == "x-entitytoken" || name == "if-none-match" || name == "accept-encoding")
                request.headers.emplace(std::move(name), std::string(field.value()));
        }
        request.body = std::move(message.body());
        request.clientAddress = address_;
        pending.bodyBytes = request.body.size();
        queuedBodyBytes_ += pending.bodyBytes;
        parser_.reset();
        fresh_ = false;
        continuePending_ = false;
        if (!pending.keepAlive) {
            readClosed_ = true;
            buffer_.clear();
        }
        // The next request's clock starts with its first byte, which may already be here.
        if (buffer_.size() > 0) requestStart_ = Clock::now();
        queue_.push_back(std::move(pending));
        Dispatch();
    }

    void Dispatch() {
        if (handling_ || writing_ || closed_ || queue_.empty()) return;
        Pending& next = queue_.front();
        if (next.refusal) {
            ApiResponse refusal = std::move(*next.refusal);
            std::string head = AnswerHead(refusal, true);
            return Write(std::move(refusal), std::move(head), 0, true);
        }
        handling_ = true;
        // Whether this answer closes the connection is settled here, so the worker can send it.
        bool close = !next.keepAlive || stopping_ || (readClosed_ && queue_.size() == 1);
        auto self = this->shared_from_this();
        server_.workers->Post([self, request = std::move(next.request), close] {
            ApiResponse answer;
            try {
                answer = self->server_.handler(request);
            } catch (...) {
                answer = Api::ErrorResponse("InternalServerError", "The server failed to handle the request");
            }
            std::string head = AnswerHead(answer, close);
            // A HEAD answer is the GET answer's head alone.
            if (request.method == "HEAD") answer.body.clear();
            size_t sent = 0;
            if constexpr (std::is_same_v<Stream, tcp::socket>) sent = self->SendNow(head, answer.body);
            asio::post(self->loop_.io,
                       [self, answer = std::move(answer), head = std::move(head), sent, close]() mutable {
                           self->handling_ = false;
                           if (!self->closed_) self->Write(std::move(answer), std::move(head), sent, close);
                       });
        });
    }

    // Called on the worker: sends what the socket takes at once, without waiting, and the event
    // loop sends the rest. The client gets its answer without a trip through the event loop.
    // This is safe because while a handler runs the event loop neither sends on the socket nor
    // closes it (Close is never reached while handling_ is set); it may only be reading.
    size_t SendNow(const std::string& head, const std::string& body) {
        iovec parts[2] = {{const_cast<char*>(head.data()), head.size()},
                          {const_cast<char*>(body.data()), body.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = body.empty() ? 1 : 2;
        ssize_t n = ::sendmsg(stream_.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    // Sends the answer from byte `sent` on (the worker may have sent some or all of it).
    void Write(ApiResponse answer, std::string head, size_t sent, bool close) {
        closeAfter_ = close;
        answer_ = std::move(answer);
        head_ = std::move(head);
        writing_ = true;
        if (sent >= head_.size() + answer_.body.size()) return OnWritten({});
        writeStart_ = Clock::now();
        Arm();
        auto self = this->shared_from_this();
        std::array<asio::const_buffer, 2> buffers{
            asio::buffer(head_) + sent,
            asio::buffer(answer_.body) + (sent > head_.size() ? sent - head_.size() : 0)};
        asio::async_write(stream_, buffers, [self](ErrorCode ec, size_t) { self->OnWritten(ec); });
    }

    void WriteContinue() {
        continuePending_ = false;
        writing_ = true;
        writingContinue_ = true;
        writeStart_ = Clock::now();
        head_ = "HTTP/1.1 100 Continue\r\n\r\n";
        auto self = this->shared_from_this();
        asio::async_write(stream_, asio::buffer(head_),
                          [self](ErrorCode ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(ErrorCode ec) {
        writing_ = false;
        if (closed_) return;
        if (ec) return Close();
        if (writingContinue_) {
            writingContinue_ = false;
            Dispatch();
            return Arm();
        }
        queuedBodyBytes_ -= queue_.front().bodyBytes;
        queue_.pop_front();
        answer_ = ApiResponse();
        // At a stop nobody waits for the client's last bytes.
        if (closeAfter_) return stopping_ ? Close() : Linger();
        idleSince_ = Clock::now();
        if (paused_ && !Paused()) {
            paused_ = false;
            // The time spent waiting for answers does not count against the next request.
            if (Receiving()) requestStart_ = idleSince_;
            Parse();
        }
        if (readClosed_ && !handling_ && !writing_ && queue_.empty()) return stopping_ ? Close() : Linger();
        if (continuePending_ && queue_.empty() && !handling_ && !writing_) WriteContinue();
        Dispatch();
        Arm();
    }

    void Linger() {
        lingering_ = true;
        readClosed_ = true;
        parser_.reset();
        ErrorCode ignored;
        Socket().shutdown(tcp::socket::shutdown_send, ignored);
        lingerUntil_ = Clock::now() + kLingerTime;
        Arm();
        LingerRead();
    }

    void LingerRead() {
        if (reading_) return;
        reading_ = true;
        buffer_.clear();
        auto self = this->shared_from_this();
        Socket().async_read_some(buffer_.prepare(4096),
                                 [self](ErrorCode ec, size_t n) { self->OnRead(ec, n); });
    }

    void Close() {
        assert(!handling_);  // a worker may be sending on the socket
        if (closed_) return;
        closed_ = true;
        ErrorCode ignored;
        timer_.cancel();
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
        loop_.live.erase(this);
        queue_.clear();
        slot_.reset();  // the limits count this connection no longer
    }

    Impl& server_;
    Loop& loop_;
    const HttpLimits& limits_;
    Stream stream_;
    std::unique_ptr<Slot> slot_;
    std::string address_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::deque<Pending> queue_;
    size_t queuedBodyBytes_ = 0;
    ApiResponse answer_;
    std::string head_;
    std::string partialHead_;  // head bytes the parser took before the head was whole
    Clock::time_point requestStart_{}, idleSince_{}, writeStart_{}, lingerUntil_{};
    Clock::time_point armedAt_ = kNever;
    size_t lingerBytes_ = 0;
    bool fresh_ = true;  // no request read yet
    bool headChecked_ = false;
    bool reading_ = false, handling_ = false, writing_ = false, writingContinue_ = false;
    bool readClosed_ = false, paused_ = false, closeAfter_ = false, continuePending_ = false;
    bool handshaking_ = false, lingering_ = false, stopping_ = false, closed_ = false;
};

void HttpServer::Impl::OnAccepted(Loop& loop, tcp::socket socket) {
    ErrorCode ec;
    tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) return;  // already gone
    socket.set_option(tcp::no_delay(true), ec);
    std::string key = AddressKey(peer.address());
    const char* refusal = nullptr;
    if (TakeSlot(key, &refusal)) return Serve(loop, std::move(socket), std::move(key), peer.address());
    if (refusal != kFullInAll) return RefuseConnection(socket, refusal);
    // The server is full: the new connection takes the place of one that has waited longest for a
    // request, on its loop or else another's. Each loop looks at its own connections only, so the
    // socket travels from loop to loop as a bare descriptor.
    size_t index = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].get() == &loop) index = i;
    }
    bool v6 = peer.address().is_v6();
    auto fd = std::make_shared<Descriptor>(socket.release(ec));
    if (ec) return;
    asio::post(loop.io, [this, index, fd, v6, key = std::move(key), address = peer.address()]() mutable {
        MakeRoom(index, 0, std::move(fd), v6, std::move(key), address);
    });
}

void HttpServer::Impl::MakeRoom(size_t loopIndex, size_t tried, std::shared_ptr<Descriptor> fd, bool v6,
                                std::string key, asio::ip::address peer) {
    Loop& loop = *loops[loopIndex];
    ErrorCode ec;
    tcp::socket socket(loop.io);
    int native = fd->Take();
    socket.assign(v6 ? tcp::v6() : tcp::v4(), native, ec);
    if (ec) {
        ::close(native);
        return;
    }
    if (stopping) return;  // the socket closes as it leaves
    ConnectionBase* oldest = nullptr;
    Clock::time_point oldestSince = kNever;
    for (ConnectionBase* connection : loop.live) {
        Clock::time_point since;
        if (connection->IdleSince(&since) && since < oldestSince) {
            oldest = connection;
            oldestSince = since;
        }
    }
    const char* refusal = kFullInAll;
    if (oldest) {
        oldest->Evict();  // gives its place back at once
        if (TakeSlot(key, &refusal)) return Serve(loop, std::move(socket), std::move(key), peer);
    }
    if (refusal == kFullInAll && tried + 1 < loops.size()) {
        size_t next = (loopIndex + 1) % loops.size();
        auto moved = std::make_shared<Descriptor>(socket.release(ec));
        if (ec) return;
        asio::post(loops[next]->io, [this, next, tried, moved, v6, key = std::move(key), peer]() mutable {
            MakeRoom(next, tried + 1, std::move(moved), v6, std::move(key), peer);
        });
        return;
    }
    RefuseConnection(socket, refusal);
}

void HttpServer::Impl::Serve(Loop& loop, tcp::socket socket, std::string key, const asio::ip::address& peer) {
    auto slot = std::make_unique<Slot>(*this, key);
    std::string address = AddressText(peer);
    if (tls) {
        using Stream = asio::ssl::stream<tcp::socket>;
        auto connection = std::make_shared<Connection<Stream>>(*this, loop, std::move(slot),
                                                               std::move(address), std::move(socket), *tls);
        asio::post(loop.io, [connection] { connection->Start(); });
    } else {
        auto connection = std::make_shared<Connection<tcp::socket>>(*this, loop, std::move(slot),
                                                                    std::move(address), std::move(socket));
        asio::post(loop.io, [connection] { connection->Start(); });
    }
}

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const HttpServerOptions& options, Handler handler, std::string* error) {
    Stop();
    impl_ = std::make_unique<Impl>();
    Impl& s = *impl_;
    s.options = options;
    s.handler = std::move(handler);
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        impl_ = std::make_unique<Impl>();
        return false;
    };
    if (!s.options.tlsCert.empty() || !s.options.tlsKey.empty()) {
        try {
            s.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                               asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                               asio::ssl::context::no_tlsv1_1);
            s.tls->use_certificate_chain_file(s.options.tlsCert);
            s.tls->use_private_key_file(s.options.tlsKey, asio::ssl::context::pem);
        } catch (const std::exception&) {
            return fail("cannot load the TLS certificate or key");
        }
    }
    int ioThreads = s.options.ioThreads;
    if (ioThreads <= 0)
        ioThreads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4);
    for (int i = 0; i < ioThreads; ++i) s.loops.push_back(std::make_unique<Impl::Loop>());
    s.acceptLoop = std::make_unique<Impl::Loop>();
    Impl::Loop& first = *s.acceptLoop;
    try {
        tcp::resolver resolver(first.io);
        auto endpoints = resolver.resolve(s.options.host, std::to_string(s.options.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
        if (endpoints.empty()) return fail("cannot resolve " + s.options.host);
        tcp::endpoint endpoint = *endpoints.begin();
        s.acceptor = std::make_unique<tcp::acceptor>(first.io);
        s.acceptor->open(endpoint.protocol());
        s.acceptor->set_option(asio::socket_base::reuse_address(true));
        s.acceptor->bind(endpoint);
        // A long queue of connections waiting for accept: a burst of connects is not turned away.
        s.acceptor->listen(4096);
        s.acceptor->non_blocking(true);
        s.port = s.acceptor->local_endpoint().port();
        ReserveDescriptors(s.acceptor->native_handle(), s.options.limits.maxConnections + 256);
    } catch (const std::exception&) {
        return fail("cannot listen on " + s.options.host + ":" + std::to_string(s.options.port));
    }
    s.acceptRetry = std::make_unique<asio::steady_timer>(first.io);
    s.workers = std::make_unique<WorkerPool>(std::max(1, s.options.workerThreads));
    s.loops.push_back(std::move(s.acceptLoop));
    for (auto& loop : s.loops) {
        loop->work.emplace(loop->io.get_executor());
        loop->thread = std::thread([&io = loop->io] { io.run(); });
    }
    s.acceptLoop = std::move(s.loops.back());
    s.loops.pop_back();
    asio::post(first.io, [&s] { s.Accept(); });
    return true;
}

int HttpServer::Port() const {
    return impl_->port;
}

void HttpServer::Stop() {
    Impl& s = *impl_;
    if (s.loops.empty()) return;
    // Stop accepting first, then tell every connection to finish what it has read.
    auto onEachLoop = [](std::vector<Impl::Loop*> loops, auto work) {
        std::mutex doneMutex;
        std::condition_variable done;
        size_t pending = loops.size();
        for (Impl::Loop* loop : loops) {
            asio::post(loop->io, [&, loop] {
                work(*loop);
                std::lock_guard<std::mutex> lock(doneMutex);
                if (--pending == 0) done.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [&] { return pending == 0; });
    };
    onEachLoop({s.acceptLoop.get()}, [&s](Impl::Loop&) {
        s.stopping = true;
        ErrorCode ignored;
        s.acceptor->close(ignored);
        s.acceptRetry->cancel();
    });
    std::vector<Impl::Loop*> loops;
    for (auto& loop : s.loops) loops.push_back(loop.get());
    onEachLoop(loops, [](Impl::Loop& loop) {
        std::vector<Impl::ConnectionBase*> live(loop.live.begin(), loop.live.end());
        for (auto* connection : live) connection->BeginStop();
    });
    {
        // Answers in flight go out; a client that does not take its answer is not waited for long.
        std::unique_lock<std::mutex> lock(s.countMutex);
        s.drained.wait_for(lock, Ms(s.options.limits.sendTimeoutMs) + std::chrono::seconds(1),
                           [&] { return s.total == 0; });
    }
    s.workers->Join();
    s.loops.push_back(std::move(s.acceptLoop));
    for (auto& loop : s.loops) {
        loop->work.reset();
        loop->io.stop();
    }
    for (auto& loop : s.loops) {
        if (loop->thread.joinable()) loop->thread.join();
    }
    s.acceptor.reset();
    s.acceptRetry.reset();
    s.loops.clear();
    s.workers.reset();
}

}  // namespace backend
