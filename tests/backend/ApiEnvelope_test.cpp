// Envelopes, authentication and refusals of malformed requests. Every refusal must be the error
// envelope and must leave stored data unchanged.
#include "BackendTestSupport.h"

namespace backend::test {
namespace {

// Gives these tests a suite name of their own. The instantiation at the end of the namespace runs
// each of them once per back end, with a fresh harness from SetUp.
class EnvelopeTest : public BackendTest {};

// Compares the whole parsed body, so an extra field fails the test as surely as a missing one.
// With nothing to return, data must be an empty object, not null or absent.
TEST_P(EnvelopeTest, SuccessEnvelopeWrapsData) {
    Player p = H().Login("device-a");
    Reply r = H().Call("AddOrUpdateContactEmail", {{"EmailAddress", "me@example.com"}}, p.ticket);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, json::parse(R"({"code":200,"status":"OK","data":{}})"));
}

// What the server's board looks like, to prove a refused call changed nothing.
json Snapshot(ApiHarness& h, const Player& p) {
    // The reads go through the API with the player's own ticket, so that ticket must be valid at
    // the current fake time whenever a snapshot is taken.
    Reply board = h.Call("GetLeaderboard", {{"StatisticName", "champions"}, {"StartPosition", 0}}, p.ticket);
    Reply stats = h.Call("GetPlayerStatistics", json::object(), p.ticket);
    Reply data = h.Call("GetUserData", json::object(), p.ticket);
    // Three objects in braces become a JSON array, so a single == later compares board, statistics
    // and user data in depth.
    return json{board.Data(), stats.Data(), data.Data()};
}

// The status is expected twice, as the reply's status and as code in the body. The ticket field
// says which credential the request carries.
struct RefusalCase {
    const char* what;
    std::string path;
    std::string contentType;
    std::string body;
    enum { Valid, Missing, Garbage, Expired, OtherTitle, OldHeader } ticket;
    const char* method;
    int status;
    const char* error;
};

TEST_P(EnvelopeTest, RefusalsAreEnvelopesAndChangeNothing) {
    // The well-formed update, used where the fault lies outside the body. Its 77 differs from the
    // 10 that WithScore stores, so a write that slipped through can show in the snapshot.
    const std::string update = R"({"Statistics":[{"StatisticName":"champions","Value":77}]})";
    const std::string appJson = "application/json";
    // Rows aim at one fault at a time: the deeply nested and the oversized body still hold a good
    // statistic beside X or Pad. 2147483648 and -2147483649 lie one step outside the int32 range,
    // and 70000 bytes of padding exceed 64 KiB, which is 65536. Where a good entry stands before a
    // bad one, its 77 must not stay stored either: a list is accepted as a whole or not at all.
    const RefusalCase cases[] = {
        {"no ticket", "/Client/UpdatePlayerStatistics", appJson, update, RefusalCase::Missing, "POST", 401,
         "NotAuthenticated"},
        {"unknown ticket", "/Client/UpdatePlayerStatistics", appJson, update, RefusalCase::Garbage, "POST",
         401, "InvalidSessionTicket"},
        {"expired ticket", "/Client/UpdatePlayerStatistics", appJson, update, RefusalCase::Expired, "POST",
         401, "InvalidSessionTicket"},
        {"ticket of another title", "/Client/UpdatePlayerStatistics", appJson, update,
         RefusalCase::OtherTitle, "POST", 401, "InvalidSessionTicket"},
        {"wrong content type", "/Client/UpdatePlayerStatistics", "text/plain", update, RefusalCase::Valid,
         "POST", 400, "InvalidContentType"},
        {"no content type", "/Client/UpdatePlayerStatistics", "", update, RefusalCase::Valid, "POST", 400,
         "InvalidContentType"},
        {"form content type", "/Client/UpdatePlayerStatistics", "application/x-www-form-urlencoded", update,
         RefusalCase::Valid, "POST", 400, "InvalidContentType"},
        {"malformed JSON", "/Client/UpdatePlayerStatistics", appJson, R"({"Statistics":[{"StatisticName":)",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"body is an array", "/Client/UpdatePlayerStatistics", appJson, "[]", RefusalCase::Valid, "POST", 400,
         "InvalidParams"},
        {"empty body", "/Client/UpdatePlayerStatistics", appJson, "", RefusalCase::Valid, "POST", 400,
         "InvalidParams"},
        {"nested too deeply", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":77,"X":)" + std::string(100, '[') +
             std::string(100, ']') + "}]}",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"body over 64 KiB", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":77}],"Pad":")" + std::string(70000, 'x') +
             "\"}",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"unknown operation", "/Client/DeleteEverything", appJson, "{}", RefusalCase::Valid, "POST", 404,
         "NotFound"},
        {"operation under another API", "/Server/UpdatePlayerStatistics", appJson, update, RefusalCase::Valid,
         "POST", 404, "NotFound"},
        {"GET instead of POST", "/Client/UpdatePlayerStatistics", appJson, update, RefusalCase::Valid, "GET",
         404, "NotFound"},
        {"wrong field type", "/Client/UpdatePlayerStatistics", appJson, R"({"Statistics":{"champions":77}})",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"missing required field", "/Client/UpdatePlayerStatistics", appJson, "{}", RefusalCase::Valid,
         "POST", 400, "InvalidParams"},
        {"value as text", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":"77"}]})", RefusalCase::Valid, "POST", 400,
         "InvalidParams"},
        {"value above 32 bits", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":2147483648}]})", RefusalCase::Valid, "POST",
         400, "InvalidParams"},
        {"value below 32 bits", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":-2147483649}]})", RefusalCase::Valid, "POST",
         400, "InvalidParams"},
        {"fractional value", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":7.5}]})", RefusalCase::Valid, "POST", 400,
         "InvalidParams"},
        {"one bad statistic spoils the call", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":77},{"StatisticName":"","Value":1}]})",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"one name twice", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":77},{"StatisticName":"champions","Value":78}]})",
         RefusalCase::Valid, "POST", 400, "DuplicateStatisticName"},
        {"a version that does not exist", "/Client/UpdatePlayerStatistics", appJson,
         R"({"Statistics":[{"StatisticName":"champions","Value":77,"Version":3}]})", RefusalCase::Valid,
         "POST", 400, "StatisticVersionInvalid"},
        {"user data key starting with !", "/Client/UpdateUserData", appJson, R"({"Data":{"!hidden":"x"}})",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"user data value not text", "/Client/UpdateUserData", appJson, R"({"Data":{"a":1}})",
         RefusalCase::Valid, "POST", 400, "InvalidParams"},
        {"user data bad permission", "/Client/UpdateUserData", appJson,
         R"({"Data":{"a":"1"},"Permission":"Secret"})", RefusalCase::Valid, "POST", 400, "InvalidParams"},
    };

