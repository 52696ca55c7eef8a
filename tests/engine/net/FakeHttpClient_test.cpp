/*
 * Drives the scripted HTTP client through its public calls and checks when completions run and
 * with what. A request may be posted before or after its response is queued; the two are paired by
 * URL, or by handle through Respond. Pairing runs no callback by itself: delivery waits for Poll,
 * or for Runtime::Step in the last test. The fixture's callbacks append to one log, so its
 * contents and order show what was delivered.
 */
#include "engine/net/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

HttpResponse Reply(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Collects completions in the order they ran, as "name:status:body" or "name:error".
class FakeHttpTest : public ::testing::Test {
protected:
    // The callback keeps its own copy of the name but reaches the log through the fixture.
    // Reply(200, "first") recorded under r1 becomes "r1:200:first"; a non-empty error replaces
    // both status and body.
    HttpCompletion Record(std::string name) {
        return [this, name](const HttpResponse& r) {
            log.push_back(name + ":" + (r.error.empty() ? std::to_string(r.status) + ":" + r.body : r.error));
        };
    }
    HttpRequestHandle Post(const std::string& url, const std::string& name) {
        return http.Post({.url = url, .body = name}, Record(name));
    }
    FakeHttpClient http;
    std::vector<std::string> log;
};

TEST_F(FakeHttpTest, ResponsesPairWithRequestsPerUrlInOrderAndArriveAtTheNextPoll) {
    http.QueueResponse("http://a/x", Reply(200, "first"));
    http.QueueResponse("http://a/x", Reply(201, "second"));
    http.QueueResponse("http://a/y", Reply(500, "other url"));
    Post("http://a/x", "r1");
    Post("http://a/z", "r2");  // nothing queued: waits
    Post("http://a/x", "r3");
    EXPECT_TRUE(log.empty()) << "never from inside Post";
    http.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"r1:200:first", "r3:201:second"}));
    http.Poll();
    EXPECT_EQ(log.size(), 2u) << "each completion runs once";

    // A response queued after its request answers the oldest one still waiting for that URL.
    Post("http://a/z", "r4");
    // r2 and r4 both wait at this point. The count falls from 2 to 1 before any Poll, so a request
    // stops counting as waiting once it has an answer, not once that answer is delivered.
    http.QueueResponse("http://a/z", Reply(200, "late"));
    EXPECT_EQ(http.WaitingCount(), 1);
    http.Poll();
    EXPECT_EQ(log.back(), "r2:200:late");
    EXPECT_EQ(http.WaitingCount(), 1);

    // The response queued for /y is still there for a later request.
    Post("http://a/y", "r5");
    http.Poll();
    EXPECT_EQ(log.back(), "r5:500:other url");
}

TEST_F(FakeHttpTest, RecordsWhatWasSent) {
    http.Post({.url = "https://h/p",
               .headers = {{"Content-Type", "application/json"}, {"X-Key", "k"}},
               .body = "{\"a\":1}",
               .timeLimitSeconds = 4.0f},
              nullptr);
    ASSERT_EQ(http.Requests().size(), 1u);
    const HttpRequest& r = http.Requests()[0].request;
    EXPECT_EQ(r.url, "https://h/p");
    ASSERT_EQ(r.headers.size(), 2u);
    EXPECT_EQ(r.headers[1].name, "X-Key");
    EXPECT_EQ(r.headers[1].value, "k");
    EXPECT_EQ(r.body, "{\"a\":1}");
    EXPECT_EQ(r.timeLimitSeconds, 4.0f);
    // A request without a completion is answered and forgotten without harm.
    http.QueueResponse("https://h/p", Reply(200, ""));
    http.Poll();
    // The recorded entry and its handle outlast delivery; what ends is the pending state.
    EXPECT_FALSE(http.IsPending(http.Requests()[0].handle));
}

TEST_F(FakeHttpTest, CancelledRequestsNeverComplete) {
    HttpRequestHandle waiting = Post("u", "waiting");
    HttpRequestHandle answered = Post("u", "answered");
    // Respond picks its request by handle, so the younger request is answered while the older one
    // for the same URL still waits.
    ASSERT_TRUE(http.Respond(answered, Reply(200, "")));
    EXPECT_TRUE(http.Cancel(waiting));
    EXPECT_TRUE(http.Cancel(answered)) << "answered but not yet delivered can still be cancelled";
    EXPECT_FALSE(http.Cancel(waiting)) << "a stale handle";
    EXPECT_FALSE(http.IsPending(waiting));
    EXPECT_EQ(http.WaitingCount(), 0);
    // Both earlier requests are cancelled, so this reply must stay queued for a later Post instead
    // of being used up by a dead request.
    http.QueueResponse("u", Reply(200, "for the next"));
    http.Poll();
    EXPECT_TRUE(log.empty());

    // The freed slot is reused; the old handle must not reach the new request.
    HttpRequestHandle next = Post("u", "next");
    // Which of the two slots is taken is left open. The index now equals that of one old handle,
    // so the index alone cannot tell a stale handle from the live one.
    EXPECT_TRUE(next.index == waiting.index || next.index == answered.index);
    EXPECT_FALSE(http.Cancel(waiting));
    EXPECT_FALSE(http.Cancel(answered));
    EXPECT_FALSE(http.Respond(waiting, Reply(500, "")));
    http.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"next:200:for the next"}));
}

TEST_F(FakeHttpTest, CompletionsMayPostAndCancel) {
    http.QueueResponse("u", Reply(200, "a"));
    http.QueueResponse("u", Reply(200, "b"));
    http.QueueResponse("u", Reply(200, "retry"));
    HttpRequestHandle b;
    // b is captured by reference because its handle is assigned only after this Post. The callback
    // runs inside Poll, when b is already set.
    http.Post({.url = "u"}, [&](const HttpResponse& r) {
        log.push_back("a:" + r.body);
        http.Cancel(b);  // b is answered in the same batch; cancelling it must still win
        Post("u", "retry");
    });
    b = Post("u", "b");
    http.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"a:a"})) << "a request posted from a completion waits a Poll";
    http.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"a:a", "retry:200:retry"}));
}

TEST_F(FakeHttpTest, TimeOutAnswersEveryWaitingRequest) {
    Post("u", "one");
    Post("v", "two");
    HttpRequestHandle cancelled = Post("v", "three");
    http.Cancel(cancelled);
    // The result is the number of requests timed out: one and two, but not the cancelled third.
    EXPECT_EQ(http.TimeOutWaiting(), 2);
    http.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"one:timed out", "two:timed out"}));
    EXPECT_EQ(http.TimeOutWaiting(), 0);
}

TEST(RuntimeHttp, DeliversCompletionsInTheFrame) {
    Runtime runtime;
    auto* fake = dynamic_cast<FakeHttpClient*>(&runtime.Http());
    ASSERT_NE(fake, nullptr) << "tests get the scripted client by default";
    // -1 is no frame count, so it tells a callback that has not run from one that ran in frame 0.
    int frameAtCompletion = -1;
    fake->QueueResponse("http://backend/login", Reply(200, "{}"));
    runtime.Http().Post({.url = "http://backend/login"}, [&](const HttpResponse& r) {
        EXPECT_TRUE(r.Ok());
        frameAtCompletion = static_cast<int>(runtime.Clock().FrameCount());
    });
    EXPECT_EQ(frameAtCompletion, -1);
    runtime.Step();
    EXPECT_EQ(frameAtCompletion, 0) << "delivered in step 1, before the clock advances";
}

}  // namespace
}  // namespace engine
