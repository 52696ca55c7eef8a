// What one client may spend: password work, failed logins, new accounts, event bytes; and the
// housekeeping that keeps the store from growing (expired tokens, counters, the write-ahead log).
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include "BackendTestSupport.h"
#include "backend/Crypto.h"
#include "backend/PasswordHashGate.h"

namespace backend::test {
namespace {

class LimitsTest : public BackendTest {
protected:
    // Every limit off but the one a test sets.
    static TitleSettings NoLimits() {
        TitleSettings s;
        s.failedLoginsPerAddress = 0;
        s.failedLoginsPerAccount = 0;
        s.accountsPerAddress = 0;
        s.eventBytesPerPlayer = 0;
        s.passwordIterations = 1000;
        return s;
    }
    Reply From(const std::string& address, const std::string& operation, json body,
               const std::string& ticket = "") {
        if (operation.rfind("Login", 0) == 0 || operation == "RegisterPlayFabUser")
            body["TitleId"] = H().Title();
        ApiRequest request;
        request.path = "/Client/" + operation;
        request.headers["content-type"] = "application/json";
        if (!ticket.empty()) request.headers["x-authorization"] = ticket;
        request.body = body.dump();
        request.clientAddress = address;
        return H().Raw(request);
    }
    Reply Register(const std::string& address, const std::string& email, const std::string& password) {
        return From(address, "RegisterPlayFabUser",
                    {{"Email", email}, {"Password", password}, {"RequireBothUsernameAndEmail", false}});
    }
    Reply EmailLogin(const std::string& address, const std::string& email, const std::string& password) {
        return From(address, "LoginWithEmailAddress", {{"Email", email}, {"Password", password}});
    }
    Reply DeviceLogin(const std::string& address, const std::string& device) {
        return From(address, "LoginWithAndroidDeviceID",
                    {{"AndroidDeviceId", device}, {"CreateAccount", true}});
    }
    // Moves the clock to `offsetMs` into the next window of `windowMs`.
    void IntoWindow(int64_t windowMs, int64_t offsetMs) {
        H().Advance(windowMs - H().Now() % windowMs + offsetMs);
    }
};

// A login does the same hashing work whether or not the address is known: no timing oracle.
TEST_P(LimitsTest, PasswordWorkIsTheSameForKnownAndUnknownAddresses) {
    TitleSettings s = NoLimits();
    s.passwordIterations = 5000;  // the cost when this account was made
    H().Configure(s);
    ASSERT_EQ(Register("", "old@example.com", "old-password").status, 200);
    s.passwordIterations = 2000;  // raised since
    H().Configure(s);
    ASSERT_EQ(Register("", "new@example.com", "new-password").status, 200);

    struct Case {
        const char* what;
        const char* email;
        const char* password;
        int64_t work;
        const char* error;
    };
    const Case cases[] = {
        {"known address, right password", "new@example.com", "new-password", 2000, ""},
        {"known address, wrong password", "new@example.com", "wrong-password", 2000,
         "InvalidEmailOrPassword"},
        {"unknown address", "nobody@example.com", "new-password", 2000, "InvalidEmailOrPassword"},
        // A stored hash is checked at its own cost.
        {"older account, right password", "old@example.com", "old-password", 5000, ""},
        {"older account, wrong password", "old@example.com", "wrong-password", 5000,
         "InvalidEmailOrPassword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t before = H().GetApi().PasswordIterationsDone();
        Reply r = EmailLogin("", c.email, c.password);
        EXPECT_EQ(r.Error(), c.error);
        EXPECT_EQ(H().GetApi().PasswordIterationsDone() - before, c.work);
    }
    // A registration hashes once at today's cost; an account that has credentials already is
    // refused without hashing.
    int64_t before = H().GetApi().PasswordIterationsDone();
    Reply reg = Register("", "third@example.com", "third-password");
    ASSERT_EQ(reg.status, 200);
    EXPECT_EQ(H().GetApi().PasswordIterationsDone() - before, 2000);
    before = H().GetApi().PasswordIterationsDone();
    Reply again = From("", "AddUsernamePassword",
                       {{"Username", "third"}, {"Email", "x@example.com"}, {"Password", "123456"}},
                       reg.Data()["SessionTicket"]);
    EXPECT_EQ(again.Error(), "AccountAlreadyLinked");
    EXPECT_EQ(H().GetApi().PasswordIterationsDone() - before, 0);
}

TEST_P(LimitsTest, FailedLoginsPerAccountAreLimitedBeforeAnyHashing) {
    TitleSettings s = NoLimits();
    s.failedLoginsPerAccount = 3;
    s.failedLoginWindowSeconds = 60;
    H().Configure(s);
    ASSERT_EQ(Register("", "pilot@example.com", "right-password").status, 200);
    IntoWindow(60000, 15000);
    // From three addresses: the account's own limit does not care where guesses come from.
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        EXPECT_EQ(EmailLogin(address, "Pilot@Example.com", "guess").Error(), "InvalidEmailOrPassword");
    }
    int64_t before = H().GetApi().PasswordIterationsDone();
    Reply refused = EmailLogin("10.0.0.4", "pilot@example.com", "right-password");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Error(), "APIClientRequestRateLimitExceeded");
    EXPECT_EQ(refused.retryAfter, 45);
    EXPECT_EQ(refused.body["retryAfterSeconds"], 45);
    EXPECT_EQ(H().GetApi().PasswordIterationsDone(), before);  // refused before hashing