    // A second title with its own player supplies a genuine ticket that is foreign to the harness
    // under test. One is enough for the whole loop, which only reads it.
    ApiHarness other(GetParam());
    Player stranger = other.Login("stranger");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh title and store per row keep a stray write in one row out of the next row's
        // snapshot.
        ApiHarness h(GetParam());
        Player p = h.WithScore("device-a", 10);
        json before = Snapshot(h, p);
        // Moves the fake clock on by 86400001 ms, past the ticket's day. The first snapshot has to
        // come before this, while the ticket still works.
        if (c.ticket == RefusalCase::Expired) h.Advance(24LL * 3600 * 1000 + 1);

        // Built by hand, since Call fills in a correct content type and a body that is well-formed
        // JSON, and so cannot produce many of these faults.
        ApiRequest request;
        request.method = c.method;
        request.path = c.path;
        // An empty contentType means no header at all, not a header with a blank value.
        if (!c.contentType.empty()) request.headers["content-type"] = c.contentType;
        // Valid and Expired send the same ticket; only the clock tells them apart.
        switch (c.ticket) {
            case RefusalCase::Valid:
            case RefusalCase::Expired:
                request.headers["x-authorization"] = p.ticket;
                break;
            case RefusalCase::Garbage: {  // the real ticket with its last digit changed
                std::string forged = p.ticket;
                // The new digit differs from the old one whatever that was: 7 becomes 0, and 0
                // becomes 1. The length stays the same, so it cannot be the cause of the refusal.
                forged.back() = forged.back() == '0' ? '1' : '0';
                request.headers["x-authorization"] = forged;
                break;
            }
            case RefusalCase::OtherTitle:
                request.headers["x-authorization"] = stranger.ticket;
                break;
            case RefusalCase::OldHeader:
                request.headers["x-authentication"] = p.ticket;
                break;
            case RefusalCase::Missing:
                break;
        }
        request.body = c.body;
        Reply r = h.Raw(request);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        EXPECT_EQ(r.Error(), c.error);
        // The default of 0 turns a missing code into a plain mismatch.
        EXPECT_EQ(r.body.value("code", 0), c.status);
        // The contains check comes first because [] on a non-const JSON object would insert a null
        // for a missing key.
        EXPECT_TRUE(r.body.contains("errorCode") && r.body["errorCode"].is_number_integer());
        EXPECT_TRUE(r.body.contains("errorMessage"));
        EXPECT_FALSE(r.body.contains("data"));

        // Winds the clock back to the login time, because the reads in the snapshot need a valid
        // ticket again.
        if (c.ticket == RefusalCase::Expired) h.Advance(-(24LL * 3600 * 1000 + 1));
        EXPECT_EQ(Snapshot(h, p), before);
    }
}

// Pins the numeric side of refusals: a missing field is 1000, no ticket 1074 and an unknown ticket
// 1100, so the two ticket errors stay distinct even though they share status 401.
TEST_P(EnvelopeTest, ErrorNumbersAndDetails) {
    Player p = H().Login("device-a");
    Reply missing = H().Call("UpdatePlayerStatistics", json::object(), p.ticket);
    EXPECT_EQ(missing.body["errorCode"], 1000);
    EXPECT_EQ(missing.body["status"], "BadRequest");
    // An ASSERT, because the next line indexes this entry. The details are keyed by the name of
    // the offending field, each with a list.
    ASSERT_TRUE(missing.body["errorDetails"].contains("Statistics"));
    EXPECT_TRUE(missing.body["errorDetails"]["Statistics"].is_array());

    // Call leaves the ticket header out when its ticket argument is empty, which makes this the
    // no-ticket case.
    Reply noTicket = H().Call("GetTitleData", json::object());
    EXPECT_EQ(noTicket.body["errorCode"], 1074);
    Reply badTicket = H().Call("GetTitleData", json::object(), "nope");
    EXPECT_EQ(badTicket.body["errorCode"], 1100);
    EXPECT_EQ(badTicket.body["status"], "Unauthorized");
}

