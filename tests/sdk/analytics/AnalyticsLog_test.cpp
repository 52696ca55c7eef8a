// The analytics stand-ins' log: one line per event, its exact text, and the lines kept in memory.
#include "sdk/analytics/AnalyticsLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "tests/support/TempFolder.h"

namespace sdk {
namespace {

// Write runs the callback before it returns, so text the JsonWriter refuses is thrown out of this
// call, and the references captured here need to live no longer than it.
void Event(AnalyticsLog& log, const std::string& name, const std::string& content = "c") {
    log.Write(name, [&](JsonWriter& p) { p.Field("content", content); });
}

TEST(AnalyticsLogTest, ALineHoldsTheNameTheParametersInOrderAndBothTimes) {
    engine::Runtime runtime;
    // The manual clock stands still at the value set, so both lines below carry the same wallTime
    // and can be compared as whole texts.
    engine::InstallManualWallClock(runtime).SetUtcMilliseconds(1766630000123);
    AnalyticsLog log;
    log.Write("progression", [](JsonWriter& p) {
        p.Field("status", "start");
        p.Field("progression", "level \"1\"");
        p.Field("score", 7);
    });
    log.Write("fb_mobile_activate_app", [](JsonWriter&) {});
    ASSERT_EQ(log.Recent().size(), 2u);
    // The raw text is compared, not a parsed object: nlohmann::json sorts its keys by default, so
    // parsing would hide a wrong order of the parameters.
    EXPECT_EQ(
        log.Recent()[0],
        R"({"name":"progression","parameters":{"status":"start","progression":"level \"1\"","score":7},)"
        R"("gameTime":0.0,"wallTime":1766630000123})");
    EXPECT_EQ(log.Recent()[1],
              R"({"name":"fb_mobile_activate_app","parameters":{},"gameTime":0.0,"wallTime":1766630000123})");
    // The game time is the runtime's, at the write.
    runtime.StepFrames(30);
    log.Write("later", [](JsonWriter&) {});
    // Thirty steps make half a second, so one frame is a sixtieth of a second. The tolerance
    // covers rounding where the frames are added up.
    EXPECT_NEAR(nlohmann::json::parse(log.Recent()[2])["gameTime"].get<double>(), 0.5, 1e-6);
}

TEST(AnalyticsLogTest, TextThatIsNotUtf8WritesNothingAndLeavesNothingForTheNextLine) {
    engine::Runtime runtime;
    AnalyticsLog log;
    Event(log, "first");
    // Here the content is bad and in the next call the name is, so both places where a caller's
    // text enters a line are tried.
    EXPECT_THROW(Event(log, "broken", "bad\xff"), nlohmann::json::exception);
    EXPECT_THROW(Event(log, "\xc0\xaf"), nlohmann::json::exception);
    Event(log, "last");
    EXPECT_EQ(log.LinesWritten(), 2);
    ASSERT_EQ(log.Recent().size(), 2u);
    // The parse is a check too: a piece left over from a failed line would stand in front of this
    // one and make it invalid JSON.
    EXPECT_EQ(nlohmann::json::parse(log.Recent()[1])["name"], "last");
    EXPECT_EQ(log.Recent()[1].find("broken"), std::string::npos);
}

TEST(AnalyticsLogTest, MemoryKeepsTheMostRecentLinesOldestFirst) {
    engine::Runtime runtime;
    AnalyticsLog log;
    // Reads the log afresh at each call, so the same lambda serves before and after the ring has
    // filled.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const std::string& l : log.Recent()) out.push_back(nlohmann::json::parse(l)["name"]);
        return out;
    };
    Event(log, "e0");
    Event(log, "e1");
    EXPECT_EQ(names(), (std::vector<std::string>{"e0", "e1"}));
    // A line longer than a kept line's room is kept whole.
    const std::string longContent(3 * AnalyticsLog::kLineRoom, 'x');
    Event(log, "long", longContent);
    EXPECT_EQ(nlohmann::json::parse(log.Recent().back())["parameters"]["content"], longContent);
    // Three events came before and this loop adds 1002, which makes 1005. With room for 1000, the
    // five oldest go (e0, e1, long, e3 and e4), so e5 is at the front.
    for (int i = 3; i < 1005; ++i) Event(log, "e" + std::to_string(i));
    std::vector<std::string> kept = names();
    ASSERT_EQ(kept.size(), AnalyticsLog::kRecentLines);
    EXPECT_EQ(kept.front(), "e5");
    EXPECT_EQ(kept[1], "e6");
    EXPECT_EQ(kept.back(), "e1004");
    // The count covers the lines already pushed out of memory as well.
    EXPECT_EQ(log.LinesWritten(), 1005);
    // The ring goes on round: two more push out two more.
    Event(log, "e1005");
    Event(log, "e1006");
    kept = names();
    EXPECT_EQ(kept.front(), "e7");
    EXPECT_EQ(kept.back(), "e1006");
}

TEST(AnalyticsLogTest, AFileGetsEveryLineAndMemoryNoneOnceItIsSet) {
    engine::Runtime runtime;
    engine::InstallManualWallClock(runtime).SetUtcMilliseconds(5);
    testsupport::TempFolder dir;
    AnalyticsLog log;
    Event(log, "before");
    // The test makes no analytics folder, so the log has to create it for the file to be found
    // below.
    log.SetFile(dir.Path() + "/analytics/log.jsonl");
    EXPECT_TRUE(log.Recent().empty()) << "what memory held is not the file's";
    Event(log, "one");
    Event(log, "two", std::string(1000, 'y'));
    // The log is still alive while the file is read, so each line must have reached the file by
    // the time its Write returned.
    std::ifstream in(dir.Path() + "/analytics/log.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), R"({"name":"one","parameters":{"content":"c"},"gameTime":0.0,"wallTime":5})"
                          "\n"
                          R"({"name":"two","parameters":{"content":")" +
                              std::string(1000, 'y') +
                              R"("},"gameTime":0.0,"wallTime":5})"
                              "\n");
    EXPECT_TRUE(log.Recent().empty());
    EXPECT_EQ(log.LinesLost(), 0);
}

}  // namespace
}  // namespace sdk