    // An unknown address is limited the same way, so the limit tells nothing either.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(EmailLogin("", "ghost@example.com", "guess").status, 400);
    EXPECT_EQ(EmailLogin("", "ghost@example.com", "guess").status, 429);
    // Another account is not touched, and the next window lets the owner in.
    ASSERT_EQ(Register("", "other@example.com", "other-password").status, 200);
    EXPECT_EQ(EmailLogin("10.0.0.1", "other@example.com", "other-password").status, 200);
    H().Advance(45000);
    EXPECT_EQ(EmailLogin("10.0.0.4", "pilot@example.com", "right-password").status, 200);
}

TEST_P(LimitsTest, FailedLoginsPerAddress) {
    TitleSettings s = NoLimits();
    s.failedLoginsPerAddress = 2;
    s.failedLoginWindowSeconds = 300;
    H().Configure(s);
    ASSERT_EQ(Register("", "pilot@example.com", "right-password").status, 200);
    IntoWindow(300000, 0);
    EXPECT_EQ(EmailLogin("192.0.2.7", "a@example.com", "guess").status, 400);
    EXPECT_EQ(EmailLogin("192.0.2.7", "b@example.com", "guess").status, 400);
    Reply refused = EmailLogin("192.0.2.7", "pilot@example.com", "right-password");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, 300);
    // Other addresses, and calls that did not come over the network, are not limited by it.
    EXPECT_EQ(EmailLogin("2001:db8::1", "pilot@example.com", "right-password").status, 200);
    EXPECT_EQ(EmailLogin("", "pilot@example.com", "right-password").status, 200);
    // Successful logins do not count.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(EmailLogin("192.0.2.8", "pilot@example.com", "right-password").status, 200);
}

TEST_P(LimitsTest, PasswordHashesRunAFewAtATime) {
    TitleSettings s = NoLimits();
    s.passwordIterations = 400000;  // long enough that the three logins below overlap
    s.passwordHashesPerAddress = 1;
    s.passwordHashesInAll = 2;
    H().Configure(s);
    ASSERT_EQ(Register("", "pilot@example.com", "right-password").status, 200);
    // A wrong password ends in a refusal thrown from the hashing code: its turn is given back.
    EXPECT_EQ(EmailLogin("203.0.113.5", "pilot@example.com", "wrong-password").status, 400);

    // Two logins from one address and one from another, started together.
    const char* addresses[] = {"203.0.113.5", "203.0.113.5", "198.51.100.9"};
    Reply replies[3];
    std::mutex mutex;
    std::condition_variable go;
    int ready = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++ready;
                go.notify_all();
                go.wait(lock, [&] { return ready == 3; });
            }
            replies[i] = EmailLogin(addresses[i], "pilot@example.com", "right-password");
        });
    }
    for (std::thread& t : threads) t.join();
    int served = 0;
    for (int i = 0; i < 2; ++i) {
        if (replies[i].status == 200) {
            ++served;
        } else {
            EXPECT_EQ(replies[i].status, 429);
            EXPECT_EQ(replies[i].body["errorMessage"], "Too many logins at once; try again in a moment");
            EXPECT_EQ(replies[i].retryAfter, 1);
        }
    }
    EXPECT_EQ(served, 1);
    EXPECT_EQ(replies[2].status, 200);  // another address is not held back
    // Once the hashes are done the address logs in again.
    EXPECT_EQ(EmailLogin("203.0.113.5", "pilot@example.com", "right-password").status, 200);
}

