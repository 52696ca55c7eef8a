// The HTTP layer on its own, over loopback, with a handler that echoes what reached it: framing,
// pipelining and the limits on what a client without an account can hold.
#include "backend/http/HttpServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "BackendTestSupport.h"
#include "WireClient.h"

namespace backend::test {
namespace {

// Answers with the request's body; "/address" answers with the client's address and "/gate"
// waits until the test opens the gate.
class EchoServer {
public:
    // By default the server speaks plain HTTP with two workers and one I/O thread. A failed start
    // is only recorded as a test failure, so the constructor returns normally and the test goes on
    // with a server that isn't running.
    explicit EchoServer(HttpLimits limits = {}, int workers = 2, const std::string& tlsCert = "",
                        const std::string& tlsKey = "", int ioThreads = 1) {
        HttpServerOptions options;
        options.tlsCert = tlsCert;
        options.tlsKey = tlsKey;
        options.workerThreads = workers;
        options.ioThreads = ioThreads;
        options.limits = limits;
        std::string error;
        // The handler captures this and runs on the server's threads, so it may use mutex_,
        // changed_ and the two fields they cover only while this object is alive.
        started_ = server_.Start(
            options,
            [this](const ApiRequest& request) {
                ApiResponse answer;
                if (request.path == "/gate") {
                    // The count goes up under the lock before the notify, so WaitForGate can't
                    // miss it. The wait then releases the mutex, which lets OpenGate take it. Both
                    // sides share one condition variable, hence notify_all and a predicate on each
                    // wait. Once the gate is open, a later "/gate" request passes without waiting.
                    std::unique_lock<std::mutex> lock(mutex_);
                    ++waiting_;
                    changed_.notify_all();
                    changed_.wait(lock, [&] { return open_; });
                }
                // A gated request falls through to here as well, so it ends up with its own body
                // as the answer.
                answer.body = request.path == "/address" ? request.clientAddress : request.body;
                return answer;
            },
            &error);
        EXPECT_TRUE(started_) << error;
    }
    // The gate opens first so that no handler is still parked on changed_ when the server is told
    // to stop. Stopping here also matters because of the member order: server_ is declared first
    // and so destroyed last, after the mutex and condition variable its handler uses.
    ~EchoServer() {
        OpenGate();
        server_.Stop();
    }
    int Port() const { return server_.Port(); }
    // Blocks, with no time limit, until at least this many requests have reached the gate. The
    // count is never lowered, so it covers arrivals since the start and not the requests waiting
    // right now.
    void WaitForGate(int requests) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= requests; });
    }
    // The gate opens once and never closes again for this server.
    void OpenGate() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    HttpServer server_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Requests that have reached the gate so far. Guarded by mutex_, as is open_.
    int waiting_ = 0;
    bool open_ = false;
};

// Builds a request head around the given header lines, each of which must bring its own CRLF; the
// last CRLF here is the blank line that ends the head. No length is added: Head("Content-Length:
// 2\r\n") + "hi" is a complete request, while Head("") is one without a body.
std::string Head(const std::string& lines) {
    return "POST /echo HTTP/1.1\r\nHost: x\r\n" + lines + "\r\n";
}

