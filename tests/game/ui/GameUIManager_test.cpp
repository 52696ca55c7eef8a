// The board overlay: the monitor's total, the lock marks and the offered block's mark.

#include "game/ui/GameUIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/ui/DialogRig.h"
#include "game/ui/RewardVideoAvailability.h"

namespace game {
namespace {

using test::DialogRig;

// Wires the overlay in its constructor, so a test that needs something in place before InitUI
// cannot use this rig, except for the drop option.
struct OverlayRig {
    // drop: a lock key whose mark is taken out of the overlay before it is wired.
    explicit OverlayRig(const char* drop = nullptr) {
        // The sink is set before InitUI so that errors logged during the wiring are caught; lower
        // levels are ignored.
        previous = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        engine::SceneObject* templ = rig.runtime.GetResources().Template("ui/game_canvas");
        EXPECT_NE(templ, nullptr);
        canvas = rig.World().Instantiate(*templ);
        // Detaching the mark takes it out of the canvas's tree, so a search by path from the
        // canvas no longer finds it.
        if (drop) canvas->Find(std::string("InMap/MapLock/") + drop)->SetParent(nullptr, true);
        manager.InitUI(canvas);
    }
    // The sink holds this, so the previous one is put back before the members, errors among them,
    // are destroyed.
    ~OverlayRig() { engine::Log::SetSink(previous); }
    std::string Total() { return canvas->Find("Monitor/UserTotal")->GetComponent<engine::Text>()->text; }
    // One flag for each entry of MapLockDatas, in its iteration order; the tests rely on Lock_0 to
    // Lock_4 landing at indexes 0 to 4. A mark that is not found counts as not shown.
    std::vector<bool> LocksShown() {
        std::vector<bool> shown;
        for (const auto& [key, data] : GameZone::MapLockDatas) {
            engine::SceneObject* mark = canvas->Find("InMap/MapLock/" + key);
            shown.push_back(mark && mark->ActiveSelf());
        }
        return shown;
    }

