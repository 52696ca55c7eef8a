// Posting to the maker's servers: what each answer means to the caller, the order of event
// records, the bound on waiting ones, which addresses are allowed, and the end of the client.
#include "game/services/HTTPClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/services/AESHelper.h"
#include "tests/game/services/MakerServersRig.h"

namespace DeraZezuDOR {
namespace {

using testing::kEventUrl;
using testing::kLoginUrl;
using testing::MakerServersRig;

// What a listener was told. The called flag separates a listener that never ran from one that ran
// with a failure and an empty text, which would otherwise look the same.
struct Heard {
    bool called = false;
    bool success = false;
    std::string text;
};

TEST(HTTPClientTest, WhatEachAnswerMeansToTheCaller) {
    struct Case {
        const char* what;
        bool enciphered;
        std::optional<engine::HttpResponse> answer;  // empty: the time limit runs out
        bool called, success;
        const char* text;
    };
    // Stands for a request that got no answer from the server: only the error text is set, and the
    // listener should receive that text unchanged.
    engine::HttpResponse refused;
    refused.error = "Connection refused";
    const Case cases[] = {
        {"a plain 200", false, MakerServersRig::Answer(200, "fine"), true, true, "fine"},
        {"a 2xx other than 200", false, MakerServersRig::Answer(204, ""), true, true, ""},
        {"a 399 is not an error", false, MakerServersRig::Answer(399, "x"), true, true, "x"},
        {"a 400", false, MakerServersRig::Answer(400, "bad"), true, false, "HTTP 400"},
        {"a 503", false, MakerServersRig::Answer(503, ""), true, false, "HTTP 503"},
        {"no connection", false, refused, true, false, "Connection refused"},
        {"the time limit", false, std::nullopt, true, false, "timed out"},
        {"an enciphered answer", true, MakerServersRig::Answer(200, "ZH//r/oAUDGjLIqpsN8vQQ=="), true, true,
         ""},
        {"an answer that does not decipher", true, MakerServersRig::Answer(200, "{\"code\":0}"), false, false,
         ""},
        {"an error is not deciphered", true, MakerServersRig::Answer(500, "oops"), true, false, "HTTP 500"},
    };
    // Each case gets its own rig, so the request list and the number of posts in flight start from
    // nothing and index 0 is this case's request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakerServersRig rig;
        Heard heard;
        HTTPClient::GetInstance().LoginPost(
            "{}",
            [&](bool ok, const std::string& text) {
                heard = {true, ok, text};
            },
            c.enciphered);
        ASSERT_EQ(rig.To(kLoginUrl).size(), 1u);
        // An empty answer means the server stays silent, so the waiting request is ended through
        // its time limit instead.
        if (c.answer)
            rig.Http().Respond(rig.To(kLoginUrl)[0].handle, *c.answer);
        else
            rig.Http().TimeOutWaiting();
        EXPECT_FALSE(heard.called) << "never inside the answer's arrival";
        rig.runtime.Step();
        EXPECT_EQ(heard.called, c.called);
        EXPECT_EQ(heard.success, c.success);
        EXPECT_EQ(heard.text, c.text);
        // The post must be counted as finished in every case, including the one whose listener is
        // not called because the answer did not decipher.
        EXPECT_EQ(HTTPClient::GetInstance().InFlight(), 0);
    }
}

TEST(HTTPClientTest, EveryPostIsJsonWithTheTimeLimitAndALoginPostIsEnciphered) {
    MakerServersRig rig;
    // A null listener is allowed: the post is sent all the same. The last argument turns on the
    // enciphering that the body check below undoes.
    HTTPClient::GetInstance().LoginPost(R"({"name":"P"})", nullptr, true);
    HTTPClient::GetInstance().EventPost(R"({"event_type":"e"})");
    for (const auto& r : rig.Http().Requests()) {
        SCOPED_TRACE(r.request.url);
        ASSERT_EQ(r.request.headers.size(), 1u);
        EXPECT_EQ(r.request.headers[0].name, "Content-Type");
        EXPECT_EQ(r.request.headers[0].value, "application/json") << "also on the Base64 body";
        EXPECT_EQ(r.request.timeLimitSeconds, 10.0f);
    }
    ASSERT_EQ(rig.To(kLoginUrl).size(), 1u);
    EXPECT_EQ(AESHelper::Decrypt(rig.To(kLoginUrl)[0].request.body), R"({"name":"P"})");
    ASSERT_EQ(rig.To(kEventUrl).size(), 1u);
    EXPECT_EQ(rig.To(kEventUrl)[0].request.body, R"({"event_type":"e"})") << "events go in the clear";
}

TEST(HTTPClientTest, EventRecordsGoOneAtATimeInTheirOrderWhateverTheAnswers) {
    MakerServersRig rig;
    HTTPClient& client = HTTPClient::GetInstance();
    // The first record leaves at once, while "b" and "c" wait in the client. A later record goes
    // out only after the Step that handles the answer to the one before it.
    for (const char* e : {"a", "b", "c"}) client.EventPost(e);
    ASSERT_EQ(rig.To(kEventUrl).size(), 1u) << "the next waits for the answer";
    rig.Http().Respond(rig.To(kEventUrl)[0].handle, MakerServersRig::Answer(500, ""));  // lost, not retried
    rig.runtime.Step();
    ASSERT_EQ(rig.To(kEventUrl).size(), 2u);
    // Ends the request for "b" without an answer. A timeout has to move the queue on just as the
    // 500 did, or one silent server would block all later records.
    rig.Http().TimeOutWaiting();
    rig.runtime.Step();
    ASSERT_EQ(rig.To(kEventUrl).size(), 3u);
    rig.Http().Respond(rig.To(kEventUrl)[2].handle, MakerServersRig::Answer(200, ""));
    rig.runtime.Step();
    std::vector<std::string> bodies;
    for (const auto& r : rig.To(kEventUrl)) bodies.push_back(r.request.body);
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "c"}));
    // The queue also counts the record under way, so zero here means that "c" has been taken out
    // after its answer too.
    EXPECT_EQ(client.QueuedEvents().size(), 0u);
    EXPECT_FALSE(client.EventUnderWay());
}

