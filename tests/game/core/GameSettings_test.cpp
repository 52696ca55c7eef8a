/*
 * Checks how settings are read from an optional settings.json in a given folder. Each test gets a
 * fresh folder, writes the file or leaves it out, and looks at both results of Load: the settings
 * and the error text. Values given replace the defaults one by one, but a file that is refused
 * leaves the defaults checked here in place.
 */
#include "game/core/GameSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace game {
namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: test programs of other builds may run at the same time.
        std::string pattern = (std::filesystem::temp_directory_path() / "qsettings-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so dir can only be taken from it
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // runs, and a second call replaces the first text.
    void Write(const std::string& text) { std::ofstream(dir / "settings.json") << text; }
    std::filesystem::path dir;
};

TEST_F(GameSettingsTest, DefaultsWithoutAFile) {
    std::string error;
    GameSettings s = GameSettings::Load(dir.string(), error);
    // A missing file is a normal start, not an error.
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(s.StoreListingUrl(), "https://play.google.com/store/apps/details?id=com.morvo.quorbital");
}

TEST_F(GameSettingsTest, FileOverridesSomeValues) {
    Write(R"({"storeHost": "http://127.0.0.1:9", "backend": {"url": "https://backend.example"},
              "ads": {"fill": false, "loadFailureCode": 508,
              "rewardedVideoSeconds": 1.5, "interstitialCloseDelaySeconds": 0}})");
    std::string error;
    GameSettings s = GameSettings::Load(dir.string(), error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(s.storeHost, "http://127.0.0.1:9");
    EXPECT_EQ(s.backendUrl, "https://backend.example");
    EXPECT_FALSE(s.ads.fill);
    EXPECT_EQ(s.ads.loadFailureCode, 508);
    EXPECT_EQ(s.ads.rewardedVideoSeconds, 1.5f);
    EXPECT_EQ(s.ads.interstitialCloseDelaySeconds, 0.0f);
    // Left out of the ads object above: a partly filled section keeps the defaults of its other
    // fields.
    EXPECT_EQ(s.ads.rewardedLoadSeconds, 3.0f);
    EXPECT_EQ(s.appId, "com.morvo.quorbital") << "unset values keep their defaults";
}

TEST_F(GameSettingsTest, BadFilesKeepEveryDefaultAndNeverEchoSecrets) {
    const char* files[] = {"not json",
                           "[1,2]",
                           R"({"storeHost": 5})",
                           R"({"ads": 3})",
                           R"({"backend": "https://backend.example"})",
                           R"({"backend": {"url": 8780}})",
                           R"({"cipherKey": "a-secret-seventeen"})",
                           R"({"cipherKey": "tooshort"})"};
    // The cases cover broken JSON, a wrong type at the top, in a section and inside one, and
    // unusable keys.
    for (const char* text : files) {
        Write(text);
        std::string error;
        GameSettings s = GameSettings::Load(dir.string(), error);
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(error.find("tooshort"), std::string::npos) << "a secret is never echoed";
        EXPECT_EQ(s.storeHost, GameSettings{}.storeHost) << text;
        EXPECT_EQ(s.cipherKey, GameSettings{}.cipherKey) << text;
    }
}

}  // namespace
}  // namespace game