// Sends each case on its own connection and checks either the echoed body or the full form of the
// refusal. The server runs with the default limits, so the sizes in the table are tied to those
// defaults.
TEST(HttpFraming, BodyLengthsAndHeaderLinesAreReadStrictly) {
    std::string manyLines, tooManyLines;
    for (int i = 0; i < 98; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": v\r\n";  // 100 with Host and CL
    // Host and Content-Length bring this to 101 lines, the first count past the limit, while
    // manyLines stops exactly on it.
    tooManyLines = manyLines + "X-One-More: v\r\n";
    // The refused cases mostly carry bytes that a lenient reader could accept, such as "+2" or
    // "2abc" read as 2. The 65537 case sends no body at all, so its refusal has to come from the
    // declared length alone, one byte over 65536.
    struct Case {
        const char* what;
        std::string bytes;
        int status;  // 200: answered with `echo`; 400: refused and closed
        // Null for a refused request, which also picks the branch of checks in the loop below.
        const char* echo;
    } cases[] = {
        {"plain Content-Length", Head("Content-Length: 2\r\n") + "hi", 200, "hi"},
        {"chunked body", Head("Transfer-Encoding: chunked\r\n") + "2\r\nhi\r\n3\r\n yo\r\n0\r\n\r\n", 200,
         "hi yo"},
        {"no body", Head(""), 200, ""},
        {"HTTP/1.0", "POST /echo HTTP/1.0\r\nContent-Length: 2\r\n\r\nhi", 200, "hi"},
        {"100 header lines", Head(manyLines + "Content-Length: 2\r\n") + "hi", 200, "hi"},
        {"signed length", Head("Content-Length: +2\r\n") + "hi", 400, nullptr},
        {"length with letters", Head("Content-Length: 2abc\r\n") + "hi", 400, nullptr},
        {"two different lengths", Head("Content-Length: 2\r\nContent-Length: 3\r\n") + "hi!", 400, nullptr},
        {"the same length twice", Head("Content-Length: 2\r\nContent-Length: 2\r\n") + "hi", 400, nullptr},
        {"a list of lengths", Head("Content-Length: 2, 2\r\n") + "hi", 400, nullptr},
        {"length then chunked", Head("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n",
         400, nullptr},
        {"chunked then length", Head("Transfer-Encoding: chunked\r\nContent-Length: 2\r\n") + "0\r\n\r\n",
         400, nullptr},
        {"an encoding other than chunked", Head("Transfer-Encoding: gzip\r\n") + "hi", 400, nullptr},
        {"folded with a space", Head("X-Long: one\r\n two\r\nContent-Length: 2\r\n") + "hi", 400, nullptr},
        {"folded with a tab", Head("X-Long: one\r\n\ttwo\r\nContent-Length: 2\r\n") + "hi", 400, nullptr},
        {"bare line feeds", "POST /echo HTTP/1.1\nHost: x\nContent-Length: 2\n\nhi", 400, nullptr},
        {"101 header lines", Head(tooManyLines + "Content-Length: 2\r\n") + "hi", 400, nullptr},
        {"a head over 16 KiB", Head("X-Big: " + std::string(16 * 1024, 'a') + "\r\n"), 400, nullptr},
        {"a body over 64 KiB", Head("Content-Length: 65537\r\n"), 400, nullptr},
        {"chunks past 64 KiB that never end",
         Head("Transfer-Encoding: chunked\r\n") +
             [] {
                 // Each chunk is 0x400 = 1024 bytes, so 64 of them make exactly 64 KiB and the
                 // 65th goes over; 70 make 71680. The closing zero chunk is left out, so the
                 // refusal can't depend on seeing the end of the body.
                 std::string chunks;
                 for (int i = 0; i < 70; ++i) chunks += "400\r\n" + std::string(1024, 'c') + "\r\n";
                 return chunks;
             }(),
         400, nullptr},
        {"HTTP/2.0", "POST /echo HTTP/2.0\r\nContent-Length: 2\r\n\r\nhi", 400, nullptr},
    };
    // One server takes all the cases, so each refusal must also leave it able to answer the next
    // connection.
    EchoServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(c.bytes));
        std::optional<WireAnswer> answer = connection.Read();
        // Stops the whole test when no answer came, since the checks below dereference it.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.echo) {
            EXPECT_EQ(answer->body, c.echo);
        } else {
            // A refusal made before the handler runs still carries a JSON error with the status
            // repeated in it. The header announces the close and the last check sees it happen;
            // both are needed, as a client must not reuse a connection whose framing has been
            // lost.
            EXPECT_EQ(answer->Json()["error"], "InvalidParams");
            EXPECT_EQ(answer->Json()["code"], 400);
            EXPECT_EQ(answer->Header("connection"), "close");
            EXPECT_TRUE(connection.Closed());
        }
    }
}

