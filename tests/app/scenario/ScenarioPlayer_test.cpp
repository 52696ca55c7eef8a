/*
 * Plays short scripts through the scenario player and checks, frame by frame, what pointer and
 * keys the game would see. A recording host stands in for the game: it turns cells into screen
 * points and notes calls and ad answers. Logging components in the world copy the raw input on
 * every update, so the length of a log is also the number of frames a script took.
 */
#include "app/scenario/ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorbital {
namespace {

// Resolves cell X Y to screen (100X, 100Y) and records what the pointer did each frame.
class RecordingHost : public ScenarioHost {
public:
    bool ResolveTarget(const Target& t, engine::Vector2& p, std::string& why) override {
        // Objects never resolve here, which gives the failure test its target. The player puts the
        // script's line in front of this reason.
        if (t.kind == Target::Kind::Object) {
            why = "no object " + t.path;
            return false;
        }
        p = {t.x * 100, t.y * 100};
        return true;
    }
    bool Call(const std::string& verb, std::string&) override {
        calls.push_back(verb);
        return true;
    }
    bool Ad(const std::string& word, std::string&) override {
        calls.push_back("ad " + word);
        return true;
    }
    std::vector<std::string> calls;
};

// Adds one entry for each update. The list must be set before the first frame runs, since Update
// uses the pointer without a check.
struct PointerLog : engine::ComponentOf<PointerLog> {
    std::vector<engine::PointerState>* frames = nullptr;
    void Update() override { frames->push_back(GetRuntime().GetInput().Raw()); }
};

class ScenarioPlayerTest : public ::testing::Test {
protected:
    std::vector<engine::PointerState> Play(const char* text) {
        std::string error;
        auto script = ParseScript(text, "t", error);
        EXPECT_TRUE(script) << error;
        // The log joins the world before the player starts, so the very first frame is recorded
        // too.
        runtime.GetWorld().Create("log")->AddComponent<PointerLog>()->frames = &frames;
        ScenarioPlayer player(runtime, *runtime.Headless(), host, *script);
        EXPECT_TRUE(player.PlayAll(error)) << error;
        return frames;
    }
    // Declared before the runtime and so destroyed after it: the log component in the world points
    // at this list.
    std::vector<engine::PointerState> frames;
    engine::Runtime runtime;
    RecordingHost host;
};

TEST_F(ScenarioPlayerTest, TapIsOneFramePressedThenRelease) {
    auto f = Play("tap cell 1 2\nwait 2\n");
    // The tap takes two frames, one pressed and one for the release, and the wait adds two more.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(f[0].down);
    EXPECT_EQ(f[0].position, (engine::Vector2{100, 200}));
    EXPECT_TRUE(f[1].up);
    EXPECT_FALSE(f[2].held || f[3].held);
}

TEST_F(ScenarioPlayerTest, DragPressesHoldsMovesReleasesAndSettles) {
    auto f = Play("drag cell 0 0 cell 1 0\n");
    const int hold = ScenarioPlayer::kDragHoldFrames, move = ScenarioPlayer::kDragMoveFrames;
    // One frame for the press, then the hold, the move, one for the release, and the settling
    // frames.
    ASSERT_EQ(f.size(), static_cast<std::size_t>(1 + hold + move + 1 + ScenarioPlayer::kDragSettleFrames));
    EXPECT_TRUE(f[0].down);
    for (int i = 1; i <= hold; ++i) EXPECT_EQ(f[i].position, (engine::Vector2{0, 0})) << i;
    // The move covers 100 pixels in equal steps. The first of its frames is already 10 along, not
    // still at 0, and the last one is exactly on the target.
    EXPECT_FLOAT_EQ(f[hold + 1].position.x, 10.0f) << "the move starts one step from the start";
    EXPECT_FLOAT_EQ(f[hold + move].position.x, 100.0f) << "and ends on the target, still held";
    EXPECT_TRUE(f[hold + move].held);
    EXPECT_TRUE(f[hold + move + 1].up);
}

TEST_F(ScenarioPlayerTest, CallsAndAdAnswersTakeNoFrame) {
    auto f = Play("call buy-block\nad skip\nwait 1\n");
    // The single frame comes from the wait. The call and the ad answer reach the host in script
    // order without using one.
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"buy-block", "ad skip"}));
}

// Each key press is seen by exactly one frame, the one the command takes.
TEST_F(ScenarioPlayerTest, AKeyIsPressedForOneFrame) {
    struct KeyLog : engine::ComponentOf<KeyLog> {
        std::vector<engine::KeySet>* frames = nullptr;
        void Update() override { frames->push_back(GetRuntime().GetInput().KeysDown()); }
    };
    std::vector<engine::KeySet> keys;
    runtime.GetWorld().Create("keys")->AddComponent<KeyLog>()->frames = &keys;
    Play("key space\nkey left\nwait 1\nkey escape\n");
    // Two keys, an empty frame for the wait and a third key make four entries. The 0 shows that
    // the left key did not stay down.
    EXPECT_EQ(keys, (std::vector<engine::KeySet>{engine::KeyBit(engine::Key::Space),
                                                 engine::KeyBit(engine::Key::Left), 0,
                                                 engine::KeyBit(engine::Key::Escape)}));
}

TEST_F(ScenarioPlayerTest, UnresolvableTargetStopsWithLine) {
    std::string error;
    auto script = ParseScript("wait 1\ntap object /nothing\n", "t", error);
    // The player is built here directly because the Play helper expects every script to succeed.
    ScenarioPlayer player(runtime, *runtime.Headless(), host, *script);
    EXPECT_FALSE(player.PlayAll(error));
    // The first line runs normally, and the second stops the script with its line number and the
    // host's reason.
    EXPECT_EQ(error, "line 2: no object /nothing");
}

}  // namespace
}  // namespace quorbital