// Builds a 429 answer. A null argument leaves the header out altogether, which is a different case
// from a header with an unusable value.
engine::HttpResponse TooMany(const char* retryAfter) {
    engine::HttpResponse r = MakerServersRig::Answer(429, "slow down");
    if (retryAfter) r.headers.push_back({"Retry-After", retryAfter});
    return r;
}

// Frames are 1/60 s. The refused record itself is lost (posts are not retried); what follows waits.
TEST(HTTPClientTest, A429WithRetryAfterHoldsEveryPostToThatServerUntilItHasPassed) {
    MakerServersRig rig;
    HTTPClient& client = HTTPClient::GetInstance();
    client.EventPost("a");
    rig.Http().Respond(rig.To(kEventUrl)[0].handle, TooMany("3"));
    rig.runtime.Step();
    client.EventPost("b");
    client.EventPost("c");
    client.LoginPost("{}", nullptr, true);  // the same server
    Heard other;
    // A post to a different host, made while the hold is on. It shows that the wait belongs to one
    // server and not to the whole client.
    client.Post("https://other.example/x", "{}", false, [&](bool ok, const std::string& text) {
        other = {true, ok, text};
    });
    // 170 frames are about 2.83 s, just short of the 3 s asked for, and the 20 more below bring it
    // to about 3.17 s. Together they pin the release to the right moment without relying on an
    // exact frame.
    rig.runtime.StepFrames(170);
    EXPECT_EQ(rig.To(kEventUrl).size(), 1u) << "nothing to that server before 3 s";
    EXPECT_EQ(rig.To(kLoginUrl).size(), 0u);
    // Only the login post is counted as held. "b" and "c" wait in the event queue, which has its
    // own order to keep.
    EXPECT_EQ(client.HeldPosts(), 1u);
    EXPECT_EQ(rig.To("https://other.example/x").size(), 1u) << "another server is not held";

    rig.runtime.StepFrames(20);
    ASSERT_EQ(rig.To(kEventUrl).size(), 2u);
    // The end of the hold does not release all records together. "b" goes first, and "c" still
    // waits for the answer to "b".
    EXPECT_EQ(rig.To(kEventUrl)[1].request.body, "b");
    EXPECT_EQ(rig.To(kLoginUrl).size(), 1u);
    rig.Http().Respond(rig.To(kEventUrl)[1].handle, MakerServersRig::Answer(200, ""));
    rig.runtime.Step();
    ASSERT_EQ(rig.To(kEventUrl).size(), 3u);
    EXPECT_EQ(rig.To(kEventUrl)[2].request.body, "c");
    EXPECT_EQ(client.EventsDropped(), 0);
}