TEST(HttpFraming, AHeadSplitAcrossReadsIsReadWhole) {
    // The parser takes the request line before the rest of the head has come; the head's checks
    // still see all of it.
    struct Case {
        const char* what;
        // Joined together the two parts are one whole request; only the place of the cut differs
        // between cases.
        std::string first, second;
        int status;
    } cases[] = {
        {"after the request line", "POST /echo HTTP/1.1\r\nHo", "st: x\r\nContent-Length: 2\r\n\r\nhi", 200},
        {"inside the request line", "POST /ec", "ho HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi", 200},
        {"inside the end of the head", "POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r", "\nhi", 200},
        {"a fold in the first part", "POST /echo HTTP/1.1\r\nX: a\r\n b\r\nHo",
         "st: x\r\nContent-Length: 2\r\n\r\nhi", 400},
    };
    EchoServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(c.first));
        // The pause keeps the two sends from arriving as one, and the missing answer shows that
        // nothing is decided early. That holds for the fold too: it sits entirely in the first
        // part, yet its 400 is expected only once the head is complete.
        EXPECT_FALSE(connection.Read(100));  // the server reads the first part alone
        ASSERT_TRUE(connection.Send(c.second));
        std::optional<WireAnswer> answer = connection.Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(answer->body, "hi");
        }
    }

    // Header lines are counted over both parts.
    std::string lines;
    // One part has 60 lines, under the limit of 100, and both together have 120. The second part
    // repeats the names of the first, so it is lines that are counted and not distinct names.
    for (int i = 0; i < 60; ++i) lines += "X-" + std::to_string(i) + ": v\r\n";
    WireConnection connection(server.Port());
    ASSERT_TRUE(connection.Send("POST /echo HTTP/1.1\r\n" + lines));
    EXPECT_FALSE(connection.Read(100));
    // The added blank line completes the head. There is no body, so the head alone must bring the
    // refusal.
    ASSERT_TRUE(connection.Send(lines + "\r\n"));
    std::optional<WireAnswer> answer = connection.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
}

TEST(HttpFraming, PipelinedRequestsAreAnsweredInOrder) {
    EchoServer server;
    // Fixed lengths and chunks are mixed on purpose: if the end of one body were found a byte off,
    // the next request line would start in the wrong place and its answer would not match.
    std::string one = Head("Content-Length: 3\r\n") + "one";
    std::string two = Head("Transfer-Encoding: chunked\r\n") + "3\r\ntwo\r\n0\r\n\r\n";
    std::string three = Head("Content-Length: 5\r\n") + "three";
    // Asks for the close, so the end of the connection can be checked after the fourth answer.
    std::string last = Head("Connection: close\r\nContent-Length: 4\r\n") + "last";

    WireConnection connection(server.Port());
    // All four requests leave in one write, before an answer has been read.
    ASSERT_TRUE(connection.Send(one + two + three + last));
    for (const char* expected : {"one", "two", "three", "last"}) {
        std::optional<WireAnswer> answer = connection.Read();
        ASSERT_TRUE(answer) << expected;
        EXPECT_EQ(answer->body, expected);
    }
    EXPECT_TRUE(connection.Closed());

    // A bad request in the middle: the one before it is answered, then the refusal, then nothing.
    WireConnection broken(server.Port());
    // With a length of "2x" the server can't tell where that body ends, so it can't tell where the
    // next request starts either. That is why `three`, well formed in itself, must get no answer.
    ASSERT_TRUE(broken.Send(one + Head("Content-Length: 2x\r\n") + "hi" + three));
    std::optional<WireAnswer> first = broken.Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "one");
    std::optional<WireAnswer> refused = broken.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_TRUE(broken.Closed());
}

TEST(HttpFraming, ReadingAheadStopsAtTheLimitAndGoesOn) {
    // One request read ahead at most: every later one waits in the socket until the answer before
    // it is out, and none is lost on the way.
    HttpLimits limits;
    // The smallest useful limit: reading has to pause and resume for nearly each of the 21
    // requests below.
    limits.maxRequestsInFlight = 1;
    EchoServer server(limits);
    WireConnection connection(server.Port());
    std::string all;
    // Each body is its own index, "0" to "19", so a lost, repeated or swapped request shows up as
    // a wrong number.
    for (int i = 0; i < 20; ++i) all += PostBytes("/echo", std::to_string(i));
    // 60000 bytes stay under the 64 KiB body limit but are far larger than the requests before, so
    // reading must also resume properly for a long body.
    all += PostBytes("/echo", std::string(60000, 'x'));
    ASSERT_TRUE(connection.Send(all));
    for (int i = 0; i < 20; ++i) {
        std::optional<WireAnswer> answer = connection.Read();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->body, std::to_string(i));
    }
    std::optional<WireAnswer> big = connection.Read();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->body.size(), 60000u);
}

