// A rewarded video asked for from the display, answered by the simulated network as a script says.
#include <gtest/gtest.h>

#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

TEST_F(GamePlayTest, FreeBlockButtonGivesABlockOnlyForAWatchedVideo) {
    struct Case {
        const char* answer;
        int slot0;
    };
    const Case cases[] = {
        {"ad reward", 1},  // watched to the end: a block of value 1
        {"ad skip", -1},   // closed early: nothing
        {"ad none", -1},   // no video at all: the button stays off
    };
    for (const Case& c : cases) {
        Boot();
        Play(std::string(c.answer) + "\nwait 240\ntap ui Main/Middle/ToolBtns/AdBlockBtn\nwait 30\n");
        EXPECT_EQ(Slots()[0], c.slot0) << c.answer;
        EXPECT_TRUE(game::GameZone::CanAction()) << c.answer << ": the video's overlay is gone";
        session.reset();
    }
}

}  // namespace
}  // namespace quorbital
