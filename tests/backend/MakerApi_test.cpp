// The maker's login and event paths: what is kept, in which file, and what is refused.
#include "backend/MakerApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/backend/BackendTestSupport.h"

namespace backend {
namespace {

using ojson = nlohmann::ordered_json;
using test::TempDir;

// 6,400 seconds separate the two instants, which brings 22:13:20 exactly to midnight, so kDay2 is
// the first millisecond of the next UTC day. A day boundary that is off by one, or taken in a
// local time zone, would show up as a wrong file name.
constexpr int64_t kDay1 = 1700000000000LL;  // 2023-11-14T22:13:20Z
constexpr int64_t kDay2 = 1700006400000LL;  // 2023-11-15T00:00:00Z

// A file that is missing gives an empty vector, so a record that was not written shows up as a
// wrong line count and not as an exception.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The existence check comes first because the directory iterator throws on a missing path.
// Directories themselves add nothing to the count, so a folder created without a file in it still
// counts as 0.
size_t FilesUnder(const std::string& dir) {
    if (!std::filesystem::exists(dir)) return 0;
    size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) n += entry.is_regular_file();
    return n;
}

// An empty type leaves the content-type header out altogether, which is how the "no content type"
// case differs from one with an unwanted type.
ApiRequest Post(const std::string& path, const std::string& body,
                const std::string& type = "application/json") {
    ApiRequest r;
    r.path = path;
    r.body = body;
    if (!type.empty()) r.headers["content-type"] = type;
    return r;
}

// The pieces join into one line without spaces or line breaks, because the tests compare it byte
// for byte with a line of the kept file. Other cases are cut from it: the text StartVideoAd is
// replaced in one, and in another a member is inserted at offset 1, just behind the opening brace.
const char* kEvent =
    R"({"uid":"","uname":"","email":"","fb_id":"","device_id":"ad-1","android_id":"none","device_type":"pc",)"
    R"("platform":"android","os_version":"Linux","app_version":"1.0","app_name":"quorbital","game_id":"",)"
    R"("store_id":"com.morvo.quorbital","country":"DE","language":"German","user_create_ts":5,)"
    R"("last_login_ts":6,"ip":"","network":"wifi","event_type":"StartVideoAd","timestamp":7,)"
    R"("conversion":"","ads_data":null})";

// Builds the clear text of a login. The ordered JSON type keeps members in the order they are
// assigned, so the dump can be compared as text later. The device id goes in at both levels, so an
// empty one blanks both. A null name becomes JSON null, and the check is needed because a string
// cannot be built from a null pointer.
std::string LoginRecord(const std::string& deviceId, const char* name) {
    ojson common;
    common["uid"] = 0;
    common["appId"] = "quorbital";
    common["appVersion"] = "1.0";
    common["platform"] = "android";
    common["country"] = "DE";
    common["language"] = "German";
    common["requestId"] = "";
    common["deviceId"] = deviceId;
    common["accessType"] = "wifi";
    common["phone"] = "pc";
    common["system"] = "Linux";
    common["accessToken"] = nullptr;
    common["appsflyer"] = "organic";
    common["pushToken"] = "tok";
    ojson r;
    r["commonParam"] = common;
    r["deviceId"] = deviceId;
    r["googleToken"] = nullptr;
    r["facebookToken"] = nullptr;
    r["name"] = name ? ojson(name) : ojson(nullptr);
    return r.dump();
}

class MakerApiTest : public ::testing::Test {
protected:
    // Builds the API on first use and returns the same one afterwards. The clock lambda reads the
    // fixture's field at each call, so a test can change now after the API exists and move it to
    // another day.
    MakerApi& Api() {
        if (!api)
            api = std::make_unique<MakerApi>(MakerApiOptions{dir.Path(), cipher, [this] { return now; }});
        return *api;
    }
    std::string Day(const char* kind, const char* day) {
        return dir.Path() + "/" + kind + "/" + day + ".jsonl";
    }