TEST(HttpFraming, ExpectContinueGetsTheGoAheadBeforeTheBody) {
    EchoServer server;
    WireConnection connection(server.Port());
    // Only the head goes out. A client that sends this header may hold its body back until it is
    // told to continue, so a server that waited for the five bytes first would leave both sides
    // waiting.
    ASSERT_TRUE(connection.Send(Head("Expect: 100-continue\r\nContent-Length: 5\r\n")));
    std::optional<WireAnswer> goAhead = connection.Read(5000, true);
    ASSERT_TRUE(goAhead);
    // 100 is an interim status: it ends nothing, and the real answer follows on the same
    // connection after the body.
    EXPECT_EQ(goAhead->status, 100);
    ASSERT_TRUE(connection.Send("hello"));
    std::optional<WireAnswer> answer = connection.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "hello");
}

TEST(HttpServerTest, HandlersSeeTheClientAddress) {
    EchoServer server;
    std::optional<WireAnswer> answer = Post(server.Port(), "/address", "{}");
    ASSERT_TRUE(answer);
    // The bare address, without the client's port. The body "{}" is not echoed on this path.
    EXPECT_EQ(answer->body, "127.0.0.1");
}

TEST(HttpLimitsTest, SlowRequestsAreCutOffWhileOthersAreServed) {
    HttpLimits limits;
    // Six times the 50 ms between drips. A timer restarted by each byte would never run out, so
    // the cases pass only if the limit covers the request as a whole.
    limits.requestTimeoutMs = 300;
    EchoServer server(limits);
    struct Case {
        const char* what;
        std::string start;  // sent at once
        std::string drip;   // then this every 50 ms, for up to 10 s
        bool answered;      // the refusal is sent (false: closed without an answer)
    } cases[] = {
        {"head one byte at a time", "POST /echo HTTP/1.1\r\nHost: x\r\nX-Slow: ", "a", true},
        {"body one byte at a time", Head("Content-Length: 1000\r\n"), "b", true},
        {"chunks that never end", Head("Transfer-Encoding: chunked\r\n"), "1\r\nc\r\n", true},
        {"nothing at all", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireConnection slow(server.Port());
        ASSERT_TRUE(slow.Send(c.start));
        bool closed = false;
        // 200 rounds of 50 ms give the 10 s mentioned above, far more than the 300 ms limit needs.
        for (int i = 0; i < 200 && !closed; ++i) {
            // A normal client is served meanwhile.
            if (i == 2) {
                // The third round is about 100 ms in, while the slow connection is still within
                // its limit and open.
                EXPECT_EQ(Post(server.Port(), "/echo", "quick")->body, "quick");
            }
            // The read doubles as the pause between drips: it waits up to 50 ms for a refusal and
            // comes back empty if there is none.
            std::optional<WireAnswer> answer = slow.Read(50);
            if (answer) {
                EXPECT_TRUE(c.answered);
                EXPECT_EQ(answer->status, 400);
                // The message gives the configured 300 ms in seconds.
                EXPECT_NE(
                    answer->Json()["errorMessage"].get<std::string>().find("did not arrive within 0.3 s"),
                    std::string::npos);
                closed = slow.Closed();
            } else if (slow.Closed(0)) {
                // Only the connection that sent nothing may end this way: no request was begun, so
                // there is none to refuse.
                EXPECT_FALSE(c.answered);
                closed = true;
            } else if (!c.drip.empty()) {
                // The result is ignored because the server may close just before this send; the
                // next round notices it.
                slow.Send(c.drip);
            }
        }
        EXPECT_TRUE(closed);
    }
}

TEST(HttpLimitsTest, IdleKeptAliveConnectionsAreClosed) {
    HttpLimits limits;
    // Far longer than the 10 s waited at the end, so only the idle limit can explain the close.
    limits.requestTimeoutMs = 60000;
    limits.idleTimeoutMs = 300;
    EchoServer server(limits);
    WireConnection connection(server.Port());
    // The second request on the same connection shows that an answer by itself does not end it.
    for (const char* body : {"first", "second"}) {
        ASSERT_TRUE(connection.Send(Head("Content-Length: " + std::to_string(strlen(body)) + "\r\n") + body));
        std::optional<WireAnswer> answer = connection.Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, body);
    }
    EXPECT_TRUE(connection.Closed(10000));
}