TEST(HTTPClientTest, A429IsWaitedForOnlyWithARetryAfterInSeconds) {
    struct Case {
        const char* retryAfter;  // null: none
        bool held;
    };
    // Whole and fractional seconds above zero are obeyed. A missing header, zero, a negative
    // number, a date or a plain word causes no wait.
    const Case cases[] = {
        {"2", true},     {"1.5", true}, {nullptr, false},
        {"0", false},    {"-4", false}, {"Wed, 21 Oct 2026 07:28:00 GMT", false},
        {"soon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryAfter ? c.retryAfter : "(none)");
        MakerServersRig rig;
        HTTPClient& client = HTTPClient::GetInstance();
        client.EventPost("a");
        client.EventPost("b");
        rig.Http().Respond(rig.To(kEventUrl)[0].handle, TooMany(c.retryAfter));
        rig.runtime.Step();
        // The first record takes the 429 and the second shows the effect: one request means it is
        // waiting, two mean it was sent at once.
        EXPECT_EQ(rig.To(kEventUrl).size(), c.held ? 1u : 2u);
        EXPECT_EQ(client.HeldUntil(kEventUrl) > 0, c.held);
    }
}

// A wish to wait for hours (or for ever) holds the server's posts a minute: the waiting event
// records would otherwise pile up and be dropped.
TEST(HTTPClientTest, ARetryAfterOfHoursHoldsTheServerAMinute) {
    // The second value is too large for a double, so it covers a number that overflows as well as
    // one that is merely long.
    for (const char* retryAfter : {"7200", "1e999"}) {
        SCOPED_TRACE(retryAfter);
        MakerServersRig rig;
        HTTPClient& client = HTTPClient::GetInstance();
        client.EventPost("a");
        client.EventPost("b");
        rig.Http().Respond(rig.To(kEventUrl)[0].handle, TooMany(retryAfter));
        rig.runtime.Step();
        // 3590 frames are about 59.8 s, and the 20 further frames bring it to about 60.2 s, so the
        // two checks stand on either side of the minute.
        rig.runtime.StepFrames(60 * 60 - 10);
        EXPECT_EQ(rig.To(kEventUrl).size(), 1u);
        rig.runtime.StepFrames(20);
        ASSERT_EQ(rig.To(kEventUrl).size(), 2u);
        EXPECT_EQ(rig.To(kEventUrl)[1].request.body, "b");
    }
}

TEST(HTTPClientTest, WaitingEventsAreBoundedTheOldestDroppedAndCounted) {
    MakerServersRig rig;
    HTTPClient& client = HTTPClient::GetInstance();
    client.EventPost("under way");
    // With the first record there are 1,003 posts. One is under way and 1,002 would wait, two
    // above the limit. Room is made among the waiting records only, so the one under way keeps the
    // front place.
    for (int i = 0; i < 1002; ++i) client.EventPost("e" + std::to_string(i));
    EXPECT_EQ(client.QueuedEvents().size(), 1001u) << "the one under way and 1,000 waiting";
    EXPECT_EQ(client.QueuedEvents()[0], "under way");
    EXPECT_EQ(client.QueuedEvents()[1], "e2") << "e0 and e1 made room";
    EXPECT_EQ(client.QueuedEvents().back(), "e1001");
    EXPECT_EQ(client.EventsDropped(), 2);
}

TEST(HTTPClientTest, RecordsGoOverHttpsOrToLoopbackOnly) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://events.example.com/adjust/event_report", true},
        {"HTTPS://events.example.com", true},
        {"http://127.0.0.1:8780/v2/account/login", true},
        {"http://127.8.9.10/x", true},
        {"http://localhost:1/x", true},
        {"http://[::1]:8780/x", true},
        {"http://events.example.com/x", false},
        {"http://127.0.0.1.example.com/x", false},  // a name that only starts like loopback
        {"http://localhost.example.com/x", false},
        {"http://user@events.example.com/x", false},
        {"http://127.0.0.1@events.example.com/x", false},  // the host is after the '@'
        {"ftp://127.0.0.1/x", false},
        {"https://", false},
        {"127.0.0.1/x", false},
    };
    // The scheme is matched without regard to case, and plain HTTP is accepted for localhost, for
    // 127.x.x.x addresses and for [::1]. The decision has to rest on the parsed host: comparing
    // only the start of the address would let 127.0.0.1.example.com through.
    for (const Case& c : cases) EXPECT_EQ(HTTPClient::AllowedUrl(c.url), c.allowed) << c.url;
}