    // Declared first, so that the run exists before the manager and the user data are fetched.
    DialogRig rig;
    GameUIManager& manager = GameUIManager::Instance();
    UserInfo& user = UserInfo::GetInstance();
    engine::SceneObject* canvas = nullptr;
    std::vector<std::string> errors;
    engine::Log::Sink previous;
};

TEST(GameUIManagerTest, MonitorShowsTheLifetimeTotal) {
    OverlayRig o;
    EXPECT_EQ(o.canvas->Name(), "GameCanvas");
    EXPECT_EQ(o.Total(), "$2K") << "the starting total";
    struct Case {
        float total;
        const char* text;
    };
    // Below a thousand the number stands as it is, fraction included; 1500 is shortened to 1.5K
    // and 2500000 to 2.5M.
    const Case cases[] = {{999, "$999"}, {1500, "$1.5K"}, {12.5f, "$12.5"}, {2500000, "$2.5M"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        o.manager.UpdateTotalMoney(c.total);
        EXPECT_EQ(o.Total(), c.text);
    }
    // Earning raises it, spending leaves it alone.
    o.user.UserCoinChange(500, true);
    // The table above changed only the label, last to $2.5M. The user's own total is still 2000,
    // so earning 500 shows 2000 + 500 = $2.5K.
    EXPECT_EQ(o.Total(), "$2.5K");
    // The assertion makes sure the coins were really spent; a refused purchase would leave the
    // label alone too and prove nothing.
    ASSERT_TRUE(o.user.CoinCost(1000));
    EXPECT_EQ(o.Total(), "$2.5K");
}

TEST(GameUIManagerTest, LockMarksHideWithTheirUnlock) {
    OverlayRig o;
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(o.errors.empty()) << o.errors.front();
    EXPECT_EQ(o.LocksShown(), (std::vector<bool>{true, true, true, true, true}));
    // Unlocking through the user data is enough: the mark follows without a call to the manager.
    o.user.MapUnlock("Lock_2");
    EXPECT_EQ(o.LocksShown(), (std::vector<bool>{true, true, false, true, true}));
    // Lock_2 is already open and Lock_9 has no mark, so neither may disturb the others.
    o.manager.MapUnlock({"Lock_2", "Lock_9"});
    EXPECT_EQ(o.LocksShown(), (std::vector<bool>{true, true, false, true, true}))
        << "an unknown key changes nothing";
    o.user.MapUnlock("Lock_0");
    EXPECT_EQ(o.LocksShown(), (std::vector<bool>{false, true, false, true, true}));
}

TEST(GameUIManagerTest, StoredUnlocksAreHiddenBeforeTheFirstFrame) {
    // DialogRig is used directly because the unlocks have to be made before InitUI runs.
    DialogRig rig;  // the store of a player with two areas open
    UserInfo::GetInstance().MapUnlock("Lock_1");
    UserInfo::GetInstance().MapUnlock("Lock_4");
    engine::SceneObject* canvas =
        rig.World().Instantiate(*rig.runtime.GetResources().Template("ui/game_canvas"));
    GameUIManager::Instance().InitUI(canvas);
    // No frame has been stepped: the marks must already be right when InitUI returns.
    EXPECT_FALSE(canvas->Find("InMap/MapLock/Lock_1")->ActiveSelf());
    EXPECT_FALSE(canvas->Find("InMap/MapLock/Lock_4")->ActiveSelf());
    EXPECT_TRUE(canvas->Find("InMap/MapLock/Lock_3")->ActiveSelf());
}

TEST(GameUIManagerTest, AMissingMarkIsLoggedAndTheRestStillWorks) {
    OverlayRig o("Lock_3");
    // One missing mark gives exactly one error and leaves four of the five locks wired.
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0], "Map Lock Data Key Error :Lock_3");
    EXPECT_EQ(o.manager.mapLocksUI.size(), 4u);
    o.user.MapUnlock("Lock_4");
    EXPECT_FALSE(o.canvas->Find("InMap/MapLock/Lock_4")->ActiveSelf());
    EXPECT_EQ(o.Total(), "$2K");
}

TEST(GameUIManagerTest, VideoMarksOfTheVideoLocksAndTheOfferedBlockFollowAvailability) {
    OverlayRig o;
    const char* loading[] = {"InMap/MapLock/Lock_0/Loading", "InMap/MapLock/Lock_1/Loading",
                             "Monitor/AdMaxBlock/LoadingIcon"};
    const char* ad[] = {"InMap/MapLock/Lock_0/Ad", "InMap/MapLock/Lock_1/Ad", "Monitor/AdMaxBlock/AdIcon"};
    // Going back to false checks that the icons switch in both directions.
    for (bool ready : {false, true, false}) {
        SCOPED_TRACE(ready);
        RewardVideoAvailability::GetInstance().SetReady(ready);
        // ActiveSelf reads the icon's own flag, so the check holds for AdMaxBlock's icons even
        // while the block itself is hidden.
        for (const char* p : loading) EXPECT_EQ(o.canvas->Find(p)->ActiveSelf(), !ready) << p;
        for (const char* p : ad) EXPECT_EQ(o.canvas->Find(p)->ActiveSelf(), ready) << p;
    }
}

TEST(GameUIManagerTest, TheOfferedBlocksMarkShowsOnlyWhileABlockWaits) {
    OverlayRig o;
    engine::SceneObject* mark = o.canvas->Find("Monitor/AdMaxBlock");
    EXPECT_FALSE(mark->ActiveSelf());
    // Covers a repeated true, hiding, and showing again after a hide.
    for (bool visible : {true, true, false, true}) {
        o.manager.SetAdMaxBlock(visible);
        EXPECT_EQ(mark->ActiveSelf(), visible);
    }
}

}  // namespace
}  // namespace game