TEST(HttpLimitsTest, AClientThatTakesNoAnswersIsClosed) {
    HttpLimits limits;
    // Only the send limit is shortened; the other limits keep their defaults.
    limits.sendTimeoutMs = 300;
    EchoServer server(limits);
    WireConnection hog(server.Port());
    // Answers of 60 KB asked for and never read: the socket buffers fill up, the server's send
    // waits, and after the send time the server closes, which ends the blocked send here.
    std::atomic<bool> refused{false};
    // 2000 requests of 60 KB come to about 120 MB, well beyond what socket buffers normally hold,
    // so the sends must block unless the server keeps reading. A failed send is what sets the
    // flag.
    std::thread sender([&] {
        std::string one = PostBytes("/echo", std::string(60000, 'x'));
        for (int i = 0; i < 2000 && !refused; ++i) refused = !hog.Send(one);
    });
    // Bounds the loop in case the server never closes the connection.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!refused && std::chrono::steady_clock::now() < giveUp) {
        // The requests take the place of a sleep, so each pass of the wait also checks that
        // another client is served.
        EXPECT_EQ(Post(server.Port(), "/echo", "others")->body, "others");  // served meanwhile
    }
    // Taken before the shutdown, which makes a send fail as well and would set the flag even if
    // the server had done nothing.
    bool closedByTheServer = refused;
    hog.ShutdownWrite();  // ends the sender if the server never closed
    // The thread uses `hog` and `refused` by reference, and destroying a thread that was not
    // joined would end the program.
    sender.join();
    EXPECT_TRUE(closedByTheServer);
}

