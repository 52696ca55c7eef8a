// Reading the backend's answers: what is a success, and what a failure of which kind.
#include "sdk/playfab/PlayFabClient.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk {
namespace {

engine::HttpResponse Answer(int status, std::string body) {
    engine::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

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
    engine::HttpResponse cutOff;
    cutOff.error = "Connection reset by peer";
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
        PlayFabError error;
        EXPECT_EQ(PlayFabClient::ReadAnswer(c.response, data, error), c.ok);
        EXPECT_EQ(error.error, c.error);
    }
}

}  // namespace
}  // namespace sdk