    // Members are destroyed in reverse order, so api, declared last, goes first, while the
    // directory it writes to and the clock value its lambda reads still exist. Keep it last.
    TempDir dir;
    LoginCipher cipher;
    int64_t now = kDay1;
    std::unique_ptr<MakerApi> api;
};

TEST_F(MakerApiTest, EventsAreKeptAsSentInAFilePerUtcDay) {
    std::string second = std::string(kEvent);
    // 12 is the length of StartVideoAd. The new name is longer, which replace handles by shifting
    // the rest of the record.
    second.replace(second.find("StartVideoAd"), 12, "SuccessVideoAd");
    EXPECT_EQ(Api().Handle(Post(MakerApi::kEventPath, kEvent)).status, 200);
    // The content type must be accepted whatever its letter case and with a charset parameter
    // behind it.
    EXPECT_EQ(Api().Handle(Post(MakerApi::kEventPath, second, "Application/JSON; charset=utf-8")).status,
              200);
    now = kDay2;
    EXPECT_EQ(Api().Handle(Post(MakerApi::kEventPath, kEvent)).status, 200);

    // The comparison is on text, not on parsed JSON, so a server that parsed and rewrote the
    // record with sorted keys would fail here.
    EXPECT_EQ(Lines(Day("events", "2023-11-14")), (std::vector<std::string>{kEvent, second}))
        << "key order and values as the game sent them";
    EXPECT_EQ(Lines(Day("events", "2023-11-15")), (std::vector<std::string>{kEvent}));
}

TEST_F(MakerApiTest, UnreadableRecordsAreRefusedAndNothingOfThemIsKept) {
    std::string deep(20, '[');
    // Each case states its expected status: 400 throughout, except 413 for the oversized body.
    // That body stays valid JSON with all its fields, and its padding value alone is 65536
    // characters, so size is the reason it is turned down.
    struct Case {
        const char* why;
        ApiRequest request;
        int status;
    } cases[] = {
        {"not JSON", Post(MakerApi::kEventPath, "{\"event_type\":"), 400},
        {"not an object", Post(MakerApi::kEventPath, "[1]"), 400},
        {"no event", Post(MakerApi::kEventPath, R"({"timestamp":1,"device_id":"d"})"), 400},
        {"empty event", Post(MakerApi::kEventPath, R"({"event_type":"","timestamp":1,"device_id":"d"})"),
         400},
        {"event not text", Post(MakerApi::kEventPath, R"({"event_type":3,"timestamp":1,"device_id":"d"})"),
         400},
        {"time not a whole number",
         Post(MakerApi::kEventPath, R"({"event_type":"e","timestamp":"1","device_id":"d"})"), 400},
        {"no device", Post(MakerApi::kEventPath, R"({"event_type":"e","timestamp":1})"), 400},
        {"nested too deep", Post(MakerApi::kEventPath, R"({"event_type":"e","x":)" + deep), 400},
        {"wrong content type", Post(MakerApi::kEventPath, kEvent, "text/plain"), 400},
        {"no content type", Post(MakerApi::kEventPath, kEvent, ""), 400},
        {"larger than 64 KiB",
         Post(MakerApi::kEventPath,
              std::string(kEvent).insert(1, "\"pad\":\"" + std::string(65536, 'x') + "\",")),
         413},
        {"login not Base64", Post(MakerApi::kLoginPath, LoginRecord("dev", "P1")), 400},
        {"login Base64 of nothing", Post(MakerApi::kLoginPath, ""), 400},
        {"login with a broken quad", Post(MakerApi::kLoginPath, *cipher.Encrypt("{}") + "A==="), 400},
        {"login under another key",
         Post(MakerApi::kLoginPath,
              *LoginCipher{"AAAAAAAAAAAAAAAA", cipher.iv}.Encrypt(LoginRecord("d", "P"))),
         400},
        {"login deciphers to no record", Post(MakerApi::kLoginPath, *cipher.Encrypt(R"({"deviceId":"d"})")),
         400},
        {"login without its device", Post(MakerApi::kLoginPath, *cipher.Encrypt(LoginRecord("", "P1"))), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ApiResponse response = Api().Handle(c.request);
        EXPECT_EQ(response.status, c.status);
        // Refusals on the login path are read here as plain JSON too, without deciphering, unlike
        // the answer to a good login. Their code repeats the HTTP status, whereas a successful
        // login carries code 0.
        EXPECT_EQ(nlohmann::json::parse(response.body)["code"], c.status) << "a plain JSON answer";
    }
    // All cases share one directory, so a single count at the end covers them together. A file
    // left by any case would make it non-zero.
    EXPECT_EQ(FilesUnder(dir.Path()), 0u);
}

TEST_F(MakerApiTest, ALoginRecordIsDecipheredKeptAndAnsweredInTheSameCipher) {
    std::string sent = LoginRecord("device-a", "PLAYER1");
    ApiResponse first = Api().Handle(Post(MakerApi::kLoginPath, *cipher.Encrypt(sent)));
    ASSERT_EQ(first.status, 200);
    // The same device logs in again, this time with a null name, to show that the name plays no
    // part in finding the account number.
    ApiResponse again =
        Api().Handle(Post(MakerApi::kLoginPath, *cipher.Encrypt(LoginRecord("device-a", nullptr))));
    ASSERT_EQ(again.status, 200) << "an account id not known yet is null";

    std::optional<std::string> text = cipher.Decrypt(first.body);
    // Stops the test before the optional is dereferenced on the next line.
    ASSERT_TRUE(text) << "the answer is enciphered";
    ojson answer = ojson::parse(*text);
    EXPECT_EQ(answer["code"], 0);
    EXPECT_EQ(answer["message"], "OK");
    EXPECT_EQ(answer["data"]["appId"], "quorbital");
    EXPECT_EQ(answer["data"]["name"], "PLAYER1");
    // The record was sent with uid 0, so a positive number here must have been given by the
    // server.
    EXPECT_GT(answer["data"]["uid"].get<int>(), 0);
    EXPECT_EQ(ojson::parse(*cipher.Decrypt(again.body))["data"]["uid"], answer["data"]["uid"])
        << "one installation, one account number";

    std::vector<std::string> kept = Lines(Day("logins", "2023-11-14"));
    ASSERT_EQ(kept.size(), 2u);
    // The kept line wraps the deciphered text unchanged, next to the time of receipt in
    // milliseconds from the fixture's clock. Storing the record parsed and reordered would break
    // this.
    EXPECT_EQ(kept[0], R"({"received":1700000000000,"record":)" + sent + "}");
}

TEST_F(MakerApiTest, TheClientApiRouterHandsBothPathsOver) {
    // The harness brings its own data directory, so the files are counted there and not in the
    // fixture's.
    test::ApiHarness harness("sqlite");
    test::Reply event = harness.Raw(Post(MakerApi::kEventPath, kEvent));
    EXPECT_EQ(event.status, 200);
    EXPECT_EQ(event.body["message"], "OK");
    // Percent signs are outside the Base64 alphabet, so the request is refused before there is a
    // record to keep, and the logins count below stays 0.
    test::Reply login = harness.Raw(Post(MakerApi::kLoginPath, "%%%"));
    EXPECT_EQ(login.status, 400);
    EXPECT_EQ(FilesUnder(harness.DataDir() + "/events"), 1u);
    EXPECT_EQ(FilesUnder(harness.DataDir() + "/logins"), 0u);
}

TEST_F(MakerApiTest, TheCipherComesFromTheServerSettingsWhichNeverEchoThem) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the settings are loaded.
    std::ofstream(dir.Path() + "/settings.json")
        << R"({"cipherKey":"0123456789abcdef","cipherIv":"fedcba9876543210"})";
    TitleSettings settings = LoadTitleSettings(dir.Path());
    EXPECT_EQ(settings.loginCipher.key, "0123456789abcdef");
    EXPECT_EQ(settings.loginCipher.iv, "fedcba9876543210");
    EXPECT_EQ(LoadTitleSettings(dir.Path() + "/none").loginCipher.key, "Qm7rTz2Wv9LxNe4H") << "the default";

    // Opening the file again empties it first, so the valid pair from above is gone and the
    // 17-character key, one more than the cipher takes, is what gets loaded.
    std::ofstream(dir.Path() + "/settings.json") << R"({"cipherKey":"secret-of-17-char"})";
    try {
        LoadTitleSettings(dir.Path());
        ADD_FAILURE() << "a key of the wrong length is refused";
    } catch (const std::runtime_error& e) {
        // The message may say what is wrong but must not repeat the key. The test key begins with
        // "secret" so that a copy of it in the message can be found.
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace backend
