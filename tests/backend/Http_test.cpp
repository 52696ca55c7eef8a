// The server over real loopback HTTP: the embedded library, the program, and two programs
// sharing one Redis.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "BackendTestSupport.h"
#include "WireClient.h"
#include "backend/BackendServer.h"

namespace backend::test {
namespace {

// No answer gives a null value. Indexing it by key still works, so the comparison that follows
// fails as an ordinary expectation instead of dereferencing an empty optional.
json Body(const std::optional<WireAnswer>& r) {
    return r ? r->Json() : json();
}

// Runs a server inside the test process, a new one for each test and each kind of store, and talks
// to it over a real socket.
class HttpTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base class only returns from that function, so it has to be checked here
        // before a store is used that may not be there.
        if (IsSkipped()) return;
        BackendOptions options;
        // Port 0 lets the system pick a free one; the tests ask the server for the real number.
        options.port = 0;
        options.dataDir = dir_.Path();
        options.store = H().StoreSpec();
        // A title of its own keeps one test's accounts and statistics apart from another's when
        // the store outlives the test.
        options.titleId = UniqueTitle();
        options.rivals = 0;
        options.passwordIterations = 1000;
        // The harness's fixed clock: a rate-limit window must not end between a test's requests.
        options.now = [this] { return H().Now(); };
        TitleSettings settings;
        // The rate-limit test counts on this: two updates pass and the third is refused.
        settings.statisticUpdatesPerWindow = 2;
        options.settings = settings;
        title_ = options.titleId;
        std::string error;
        ASSERT_TRUE(server_.Start(options, &error)) << error;
    }
    // Also runs when SetUp was skipped or failed, so Stop may be called on a server that never
    // started.
    void TearDown() override { server_.Stop(); }

    // Creates the account if the device is new and returns its session ticket. Failure is recorded
    // but does not end the calling test.
    std::string Login(const std::string& device) {
        auto r = Post(server_.Port(), "/Client/LoginWithAndroidDeviceID",
                      json{{"TitleId", title_}, {"AndroidDeviceId", device}, {"CreateAccount", true}}.dump());
        EXPECT_TRUE(r && r->status == 200);
        return Body(r)["data"].value("SessionTicket", "");
    }

    TempDir dir_;
    std::string title_;
    BackendServer server_;
};

TEST_P(HttpTest, StatusLineMatchesTheEnvelope) {
    std::string ticket = Login("device");
    auto ok = Post(server_.Port(), "/Client/GetTitleData", "{}", ticket);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // Checks only the start of the value, so a parameter such as a charset may follow.
    EXPECT_EQ(ok->Header("content-type").rfind("application/json", 0), 0u);
    EXPECT_EQ(Body(ok)["code"], 200);

    // Query strings some client libraries add are ignored.
    auto query = Post(server_.Port(), "/Client/GetTitleData?sdk=test-1.0", "{}", ticket);
    EXPECT_EQ(query->status, 200);

    struct Case {
        const char* what;
        std::string method, path, body, contentType;
        int status;
        const char* error;
    } cases[] = {
        {"forged ticket", "POST", "/Client/GetTitleData", "{}", "application/json", 401,
         "InvalidSessionTicket"},
        {"wrong content type", "POST", "/Client/GetTitleData", "{}", "text/plain", 400, "InvalidContentType"},
        {"unknown operation", "POST", "/Client/Nope", "{}", "application/json", 404, "NotFound"},
        {"GET", "GET", "/Client/GetTitleData", "", "", 404, "NotFound"},
        {"body over 64 KiB", "POST", "/Client/GetTitleData", std::string(65 * 1024 + 1, ' ') + "{}",
         "application/json", 400, "InvalidParams"},
    };
    // The oversized body is 66561 spaces and "{}", 66563 bytes in all. Leading spaces are valid
    // JSON, so its size is the only thing wrong with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the forged case gets a bad ticket. The others carry a valid one, so their errors
        // can't come from authentication.
        std::string auth = std::string(c.what) == "forged ticket" ? "0000-forged" : ticket;
        std::optional<WireAnswer> r;
        if (c.method == "GET") {
            // Written by hand because Post can send only one method.
            WireConnection get(server_.Port());
            get.Send("GET " + c.path + " HTTP/1.1\r\nHost: x\r\nX-Authorization: " + auth + "\r\n\r\n");
            r = get.Read();
        } else {
            r = Post(server_.Port(), c.path, c.body, auth, c.contentType);
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        json body = Body(r);
        EXPECT_EQ(body["code"], c.status);
        EXPECT_EQ(body["error"], c.error);
    }
    // After all that the server still works.
    EXPECT_EQ(Post(server_.Port(), "/Client/GetTitleData", "{}", ticket)->status, 200);
}

