// The HUD's block buttons look usable exactly when a tap would give a block: after every kind of
// change to the waiting slots, the state dump's "hud" entry follows what the slots hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class BlockButtonsLookTest : public GamePlayTest {
protected:
    nlohmann::json Hud() { return nlohmann::json::parse(DumpState(Runtime()))["hud"]; }
};

TEST_F(BlockButtonsLookTest, FollowsEverySlotChange) {
    struct Case {
        const char* what;
        const char* slots;    // the waiting slots at the start
        const char* actions;  // after the rewarded video has loaded
        bool usable;          // both buttons, coins and video permitting
    };
    const Case cases[] = {
        {"every slot taken", "[1,2,4]", "wait 2", false},
        {"a block placed from a slot onto the board", "[1,2,4]", "drag slot 0 cell 0 0\nwait 20", true},
        {"two blocks merged in the slots", "[1,1,4]", "drag slot 0 slot 1\nwait 20", true},
        {"a lifted block put back into its slot", "[1,2,4]", "drag slot 0 screen 540 100\nwait 20", false},
        {"the last free slot filled by a purchase", "[1,2,-1]",
         "tap ui Main/Middle/ToolBtns/MoneyBlockBtn\nwait 20", false},
        {"the last free slot filled by a video block", "[1,2,-1]",
         "ad reward\ntap ui Main/Middle/ToolBtns/AdBlockBtn\nwait 30", false},
        {"a slot left free", "[1,-1,4]", "wait 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(std::string("pref text notmapblockskey ") + c.slots + "\nwait 240\n");
        Play(std::string(c.actions) + "\n");
        const nlohmann::json hud = Hud();
        EXPECT_EQ(hud["moneyBlockBtn"], c.usable);
        EXPECT_EQ(hud["adBlockBtn"], c.usable);
        host.reset();
        session.reset();
    }
}

}  // namespace
}  // namespace quorbital