TEST(HTTPClientTest, AHostSettingThatIsNotAllowedSendsNothingAndSaysSoOnce) {
    std::vector<std::string> lines;
    engine::Log::Sink previous =
        engine::Log::SetSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    {
        // The argument is the host setting. Each rig lives in its own block, so its client and
        // counters are gone before the next setting is tried.
        MakerServersRig rig("http://events.example.com");
        HTTPClient::GetInstance().EventPost("{}");
        HTTPClient::GetInstance().LoginPost("{}", nullptr, true);
        EXPECT_TRUE(rig.Http().Requests().empty());
        // Both kinds of post are refused and counted, yet the line count checked further down
        // allows a single message for the two.
        EXPECT_EQ(HTTPClient::GetInstance().PostsRefused(), 2);
    }
    {
        MakerServersRig rig("");  // no server at all: quietly nothing
        HTTPClient::GetInstance().EventPost("{}");
        EXPECT_TRUE(rig.Http().Requests().empty());
        // An empty setting has its own counter, apart from refused addresses, and adds no log
        // line.
        EXPECT_EQ(HTTPClient::GetInstance().PostsUnsent(), 1);
    }
    engine::Log::SetSink(previous);
    EXPECT_EQ(lines.size(), 1u);
    {
        // Built after the previous sink is back and the lines have been counted, so nothing this
        // rig logs can affect that count.
        MakerServersRig rig("events.example.com");  // no scheme: HTTPS
        EXPECT_EQ(HTTPClient::GetInstance().EventUrl(), "https://events.example.com/adjust/event_report");
        EXPECT_EQ(HTTPClient::GetInstance().LoginUrl(), "https://events.example.com/v2/account/login");
    }
}

TEST(HTTPClientTest, DisposeEndsEveryPostUnderWayAndTheNextUseMakesANewClient) {
    MakerServersRig rig;
    bool called = false;
    // The listener must stay silent after Dispose. It writes to a local flag by reference, which
    // the test reads once a further frame has passed.
    HTTPClient::GetInstance().LoginPost(
        "{}", [&](bool, const std::string&) { called = true; }, false);
    HTTPClient::GetInstance().EventPost("e");
    // A login post does not queue behind event records, so both requests are open together and
    // Dispose has two to cancel.
    ASSERT_EQ(rig.Http().WaitingCount(), 2);
    HTTPClient::Dispose();
    EXPECT_EQ(rig.Http().WaitingCount(), 0) << "both cancelled";
    // Answers reach listeners during a Step, so this frame gives a wrongly surviving callback the
    // chance to run before the flag is checked.
    rig.runtime.Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(rig.runtime.GetWorld().Find(HTTPClient::ObjectName), nullptr);

    // GetInstance builds a new client together with its scene object. The record goes out at once,
    // which shows that the cancelled "e" does not still occupy the single place for events.
    HTTPClient::GetInstance().EventPost("after");
    EXPECT_EQ(rig.To(kEventUrl).back().request.body, "after") << "a fresh client, nothing waiting before it";
    EXPECT_NE(rig.runtime.GetWorld().Find(HTTPClient::ObjectName), nullptr);
}

}  // namespace
}  // namespace DeraZezuDOR
