// The economy simulator plays the real game: a few game minutes of the default strategy report
// their curves and find no soft-lock, and a state where the player can do nothing is found and
// reported with a script that brings the game back to it.
#include "app/sim/Simulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

std::string WriteStart(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(Simulation, DefaultStrategyReportsItsCurvesAndNoSoftLock) {
    SimulationOptions options;
    options.minutes = 3;
    options.sampleSeconds = 60;
    SimulationReport report;
    std::string error;
    ASSERT_TRUE(RunSimulation(options, report, error)) << error;

    EXPECT_TRUE(report.softLocks.empty()) << report.softLocks.front().reason;
    EXPECT_GE(report.seconds, 180.0);
    // A new player merges up to an 8 within seconds: 1 and 2 at once, 4 and 8 from the first buys.
    ASSERT_TRUE(report.firstHeld.count(8));
    EXPECT_LT(report.firstHeld.at(8), 30.0);
    EXPECT_LT(report.firstHeld.at(1), 0.1);
    // Samples at the start, each minute and the end; the machine earns and the free levels are taken.
    ASSERT_GE(report.samples.size(), 4u);
    EXPECT_EQ(report.samples.front().totalEarned, 2000.0);
    EXPECT_GT(report.samples.back().totalEarned, 4000.0);
    EXPECT_GT(report.samples.back().coinsPerMinute, 500.0);
    EXPECT_GE(report.samples.back().incomeLevel, 1);
    EXPECT_GE(report.samples.back().speedLevel, 1);
    EXPECT_GT(report.actions, 20);
    EXPECT_NE(report.moves.find("call buy-block"), std::string::npos);

    const std::string csv = ReportCsv(report);
    EXPECT_EQ(
        csv.substr(0, csv.find('\n')),
        "seconds,coins,total_earned,earned_per_minute,income_level,speed_level,offline_level,blocks_bought,"
        "highest_block,rows,areas_open,videos_watched,earning_blocks");
    EXPECT_NE(ReportText(report).find("Soft-locks: none found."), std::string::npos);
    nlohmann::json json = nlohmann::json::parse(ReportJson(report));
    EXPECT_EQ(json["softLocks"].size(), 0u);
    EXPECT_LT(json["firstHeld"]["1"].get<double>(), 0.1);
}

// A 64 fits nowhere on the starting board (its far cell falls on a locked area): with nothing on
// the board, too few coins for a block and no video, nothing can change any more.
constexpr const char* kStranded =
    "pref text notmapblockskey [64,-1,-1]\n"
    "pref int cmncoinbuyblockcount 60\n"
    "pref int blockmoneymorefree 0\n"
    "pref int autoclickspeedfree 0\n";

TEST(Simulation, FindsTheStatesWhereNothingCanChange) {
    struct Case {
        const char* what;
        std::string start;
        bool videos;
        bool locked;
    };
    const Case cases[] = {
        {"stranded 64, no coins, no videos", std::string(kStranded) + "pref float coin 300\n", false, true},
        {"the same with videos: a block for a video", std::string(kStranded) + "pref float coin 300\n", true,
         false},
        {"coins for the cheapest area: the 64 fits once it is open",
         std::string(kStranded) + "pref float coin 6000\n", false, false},
        {"a block that fits: it is placed and earns",
         "pref text notmapblockskey [8,-1,-1]\npref float coin 300\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulationOptions options;
        options.minutes = 0.5;
        options.videos = c.videos;
        options.startScript = WriteStart("quorbital-sim-start.txt", c.start);
        SimulationReport report;
        std::string error;
        ASSERT_TRUE(RunSimulation(options, report, error)) << error;
        ASSERT_EQ(report.softLocks.size(), c.locked ? 1u : 0u);
        // Videos are counted as the game counts them: watched to their reward.
        if (c.videos) {
            EXPECT_GE(report.videosWatched, 1);
        }
        if (!c.locked) continue;
        const SoftLock& lock = report.softLocks.front();
        EXPECT_NE(lock.reason.find("nothing earns, the next block costs"), std::string::npos) << lock.reason;
        EXPECT_NE(lock.script.find("pref text notmapblockskey [64,-1,-1]"), std::string::npos);
        nlohmann::json dump = nlohmann::json::parse(lock.dump);
        EXPECT_EQ(dump["board"]["slots"], nlohmann::json::parse("[64,-1,-1]"));
        EXPECT_EQ(dump["board"]["blocks"].size(), 0u);
        EXPECT_NE(ReportText(report).find("Soft-lock 1 at 0:00:00: nothing earns"), std::string::npos);
    }
}

// The script a soft-lock comes with brings the game to the same state when replayed.
class SoftLockScriptTest : public GamePlayTest {};

TEST_F(SoftLockScriptTest, ReplaysToTheReportedState) {
    SimulationOptions options;
    options.minutes = 1;
    // Two blocks on the starting board and a 32 in a slot: the greedy merge takes the 32 off the
    // board into a 64 that fits nowhere.
    options.startScript = WriteStart("quorbital-sim-greedy.txt",
                                     "pref text mapblockskey [32]\npref text mapblocksposx [0]\n"
                                     "pref text mapblocksposy [0]\npref text notmapblockskey [32,-1,-1]\n"
                                     "pref int cmncoinbuyblockcount 60\npref float coin 100\n"
                                     "pref int blockmoneymorefree 0\npref int autoclickspeedfree 0\n");
    SimulationReport report;
    std::string error;
    ASSERT_TRUE(RunSimulation(options, report, error)) << error;
    ASSERT_EQ(report.softLocks.size(), 1u);
    const SoftLock& lock = report.softLocks.front();
    EXPECT_NE(lock.script.find("press screen"), std::string::npos) << lock.script;

    Boot(lock.script);
    EXPECT_EQ(Slots(), (std::array<int, 3>{64, -1, -1}));
    EXPECT_TRUE(Model().BoardBlocks().empty());
    EXPECT_TRUE(Model().EarningBlocks().empty());
}

}  // namespace
}  // namespace quorbital