TEST_P(LimitsTest, NewAccountsPerAddress) {
    TitleSettings s = NoLimits();
    s.accountsPerAddress = 2;
    s.accountWindowSeconds = 3600;
    H().Configure(s);
    IntoWindow(3600000, 600000);
    EXPECT_EQ(DeviceLogin("198.51.100.1", "phone-1").status, 200);
    EXPECT_EQ(Register("198.51.100.1", "one@example.com", "123456").status, 200);
    Reply refused = DeviceLogin("198.51.100.1", "phone-2");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Error(), "APIClientRequestRateLimitExceeded");
    EXPECT_EQ(refused.retryAfter, 3000);
    EXPECT_FALSE(H().GetStore().FindAccount(AccountKey::DeviceId, "phone-2"));
    EXPECT_EQ(Register("198.51.100.1", "two@example.com", "123456").status, 429);
    EXPECT_FALSE(H().GetStore().FindAccount(AccountKey::Email, "two@example.com"));
    // Logging in to an account that exists is no creation.
    EXPECT_EQ(DeviceLogin("198.51.100.1", "phone-1").status, 200);
    EXPECT_EQ(DeviceLogin("198.51.100.2", "phone-2").status, 200);
    H().Advance(3000 * 1000);
    EXPECT_EQ(DeviceLogin("198.51.100.1", "phone-3").status, 200);
}

TEST_P(LimitsTest, EventBytesPerPlayer) {
    TitleSettings s = NoLimits();
    s.eventBytesPerPlayer = 1500;  // two of the events below (about 600 bytes each), not three
    s.eventBytesWindowSeconds = 60;
    H().Configure(s);
    Player p = H().Login("writer");
    Player q = H().Login("other");
    json event = {{"EventName", "player_merged_block"}, {"Body", {{"pad", std::string(400, 'a')}}}};
    IntoWindow(60000, 0);
    EXPECT_EQ(H().Call("WritePlayerEvent", event, p.ticket).status, 200);
    EXPECT_EQ(H().Call("WritePlayerEvent", event, p.ticket).status, 200);
    Reply refused = H().Call("WritePlayerEvent", event, p.ticket);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, 60);
    EXPECT_EQ(H().Call("WritePlayerEvent", event, q.ticket).status, 200);
    H().Advance(60000);
    EXPECT_EQ(H().Call("WritePlayerEvent", event, p.ticket).status, 200);

    // Four lines written; the refused one is not among them.
    std::ifstream in(H().DataDir() + "/events-2023-11-14.jsonl");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 4);
}

TEST_P(LimitsTest, APlayerKeepsTheNewestTicketsOnly) {
    TitleSettings s = NoLimits();
    s.sessionsPerPlayer = 3;
    H().Configure(s);
    std::vector<Player> logins;
    for (int i = 0; i < 5; ++i) {
        logins.push_back(H().Login("phone"));
        H().Advance(1000);
    }
    struct Case {
        int login;
        bool valid;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("login " + std::to_string(c.login));
        EXPECT_EQ(H().Call("GetTitleData", json::object(), logins[c.login].ticket).status,
                  c.valid ? 200 : 401);
        EXPECT_EQ(
            H().Call("Profile/SetProfileLanguage", {{"Language", "en"}}, logins[c.login].entityToken).status,
            c.valid ? 200 : 401);
    }
    // Another player's tickets are their own.
    Player other = H().Login("other phone");
    EXPECT_EQ(H().Call("GetTitleData", json::object(), logins[2].ticket).status, 200);
    EXPECT_EQ(H().Call("GetTitleData", json::object(), other.ticket).status, 200);
}

