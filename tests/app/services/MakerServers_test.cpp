// A whole run against the embedded backend server: a rewarded video watched, coins earned, a push
// token renewed, a message from the inbox, then the end. What the maker's servers and the analytics
// logs hold afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/Options.h"

namespace quorbital {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Strings = std::vector<std::string>;

std::vector<json> JsonLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

// The lines of a folder of day files, oldest day first (a run may cross midnight).
std::vector<json> DayFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<json> out;
    for (const fs::path& f : files)
        for (json& j : JsonLines(f)) out.push_back(std::move(j));
    return out;
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

class MakerServersRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qmaker-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(MakerServersRunTest, ARewardedVideoEarningsAndANewPushTokenReachTheServersInOrder) {
    fs::create_directories(dir / "inbox");
    std::ofstream(dir / "inbox" / "welcome.json") << R"({"title":"Welcome","body":"back"})";
    std::ofstream(dir / "inbox" / "broken.json") << "{";
    const fs::path script = dir / "run.txt";
    std::ofstream(script) << R"(# a returning player with one block at the inlet and the tutorial done
pref text noviceguidance [1,2,3,4,5,6,7,8]
pref text mapblockskey [1]
pref text mapblocksposx [0]
pref text mapblocksposy [0]
wait 240
ad reward
tap ui Main/Middle/ToolBtns/AdBlockBtn
wait 400
tap cell 0 0
wait 120
push token
wait 60
)";
    Options options;
    options.headless = true;
    options.dataDir = dir.string();
    options.scriptPath = script.string();
    options.nowMs = 1700000000000;
    ASSERT_EQ(RunHeadless(options), 0);

    // The event server: every event in the order the game raised it, each with the device fields.
    std::vector<json> events = DayFiles(dir / "backend" / "events");
    Strings types;
    for (const json& e : events) types.push_back(e["event_type"]);
    EXPECT_EQ(types, (Strings{"AppKochava", "ad_revenue", "ad_revenue_1", "ad_revenue_2", "StartVideoAd",
                              "SuccessVideoAd", "VideoClosed_Complete"}));
    for (const json& e : events) {
        SCOPED_TRACE(e["event_type"].get<std::string>());
        EXPECT_EQ(e.size(), 23u);
        EXPECT_EQ(e["device_id"], "5a1d0c3e-7b42-4f0e-9c61-0d5e2a9b7f13")
            << "the ad network's advertising id";
        EXPECT_EQ(e["android_id"], "none");
        EXPECT_EQ(e["platform"], "android");
        EXPECT_EQ(e["app_name"], "quorbital");
        EXPECT_EQ(e["app_version"], "1.0.0");
        EXPECT_EQ(e["store_id"], "com.morvo.quorbital");
        EXPECT_FALSE(e["device_type"].get<std::string>().empty());
        EXPECT_FALSE(e["os_version"].get<std::string>().empty());
        EXPECT_TRUE(e["network"] == "wifi" || e["network"] == "4g" || e["network"] == "none");
        EXPECT_EQ(e["conversion"], "organic");
        EXPECT_GT(e["user_create_ts"].get<std::int64_t>(), 0);
        EXPECT_EQ(e["user_create_ts"], e["last_login_ts"]) << "a first launch";
        EXPECT_EQ(e["ads_data"].is_string(), e["event_type"] == "ad_revenue");
    }
    EXPECT_EQ(json::parse(events[1]["ads_data"].get<std::string>())["adUnit"], "rewardedVideo");

    // The login server: once after the backend login, and again with the renewed token.
    std::vector<json> logins = DayFiles(dir / "backend" / "logins");
    ASSERT_EQ(logins.size(), 2u);
    const std::string deviceId = FirstLine(dir / "device_id");
    for (const json& l : logins) {
        EXPECT_EQ(l["record"]["deviceId"], deviceId);
        EXPECT_EQ(l["record"]["commonParam"]["deviceId"], deviceId);
        EXPECT_EQ(l["record"]["commonParam"]["appsflyer"], "organic");
        EXPECT_FALSE(l["record"]["name"].get<std::string>().empty()) << "the backend account id";
    }
    EXPECT_NE(logins[0]["record"]["commonParam"]["pushToken"],
              logins[1]["record"]["commonParam"]["pushToken"]);
    EXPECT_EQ(logins[1]["record"]["commonParam"]["pushToken"], FirstLine(dir / "push_token"))
        << "the kept token";

    // Facebook and Firebase: the fan-out's events only, not the event server's own.
    Strings facebook;
    for (const json& l : JsonLines(dir / "analytics" / "facebook.jsonl")) facebook.push_back(l["name"]);
    EXPECT_EQ(facebook, (Strings{"fb_mobile_activate_app", "AppKochava", "ad_revenue_1", "ad_revenue_2",
                                 "StartVideoAd", "SuccessVideoAd"}));
    std::vector<json> firebase = JsonLines(dir / "analytics" / "firebase.jsonl");
    ASSERT_EQ(firebase.size(), 5u);
    EXPECT_EQ(firebase[0]["parameters"], (json{{"AppKochava", "organic"}}));

    // The inbox: the message read once and gone, the damaged file set aside.
    EXPECT_FALSE(fs::exists(dir / "inbox" / "welcome.json"));
    EXPECT_TRUE(fs::exists(dir / "inbox" / "damaged" / "broken.json"));
}

}  // namespace
}  // namespace quorbital