TEST(HttpLimitsTest, ConnectionsArePerAddressAndInAll) {
    struct Case {
        const char* what;
        // One limit is 3 and the other 100, so the message shows which one was hit. All the
        // clients come from one loopback address, so both limits count the same connections.
        int perAddress, total;
        const char* message;
    } cases[] = {
        {"per address", 3, 100, "Too many connections from your address"},
        {"in all", 100, 3, "The server has too many connections; try again shortly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpLimits limits;
        limits.maxConnectionsPerAddress = c.perAddress;
        limits.maxConnections = c.total;
        EchoServer server(limits);
        // Held by pointer so that a single connection can be dropped, and so closed, by removing
        // its entry.
        std::vector<std::unique_ptr<WireConnection>> open;
        for (int i = 0; i < 3; ++i) {
            open.push_back(std::make_unique<WireConnection>(server.Port()));
            // Then in the middle of the next request: no idle connection to give its place to a
            // new one. Sent in one write, so the answer says the server holds the partial head.
            ASSERT_TRUE(open.back()->Send(Head("Content-Length: 2\r\n") + "ok" +
                                          "POST /echo HTTP/1.1\r\nHost: x\r\n"));
            ASSERT_TRUE(open.back()->Read());
        }
        // Sends nothing: the refusal must come from connecting alone.
        WireConnection extra(server.Port());
        std::optional<WireAnswer> refused = extra.Read();
        ASSERT_TRUE(refused);
        // 429 with a Retry-After header marks this as a passing state, unlike the 400 given for a
        // malformed request.
        EXPECT_EQ(refused->status, 429);
        EXPECT_EQ(refused->Json()["error"], "APIClientRequestRateLimitExceeded");
        EXPECT_EQ(refused->Json()["errorMessage"], c.message);
        EXPECT_EQ(refused->Header("retry-after"), "1");
        EXPECT_TRUE(extra.Closed());

        // The open ones still work, and a closed one frees its place.
        ASSERT_TRUE(open[0]->Send("Content-Length: 5\r\n\r\nagain"));
        EXPECT_EQ(open[0]->Read()->body, "again");
        open.pop_back();
        std::optional<WireAnswer> later;
        // The server learns of the close in its own time, so the first tries may still be refused.
        // The loop ends at the first 200 and gives up after 100 tries.
        for (int attempt = 0; attempt < 100 && !(later && later->status == 200); ++attempt)
            later = Post(server.Port(), "/echo", "freed");
        ASSERT_TRUE(later);
        EXPECT_EQ(later->body, "freed");
    }
}

TEST(HttpLimitsTest, AFullServerClosesTheLongestIdleConnectionForANewOne) {
    HttpLimits limits;
    // Filled exactly by `oldest`, `busy` and `newer`, so `late` is the first connection over the
    // limit.
    limits.maxConnections = 3;
    // Two event loops: a new connection may land on the loop without an idle connection and has
    // to be handed to the other.
    EchoServer server(limits, 2, "", "", 2);
    // Asks for `body`, then starts another request and leaves it unfinished when `thenBusy`.
    // Sent in one write: once the answer is here, the server holds the partial request too.
    auto ask = [](WireConnection& connection, const std::string& body, bool thenBusy = false) {
        // The unfinished head has no blank line, so the server can neither answer it nor treat the
        // connection as idle.
        EXPECT_TRUE(connection.Send(Head("Content-Length: " + std::to_string(body.size()) + "\r\n") + body +
                                    (thenBusy ? "POST /echo HTTP/1.1\r\nHost: x\r\n" : "")));
        std::optional<WireAnswer> answer = connection.Read();
        // The placeholder text makes a missing answer fail the caller's comparison instead of
        // dereferencing an empty optional.
        return answer ? answer->body : std::string("(no answer)");
    };
    // The order sets up the choice: `oldest` has been idle longest, `busy` is in the middle of a
    // request and `newer` has been idle for a shorter time.
    WireConnection oldest(server.Port());
    EXPECT_EQ(ask(oldest, "first"), "first");
    WireConnection busy(server.Port());
    EXPECT_EQ(ask(busy, "busy", true), "busy");
    WireConnection newer(server.Port());
    EXPECT_EQ(ask(newer, "second"), "second");

    WireConnection late(server.Port());
    EXPECT_EQ(ask(late, "late"), "late");
    EXPECT_TRUE(oldest.Closed());  // idle the longest
    // `newer` was idle too but had waited less, so it must have kept its connection.
    EXPECT_EQ(ask(newer, "still here"), "still here");
    // Finishes the request begun earlier, which shows that making room did not touch a connection
    // in mid-request.
    ASSERT_TRUE(busy.Send("Content-Length: 8\r\n\r\nfinished"));
    std::optional<WireAnswer> finished = busy.Read();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->body, "finished");

    // Nobody idle: a new connection is refused.
    for (WireConnection* c : {&busy, &newer, &late}) EXPECT_EQ(ask(*c, "again", true), "again");
    // All three places are now held by unfinished requests, so no connection can be given up.
    WireConnection refused(server.Port());
    std::optional<WireAnswer> answer = refused.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 429);
    EXPECT_EQ(answer->Json()["errorMessage"], "The server has too many connections; try again shortly");
    EXPECT_TRUE(refused.Closed());
}

TEST(HttpLimitsTest, SlowAndIdleClientsHoldNoWorker) {
    // With a single worker, one connection holding it would be enough to block the request at the
    // end.
    EchoServer server(HttpLimits{}, 1);
    // Far more idle and half-sent connections than workers.
    std::vector<std::unique_ptr<WireConnection>> idle;
    for (int i = 0; i < 32; ++i) {
        idle.push_back(std::make_unique<WireConnection>(server.Port()));
        // Odd indexes send half a head and even ones nothing, so there are 16 of each kind.
        if (i % 2) idle.back()->Send("POST /echo HTTP/1.1\r\nHost: x\r\n");
    }
    EXPECT_EQ(Post(server.Port(), "/echo", "served")->body, "served");
}

TEST(HttpLimitsTest, AHandlerThatTakesLongStallsNoOtherConnection) {
    EchoServer server(HttpLimits{}, 2);
    WireConnection stuck(server.Port());
    ASSERT_TRUE(stuck.Send(PostBytes("/gate", "gated")));
    // Without this wait the requests below could finish before the gated one had reached a worker,
    // and the test would prove nothing.
    server.WaitForGate(1);
    // One of the two workers is stuck in the gate, so these five all depend on the other.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Post(server.Port(), "/echo", "meanwhile")->body, "meanwhile");
    server.OpenGate();
    EXPECT_EQ(stuck.Read()->body, "gated");
}

