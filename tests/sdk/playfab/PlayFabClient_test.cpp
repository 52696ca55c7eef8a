// Reading the backend's answers: what is a success, and what a failure of which kind.
#include "sdk/playfab/PlayFabClient.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk {
namespace {

// Builds an answer that did arrive: the status and body are set and the response's own error text
// is left as it was.
engine::HttpResponse Answer(int status, std::string body) {
    engine::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Gives arrays inside one another, as many as depth says: Nested(2) is "[[]]".
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(PlayFabClientTest, WhatAnAnswerReadsAs) {
    struct Case {
        const char* what;
        engine::HttpResponse response;
        bool ok;
        const char* error;
    };
    // Stands for a request that got no answer, so just the transport's error text is set.
    // ReadAnswer reports it under the name ConnectionError, not with that text.
    engine::HttpResponse cutOff;
    cutOff.error = "Connection reset by peer";
    // The envelope and its "data" object are two levels already, so Nested(30) makes 32, which is
    // read, and Nested(31) makes 33, which is refused. With an error status, a body that gives no
    // usable error reads as ServiceUnavailable and not as ParseError, whether it is an HTML page
    // or nested too deep.
    const Case cases[] = {
        {"a success envelope", Answer(200, R"({"code":200,"data":{"Leaderboard":[{"Position":1}]}})"), true,
         ""},
        {"no answer at all", cutOff, false, "ConnectionError"},
        {"not JSON", Answer(200, R"({"code":200,"data":{"PlayFabId":"A1)"), false, "ParseError"},
        {"a data that is not an object", Answer(200, R"({"code":200,"data":[]})"), false, "ParseError"},
        {"the backend's error", Answer(400, R"({"code":400,"error":"InvalidParams","errorCode":1000})"),
         false, "InvalidParams"},
        {"a 502 page", Answer(502, "<html>bad gateway</html>"), false, "ServiceUnavailable"},
        // Brackets inside a text are not nesting.
        {"deep-looking text", Answer(200, R"({"data":{"Data":{"k":")" + Nested(40) + R"("}}})"), true, ""},
        {"nested 32 deep", Answer(200, R"({"data":{"Leaderboard":)" + Nested(30) + "}}"), true, ""},
        {"nested 33 deep", Answer(200, R"({"data":{"Leaderboard":)" + Nested(31) + "}}"), false,
         "ParseError"},
        {"an error nested 100,000 deep", Answer(500, R"({"error":)" + Nested(100000) + "}"), false,
         "ServiceUnavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json data;
        // Fresh for each case, so an error from the case before cannot pass for this one's; after
        // a success its text must still be empty.
        PlayFabError error;
        EXPECT_EQ(PlayFabClient::ReadAnswer(c.response, data, error), c.ok);
        EXPECT_EQ(error.error, c.error);
    }
}

// A 429's wish to wait, from the header or else the body, cut to a minute: a server or proxy that
// asks for hours would otherwise keep the login behind the loading screen for hours.
TEST(PlayFabClientTest, ARetryAfterIsReadAndCutToAMinute) {
    struct Case {
        const char* what;
        const char* header;  // null: none
        const char* body;
        float seconds;
    };
    // Has no retryAfterSeconds, so in the cases that use it a wait can come from the header alone.
    const char* limited = R"({"code":429,"error":"APIClientRequestRateLimitExceeded","errorCode":1199})";
    // Figures over the limit are cut, so 7200 and 86400 both give 60, and so does 1e999, which no
    // float can hold. A date or "nan" counts as no wish and gives 0. The "nan" case matters
    // because comparisons with NaN are false, so a plain upper limit would let it through.
    const Case cases[] = {
        {"seconds in the header", "45", limited, 45.0f},
        {"a minute", "60", limited, 60.0f},
        {"two hours", "7200", limited, 60.0f},
        {"too large for a float", "1e999", limited, 60.0f},
        {"a date", "Wed, 21 Oct 2026 07:28:00 GMT", limited, 0.0f},
        {"not a number", "nan", limited, 0.0f},
        {"none, the body's figure", nullptr,
         R"({"code":429,"error":"APIClientRequestRateLimitExceeded","retryAfterSeconds":8})", 8.0f},
        {"none, a body asking for a day", nullptr,
         R"({"code":429,"error":"APIClientRequestRateLimitExceeded","retryAfterSeconds":86400})", 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::HttpResponse r = Answer(429, c.body);
        // Skipped for a null header, since a std::string must not be built from a null pointer;
        // the body's figure is then the one read.
        if (c.header) r.headers.push_back({"Retry-After", c.header});
        nlohmann::json data;
        PlayFabError error;
        EXPECT_FALSE(PlayFabClient::ReadAnswer(r, data, error));
        EXPECT_EQ(error.error, "APIClientRequestRateLimitExceeded");
        EXPECT_FLOAT_EQ(error.retryAfterSeconds, c.seconds);
    }
}

}  // namespace
}  // namespace sdk
