// The coin buy button pressed through the UI does exactly what the scenario runner's "call buy-block"
// does: the same state, purchase by purchase, from the same saved state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class BuyBlockButtonTest : public GamePlayTest {
protected:
    // The state after each of `times` purchases, without the frame count and the time played (a tap
    // takes two frames).
    std::vector<nlohmann::json> Run(const std::string& prefs, const std::string& command, int times) {
        Boot(prefs);
        std::vector<nlohmann::json> states;
        for (int i = 0; i < times; ++i) {
            Play(command + "\nwait 3\n");
            nlohmann::json state = nlohmann::json::parse(DumpState(Runtime()));
            state.erase("frame");
            state["statistics"].erase("timePlayed");  // counts frames too
            states.push_back(std::move(state));
        }
        host.reset();
        session.reset();
        return states;
    }
};

TEST_F(BuyBlockButtonTest, UiTapMatchesTheCall) {
    struct Case {
        const char* what;
        const char* prefs;
        int times;
        float coinsLeft;  // after the last purchase
    };
    const Case cases[] = {
        {"fresh player: free, 5, 100, then the slots are full", "", 4, 1895},
        {"exactly the price, then nothing left", "pref float coin 100\npref int cmncoinbuyblockcount 2\n", 2,
         0},
        {"one coin short", "pref float coin 99\npref int cmncoinbuyblockcount 2\n", 1, 99},
        {"every slot taken", "pref text notmapblockskey [1,2,4]\n", 1, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<nlohmann::json> byCall = Run(c.prefs, "call buy-block", c.times);
        std::vector<nlohmann::json> byTap =
            Run(c.prefs, "tap ui Main/Middle/ToolBtns/MoneyBlockBtn", c.times);
        ASSERT_EQ(byCall.size(), byTap.size());
        for (std::size_t i = 0; i < byCall.size(); ++i)
            EXPECT_EQ(byTap[i], byCall[i]) << "after purchase " << i + 1;
        EXPECT_EQ(byTap.back()["prefs"].value("coin", 2000.0f), c.coinsLeft);
    }
}

}  // namespace
}  // namespace quorbital