TEST(HttpServerTest, ServesHttpsAndCutsOffAHandshakeThatNeverComes) {
    if (access("/usr/bin/openssl", X_OK) != 0 || access("/usr/bin/curl", X_OK) != 0)
        GTEST_SKIP() << "openssl and curl are needed to make a certificate and speak TLS";
    TempDir dir;
    std::string cert = dir.Path() + "/cert.pem", key = dir.Path() + "/key.pem";
    // The -nodes option leaves the key unencrypted, so it can be loaded without a passphrase.
    std::string make =
        "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
        " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(system(make.c_str()), 0);
    HttpLimits limits;
    // The same limit applies to the curl request and, further down, to the connection that never
    // starts its handshake.
    limits.requestTimeoutMs = 300;
    EchoServer server(limits, 2, cert, key);

    // The certificate is self-signed, so -k is needed to accept it. -d makes the request a POST,
    // and --max-time keeps a stuck server from hanging the test.
    std::string command =
        "/usr/bin/curl -sk --max-time 10 -H 'Content-Type: application/json' -d secret "
        "https://127.0.0.1:" +
        std::to_string(server.Port()) + "/echo";
    FILE* curl = popen(command.c_str(), "r");
    ASSERT_TRUE(curl);
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, curl)) out.append(buffer, n);
    // Output is read to its end first, so curl can't block on a full pipe. Without -f curl exits
    // with 0 even for an HTTP error, which is why the body is compared as well.
    EXPECT_EQ(pclose(curl), 0);
    EXPECT_EQ(out, "secret");

    // Connects but never sends the first TLS message; the server has to close it by itself.
    WireConnection silent(server.Port());
    EXPECT_TRUE(silent.Closed(10000));
}

TEST(HttpLimitsTest, SettingsFileOverridesTheDefaults) {
    TempDir dir;
    // The directory is still empty here: a missing settings file gives the defaults and is no
    // error.
    HttpLimits defaults = LoadHttpLimits(dir.Path());
    EXPECT_EQ(defaults.maxHeaderBytes, 16384u);
    EXPECT_EQ(defaults.maxHeaderLines, 100);
    EXPECT_EQ(defaults.requestTimeoutMs, 10000);
    EXPECT_EQ(defaults.idleTimeoutMs, 60000);
    EXPECT_EQ(defaults.maxConnectionsPerAddress, 1024);

    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded. The key outside "Http" must not disturb the reading.
    std::ofstream(dir.Path() + "/settings.json")
        << R"({"UniqueDisplayNames":false,"Http":{"MaxHeaderBytes":4096,"MaxHeaderLines":20,)"
           R"("RequestTimeoutSeconds":2.5,"IdleTimeoutSeconds":30,"SendTimeoutSeconds":5,"MaxConnections":50,)"
           R"("MaxConnectionsPerAddress":10,"MaxRequestsInFlight":2}})";
    HttpLimits read = LoadHttpLimits(dir.Path());
    EXPECT_EQ(read.maxHeaderBytes, 4096u);
    EXPECT_EQ(read.maxHeaderLines, 20);
    // Seconds in the file may be fractions and become milliseconds: 2.5 is read as 2500.
    EXPECT_EQ(read.requestTimeoutMs, 2500);
    EXPECT_EQ(read.idleTimeoutMs, 30000);
    EXPECT_EQ(read.sendTimeoutMs, 5000);
    EXPECT_EQ(read.maxConnections, 50);
    EXPECT_EQ(read.maxConnectionsPerAddress, 10);
    EXPECT_EQ(read.maxRequestsInFlight, 2);

    // Zero, a negative time, a string for a number and an array for the object: each must throw,
    // not fall back to a default.
    for (const char* bad : {R"({"Http":{"MaxConnections":0}})", R"({"Http":{"RequestTimeoutSeconds":-1}})",
                            R"({"Http":{"MaxHeaderLines":"many"}})", R"({"Http":[]})"}) {
        SCOPED_TRACE(bad);
        // Opening the file this way truncates it, so nothing of the previous settings is left.
        std::ofstream(dir.Path() + "/settings.json") << bad;
        EXPECT_THROW(LoadHttpLimits(dir.Path()), std::runtime_error);
    }
}

}  // namespace
}  // namespace backend::test