TEST_P(HttpTest, RateLimitSendsRetryAfter) {
    std::string ticket = Login("device");
    std::string update = R"({"Statistics":[{"StatisticName":"champions","Value":1}]})";
    // Uses up the two updates the fixture allows; the harness's clock stands still, so the third
    // falls in the same window.
    for (int i = 0; i < 2; ++i) Post(server_.Port(), "/Client/UpdatePlayerStatistics", update, ticket);
    auto last = Post(server_.Port(), "/Client/UpdatePlayerStatistics", update, ticket);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 429);
    int retry = std::stoi(last->Header("retry-after"));
    EXPECT_GE(retry, 1);
    EXPECT_LE(retry, 60);
    // The header carries the wait as text and the body as a number, and both must agree.
    EXPECT_EQ(Body(last)["retryAfterSeconds"], retry);
}

TEST_P(HttpTest, PipelinedCallsRunAndAnswerInOrder) {
    std::string ticket = Login("pipeliner");
    // A single update, which stays within the fixture's limit of two per window.
    std::string update = R"({"Statistics":[{"StatisticName":"champions","Value":7}]})";
    std::string read = R"({"StatisticNames":["champions"]})";
    WireConnection connection(server_.Port());
    // The read must see the write sent before it in the same packet.
    ASSERT_TRUE(connection.Send(PostBytes("/Client/UpdatePlayerStatistics", update, ticket) +
                                PostBytes("/Client/GetPlayerStatistics", read, ticket) +
                                PostBytes("/Client/Nope", "{}", ticket) +
                                PostBytes("/Client/GetTitleData", "{}", ticket)));
    std::optional<WireAnswer> wrote = connection.Read();
    ASSERT_TRUE(wrote);
    EXPECT_EQ(wrote->status, 200);
    std::optional<WireAnswer> got = connection.Read();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Json()["data"]["Statistics"][0]["Value"], 7);
    std::optional<WireAnswer> missing = connection.Read();
    ASSERT_TRUE(missing);
    // An unknown operation is an ordinary answer and not a framing error, so the connection stays
    // open and the fourth call is still answered.
    EXPECT_EQ(missing->status, 404);
    std::optional<WireAnswer> title = connection.Read();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->status, 200);
    EXPECT_TRUE(title->Json()["data"].contains("Data"));
}