// Goes through Raw because Call sends session tickets as x-authorization.
TEST_P(EnvelopeTest, OlderSessionHeaderIsAccepted) {
    Player p = H().Login("device-a");
    ApiRequest request;
    request.path = "/Client/GetTitleData";
    // The charset parameter also checks that a content type is accepted with parameters after the
    // media type.
    request.headers["content-type"] = "application/json; charset=utf-8";
    request.headers["x-authentication"] = p.ticket;
    request.body = "{}";
    EXPECT_EQ(H().Raw(request).status, 200);
}

// The clock moves only through Advance, so the edge can be tested to the millisecond: the ticket
// works at 86399999 ms and is refused at 86400000 ms. The successful call just before the limit
// does not prolong it.
TEST_P(EnvelopeTest, TicketExpiresAfterADay) {
    Player p = H().Login("device-a");
    H().Advance(24LL * 3600 * 1000 - 1);
    EXPECT_EQ(H().Call("GetTitleData", json::object(), p.ticket).status, 200);
    H().Advance(1);
    EXPECT_EQ(H().Call("GetTitleData", json::object(), p.ticket).Error(), "InvalidSessionTicket");
    // A new login gives a working ticket again.
    Player again = H().Login("device-a");
    // The same device leads back to the same account, even though Login sets CreateAccount.
    EXPECT_EQ(again.id, p.id);
    EXPECT_EQ(H().Call("GetTitleData", json::object(), again.ticket).status, 200);
}

struct EntityCase {
    const char* what;
    enum { Valid, Missing, Garbage, SessionTicket, Expired } token;
    const char* error;  // empty: success
};

// Unlike a session ticket, an expired entity token has an error of its own, so expired and unknown
// tokens need separate rows.
TEST_P(EnvelopeTest, EntityTokenChecks) {
    const EntityCase cases[] = {
        {"valid token", EntityCase::Valid, ""},
        {"no token", EntityCase::Missing, "EntityTokenMissing"},
        {"unknown token", EntityCase::Garbage, "EntityTokenInvalid"},
        {"a session ticket is not an entity token", EntityCase::SessionTicket, "EntityTokenInvalid"},
        {"expired token", EntityCase::Expired, "EntityTokenExpired"},
    };
    for (const EntityCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApiHarness h(GetParam());
        Player p = h.Login("device-a");
        // Valid and Expired share the real token and differ by the clock at the time of the call.
        // Missing becomes an empty string, for which Call sends no header.
        std::string token = c.token == EntityCase::Valid || c.token == EntityCase::Expired ? p.entityToken
                            : c.token == EntityCase::Garbage                               ? "forged-token"
                            : c.token == EntityCase::SessionTicket                         ? p.ticket
                                                                                           : "";
        // Exactly 86400000 ms after login the token has already expired: the limit itself is
        // outside its life.
        if (c.token == EntityCase::Expired) h.Advance(24LL * 3600 * 1000);
        // Call recognises this operation by name and puts the token into x-entitytoken instead of
        // x-authorization.
        Reply r = h.Call("Profile/SetProfileLanguage", {{"Language", "en"}}, token);
        // The first character of an empty string is its terminating zero, so this is false for the
        // success row.
        if (*c.error) {
            EXPECT_EQ(r.status, 401);
            EXPECT_EQ(r.Error(), c.error);
        } else {
            EXPECT_EQ(r.status, 200) << r.body.dump();
        }
    }
}

TEST_P(EnvelopeTest, LoginWithAnotherTitleIdIsRefused) {
    // CreateAccount is set so that a title check made too late would leave an account for device d
    // behind. OTHER cannot equal the harness's title, since generated titles begin with T.
    Reply r = H().Call("LoginWithAndroidDeviceID",
                       {{"TitleId", "OTHER"}, {"AndroidDeviceId", "d"}, {"CreateAccount", true}});
    EXPECT_EQ(r.Error(), "InvalidTitleId");
    EXPECT_EQ(r.body["errorCode"], 1004);
    // Nothing was created: the same device without CreateAccount is still unknown.
    Reply again = H().Call("LoginWithAndroidDeviceID", {{"TitleId", H().Title()}, {"AndroidDeviceId", "d"}});
    EXPECT_EQ(again.Error(), "AccountNotFound");
}

// Without a usable redis-server, SetUp skips the redis half of these runs.
INSTANTIATE_TEST_SUITE_P(Backends, EnvelopeTest, ::testing::ValuesIn(BackendKinds()));

}  // namespace
}  // namespace backend::test