int64_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

TEST_P(LimitsTest, HousekeepingPurgesExpiredTokensAndCounters) {
    Player early = H().Login("early");
    H().Advance(12LL * 3600 * 1000);
    Player late = H().Login("late");
    H().Advance(12LL * 3600 * 1000);  // the early tokens have just expired, the late ones have not
    MaintenanceReport report = H().GetApi().Maintain();
    if (GetParam() == "sqlite") {
        EXPECT_EQ(report.tokensPurged, 2);  // the early ticket and entity token
        EXPECT_FALSE(H().GetStore().GetToken(TokenKind::SessionTicket, early.ticket));
    }
    EXPECT_EQ(H().Call("GetTitleData", json::object(), early.ticket).Error(), "InvalidSessionTicket");
    EXPECT_EQ(H().Call("GetTitleData", json::object(), late.ticket).status, 200);
    EXPECT_TRUE(H().GetStore().GetToken(TokenKind::SessionTicket, late.ticket));

    // Counters of windows more than a day old go too.
    H().GetStore().CountInWindow("some-counter", H().Now(), 60000, 5);
    H().Advance(kLongestWindowMs + 1);
    report = H().GetApi().Maintain();
    if (GetParam() == "sqlite") {
        EXPECT_GE(report.countersPurged, 1);
    }
    EXPECT_EQ(H().GetStore().CountInWindow("some-counter", H().Now(), 60000, 0), 0);
}

TEST_P(LimitsTest, HousekeepingTruncatesTheWriteAheadLog) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "only SQLite keeps a write-ahead log";
    Player p = H().Login("writer");
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(H().Call("UpdateUserData", {{"Data", {{"k" + std::to_string(i), std::string(500, 'v')}}}},
                           p.ticket)
                      .status,
                  200);
    }
    std::string wal = H().DataDir() + "/" + H().Title() + ".sqlite3-wal";
    EXPECT_GT(FileSize(wal), 100 * 1000);
    MaintenanceReport report = H().GetApi().Maintain();
    EXPECT_TRUE(report.checkpointed);
    EXPECT_EQ(FileSize(wal), 0);
    // Everything written is still there.
    Reply data = H().Call("GetUserData", {{"Keys", {"k199"}}}, p.ticket);
    EXPECT_EQ(data.Data()["Data"]["k199"]["Value"], std::string(500, 'v'));
    EXPECT_EQ(data.Data()["DataVersion"], 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, LimitsTest, ::testing::ValuesIn(BackendKinds()));

// The event files: one a UTC day, continued in a numbered file once full; a second writer (another
// server process) joins the file the first has moved on to.
TEST(EventFiles, RotateBySizeAndDay) {
    TempDir dir;
    const int64_t day1 = 1700000000000LL;  // 2023-11-14T22:13:20Z
    const std::string line(1999, 'x');     // 2,000 bytes with its newline
    EventLog log(dir.Path(), 4096);
    for (int i = 0; i < 4; ++i) log.Append(line, day1);
    EXPECT_EQ(FileSize(dir.Path() + "/events-2023-11-14.jsonl"), 6000);  // full once past 4,096
    EXPECT_EQ(FileSize(dir.Path() + "/events-2023-11-14.1.jsonl"), 2000);

    EventLog other(dir.Path(), 4096);
    other.Append(line, day1);
    EXPECT_EQ(other.CurrentPath(), dir.Path() + "/events-2023-11-14.1.jsonl");
    EXPECT_EQ(FileSize(dir.Path() + "/events-2023-11-14.1.jsonl"), 4000);

    log.Append(line, day1 + 2LL * 3600 * 1000);  // past midnight UTC
    EXPECT_EQ(FileSize(dir.Path() + "/events-2023-11-15.jsonl"), 2000);
    EXPECT_EQ(FileSize(dir.Path() + "/events-2023-11-14.1.jsonl"), 4000);
}

struct SettingsCase {
    const char* what;
    const char* json;
    const char* error;  // part of the message; empty: loads
};