TEST_P(HttpTest, GarbageOnTheWireIsRefusedAndTheServerLivesOn) {
    // The entry with zero bytes is built with an explicit length, since a string made from the
    // bare literal would stop at "POST /"; the one subtracted is the literal's own terminator. The
    // last entry promises 10 bytes and sends 2.
    const std::string inputs[] = {
        "GARBAGE\r\n\r\n",
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n{}",
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: "
        "application/json\r\n\r\n"
        "zz\r\n{}\r\n0\r\n\r\n",
        std::string("POST /\0\0\0 HTTP/1.1\r\n\r\n", sizeof("POST /\0\0\0 HTTP/1.1\r\n\r\n") - 1),
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
        "10\r\n\r\n{}",
    };
    for (const std::string& input : inputs) {
        WireConnection raw(server_.Port());
        ASSERT_TRUE(raw.Send(input));
        // Ends the input, so the server isn't left waiting for the rest of a body that was
        // announced but never sent.
        raw.ShutdownWrite();
        std::string reply = raw.Rest();
        // Only success is ruled out; an error answer and a close without a word are both accepted.
        EXPECT_EQ(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
    }
    std::string ticket = Login("after-garbage");
    EXPECT_EQ(Post(server_.Port(), "/Client/GetTitleData", "{}", ticket)->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, HttpTest, ::testing::ValuesIn(BackendKinds()));

// A quorbital-backend process with its stdout read line by line.
class Program {
public:
    // Starts the program with its stdout tied to a pipe. The constructor does not wait for it to
    // be ready; callers do that by reading its first line.
    explicit Program(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        // Taken before the fork, because in the child getpid would return the child's own id.
        pid_t self = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            EndWithTestProgram(self);
            // The copy on stdout survives the exec; both original ends are closed so that the
            // program doesn't inherit them.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::string binary = std::string(QUORBITAL_BINARY_DIR) + "/quorbital-backend";
            // execv wants pointers to writable characters and a null at the end. The strings
            // pointed to live in `binary` and `args`, which stay in place until the exec.
            std::vector<char*> argv = {binary.data()};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only if the exec failed. _exit skips the exit handlers and buffered output
            // copied from the test program, which must not run a second time.
            _exit(127);
        }
        // If the parent kept its copy of the write end, a program that exits would never show up
        // as end of file, and Line would sit out its full wait.
        close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // Nothing is left to do after Stop, which has already collected the process and set pid_
        // to -1. Otherwise the process is killed and then waited for, so that it doesn't stay
        // behind as a zombie.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }
    // The first line, or empty after 20 s.
    std::string Line() {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        // Reads one byte at a time so that nothing after the newline is taken from the pipe. The
        // 20 s apply to each byte, and on a timeout or end of file whatever has come so far is
        // returned.
        while (poll(&p, 1, 20000) > 0 && read(out_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }
    // Sends a signal and returns the exit status (-1 when it did not exit normally).
    int Stop(int signal) {
        // Signal 0 delivers nothing, so Stop(0) simply waits for the program to end by itself.
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Keeps the destructor from signalling an id that the system may have given to another
        // process by then.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

int PortOf(const std::string& line) {
    size_t colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

TEST(BackendProgram, PrintsItsAddressServesAndStopsCleanly) {
    // Declared before the program, so the directory is removed only after the process has gone.
    TempDir dir;
    Program program({"--listen", "127.0.0.1:0", "--data-dir", dir.Path(), "--rivals", "5"});
    std::string line = program.Line();
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    int port = PortOf(line);
    // The login can follow at once because the address line shows that the server is already
    // listening.
    auto login = Post(port, "/Client/LoginWithAndroidDeviceID",
                      R"({"TitleId":"9C2B4","AndroidDeviceId":"d","CreateAccount":true})");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200);
    std::string ticket = Body(login)["data"]["SessionTicket"];
    auto top =
        Post(port, "/Client/GetLeaderboard", R"({"StatisticName":"champions","StartPosition":0})", ticket);
    EXPECT_EQ(Body(top)["data"]["Leaderboard"].size(), 5u);  // the seeded rivals
    EXPECT_EQ(program.Stop(SIGTERM), 0);
    // No store was named, so the data goes into an SQLite file in the data directory, called after
    // the title.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/9C2B4.sqlite3"));
}

TEST(BackendProgram, RefusesBadArguments) {
    // A malformed address, a negative count, an unsupported store and a certificate without its
    // key.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "nonsense"},
                                                 {"--rivals", "-3"},
                                                 {"--store", "mongodb://x"},
                                                 {"--tls-cert", "a"}}) {
        TempDir dir;
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--data-dir", dir.Path()});
        Program program(all);
        // An empty line means the program wrote nothing to stdout, so it never announced an
        // address.
        EXPECT_EQ(program.Line(), "");
        // No signal is sent, so the status is the program's own verdict on its arguments.
        EXPECT_NE(program.Stop(0), 0);
    }
}

TEST(BackendProgram, TwoProcessesShareOneRedis) {
    if (RedisUrl().empty()) GTEST_SKIP() << RedisMissingReason();
    std::string title = UniqueTitle();
    // Separate data directories, so whatever the two processes have in common must come through
    // Redis.
    TempDir dirA, dirB;
    Program a({"--listen", "127.0.0.1:0", "--data-dir", dirA.Path(), "--store", RedisUrl(), "--title-id",
               title, "--rivals", "3"});
    Program b({"--listen", "127.0.0.1:0", "--data-dir", dirB.Path(), "--store", RedisUrl(), "--title-id",
               title, "--rivals", "3"});
    // Both programs are running before either line is read, so their start-up work on the shared
    // title may overlap.
    int portA = PortOf(a.Line());
    int portB = PortOf(b.Line());
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);

    // A ticket issued by one process works on the other.
    auto login =
        Post(portA, "/Client/LoginWithAndroidDeviceID",
             json{{"TitleId", title}, {"AndroidDeviceId", "shared"}, {"CreateAccount", true}}.dump());
    ASSERT_TRUE(login && login->status == 200);
    std::string ticket = Body(login)["data"]["SessionTicket"];
    std::string id = Body(login)["data"]["PlayFabId"];
    // 2147483000 is just below the 32-bit maximum of 2147483647, which puts the player ahead of
    // the seeded rivals.
    auto update = Post(portA, "/Client/UpdatePlayerStatistics",
                       R"({"Statistics":[{"StatisticName":"champions","Value":2147483000}]})", ticket);
    ASSERT_EQ(update->status, 200);

    auto top =
        Post(portB, "/Client/GetLeaderboard", R"({"StatisticName":"champions","StartPosition":0})", ticket);
    ASSERT_TRUE(top);
    json rows = Body(top)["data"]["Leaderboard"];
    // Three rivals and the one player make four.
    ASSERT_EQ(rows.size(), 4u);  // rivals were seeded once, not once per process
    EXPECT_EQ(rows[0]["PlayFabId"], id);
    EXPECT_EQ(rows[0]["StatValue"], 2147483000);

    // The same device logging in through the other process finds the same account.
    auto again =
        Post(portB, "/Client/LoginWithAndroidDeviceID",
             json{{"TitleId", title}, {"AndroidDeviceId", "shared"}, {"CreateAccount", true}}.dump());
    EXPECT_EQ(Body(again)["data"]["PlayFabId"], id);
    // CreateAccount was set again, but the account was found, so it must not be reported as new.
    EXPECT_FALSE(Body(again)["data"]["NewlyCreated"].get<bool>());
    // Both signals must lead to an orderly exit with status 0; a process killed by the signal
    // would give -1.
    EXPECT_EQ(a.Stop(SIGINT), 0);
    EXPECT_EQ(b.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace backend::test