TEST(LimitSettings, ReadFromTheSettingsFile) {
    TempDir dir;
    auto load = [&](const char* text) {
        std::ofstream(dir.Path() + "/settings.json") << text;
        return LoadTitleSettings(dir.Path());
    };
    TitleSettings s = load(R"({"PasswordIterations": 200000,
        "FailedLoginLimit": {"PerAddress": 50, "PerAccount": 5, "WindowSeconds": 600},
        "AccountCreationLimit": {"PerAddress": 0},
        "EventBytesLimit": {"PerPlayer": 100000, "WindowSeconds": 30},
        "EventFileBytes": 1000000, "Maintenance": {"IntervalSeconds": 0, "QuietSeconds": 2},
        "SessionsPerPlayer": 4, "SessionCacheSeconds": 0, "PasswordHashLimit": {"PerAddress": 1}})");
    EXPECT_EQ(s.passwordIterations, 200000);
    EXPECT_EQ(s.failedLoginsPerAddress, 50);
    EXPECT_EQ(s.failedLoginsPerAccount, 5);
    EXPECT_EQ(s.failedLoginWindowSeconds, 600);
    EXPECT_EQ(s.accountsPerAddress, 0);
    EXPECT_EQ(s.accountWindowSeconds, 3600);  // absent: the default
    EXPECT_EQ(s.eventBytesPerPlayer, 100000);
    EXPECT_EQ(s.eventBytesWindowSeconds, 30);
    EXPECT_EQ(s.eventFileBytes, 1000000);
    EXPECT_EQ(s.maintenanceSeconds, 0);
    EXPECT_EQ(s.quietSeconds, 2);
    EXPECT_EQ(s.sessionsPerPlayer, 4);
    EXPECT_EQ(s.sessionCacheSeconds, 0);
    EXPECT_EQ(s.passwordHashesPerAddress, 1);
    EXPECT_GE(s.passwordHashesInAll, 1);  // absent: half the cores

    const SettingsCase cases[] = {
        {"a window of none", R"({"FailedLoginLimit": {"WindowSeconds": 0}})", "WindowSeconds"},
        {"a window over a day", R"({"EventBytesLimit": {"WindowSeconds": 86401}})", "WindowSeconds"},
        {"a negative limit", R"({"AccountCreationLimit": {"PerAddress": -1}})", "negative"},
        {"a negative hash limit", R"({"PasswordHashLimit": {"InAll": -1}})", "negative"},
        {"cheap password hashes", R"({"PasswordIterations": 10})", "PasswordIterations"},
        {"tiny event files", R"({"EventFileBytes": 100})", "EventFileBytes"},
        {"no tickets at all", R"({"SessionsPerPlayer": 0})", "SessionsPerPlayer"},
        {"a negative cache time", R"({"SessionCacheSeconds": -1})", "SessionCacheSeconds"},
        {"a limit of the wrong kind", R"({"FailedLoginLimit": {"PerAccount": "ten"}})", "settings.json"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            load(c.json);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(PasswordHashGate, CountsTurnsPerAddressAndInAll) {
    PasswordHashGate gate(2, 3);
    bool granted = false;
    std::list<PasswordHashGate::Turn> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(gate.Enter("10.0.0.1", &granted));
        EXPECT_TRUE(granted);
    }
    gate.Enter("10.0.0.1", &granted);
    EXPECT_FALSE(granted);  // the address has its two
    held.push_back(gate.Enter("10.0.0.2", &granted));
    EXPECT_TRUE(granted);
    gate.Enter("10.0.0.3", &granted);
    EXPECT_FALSE(granted);  // the server has its three
    gate.Enter("", &granted);
    EXPECT_FALSE(granted);  // calls from no address count in all
    held.erase(held.begin());
    gate.Enter("10.0.0.3", &granted);  // taken and given back at once
    EXPECT_TRUE(granted);
    held.push_back(gate.Enter("10.0.0.1", &granted));
    EXPECT_TRUE(granted);

    PasswordHashGate open(0, 0);
    for (int i = 0; i < 50; ++i) {
        held.push_back(open.Enter("10.0.0.1", &granted));
        EXPECT_TRUE(granted);
    }
}

}  // namespace
}  // namespace backend::test
