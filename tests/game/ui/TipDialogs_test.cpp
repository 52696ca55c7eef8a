// The rating prompt and the network notice: stars, the store page only for five, and the action
// gate put back as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameZone.h"
#include "game/ui/DialogRig.h"
#include "game/ui/SoundManager.h"
#include "game/ui/TipHavingFunUICtrl.h"
#include "game/ui/TipNetworkErrorUICtrl.h"

namespace game {
namespace {

using test::DialogRig;

// The rig puts this into the game state as the store page, and the tests expect to see the same
// text among the opened addresses.
constexpr const char* kStore = "https://store.example/store/apps/details?id=com.example.game";

struct RatingRig {
    RatingRig() {
        GameZone::State().APP_STORE = kStore;
        prompt = rig.Load("ui/tip_having_fun");
        ctrl.InitUI(prompt);
    }
    // The index starts at zero, so the star at index 2 gives a rating of three.
    engine::SceneObject* Star(int i) { return prompt->Find("Stars/Defult_" + std::to_string(i)); }
    // One flag for each of the five lit faces, in index order, so a whole row can be compared at
    // once.
    std::vector<bool> Lit() {
        std::vector<bool> lit;
        for (int i = 0; i < 5; ++i)
            lit.push_back(prompt->Find("Stars/Light_" + std::to_string(i))->ActiveSelf());
        return lit;
    }
    bool Shown(const char* path) { return prompt->Find(path)->ActiveSelf(); }
    const std::vector<std::string>& Opened() { return rig.runtime.Headless()->OpenedUrls(); }

    DialogRig rig;
    TipHavingFunUICtrl& ctrl = TipHavingFunUICtrl::Instance();
    engine::SceneObject* prompt = nullptr;
};

TEST(TipHavingFunTest, StarsLightUpToTheOneChosen) {
    struct Case {
        const char* what;
        std::vector<int> taps;
        std::vector<bool> lit;
        int stars;
    };
    // Taps are indices and stars are counts. In the last row the taps 0, 4 and 1 give one, five
    // and then two stars, so a lower choice must also put out the stars above it.
    const Case cases[] = {
        {"three stars, then one", {2, 0}, {true, false, false, false, false}, 1},
        {"five stars", {4}, {true, true, true, true, true}, 5},
        {"one, five, then two", {0, 4, 1}, {true, true, false, false, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RatingRig r;
        r.ctrl.Show();
        for (int i : c.taps) r.rig.Tap(r.Star(i));
        EXPECT_EQ(r.Lit(), c.lit);
        EXPECT_EQ(r.ctrl.userStars, c.stars);
        EXPECT_TRUE(r.Shown("OKBtn"));
        EXPECT_FALSE(r.Shown("DisableOKBtn"));
        // Each star tap clicks once, and showing the prompt adds nothing.
        EXPECT_EQ(r.rig.ClicksPlayed(SoundManager::Sound_UIBtnClick), static_cast<int>(c.taps.size()));
    }
}

TEST(TipHavingFunTest, OnlyFiveStarsOpenTheStorePage) {
    for (int stars = 1; stars <= 5; ++stars) {
        SCOPED_TRACE(stars);
        // Both starting values are needed: with one alone, a prompt that always left the gate
        // open, or always closed, would pass.
        for (bool gateBefore : {true, false}) {
            RatingRig r;
            GameZone::SetCanAction(gateBefore);
            r.ctrl.Show();
            EXPECT_FALSE(GameZone::CanAction());
            r.rig.Tap(r.Star(stars - 1));
            // A star has to be tapped first, because until then the inactive face stands in the
            // place of this button.
            r.rig.Tap(r.prompt->FindChild("OKBtn"));
            // One to four stars must open nothing, and five must open the page exactly once.
            EXPECT_EQ(r.Opened(), stars == 5 ? std::vector<std::string>{kStore} : std::vector<std::string>{});
            EXPECT_FALSE(r.prompt->ActiveSelf());
            EXPECT_EQ(GameZone::CanAction(), gateBefore) << "the gate is put back as it was";
        }
    }
}

TEST(TipHavingFunTest, OkCannotBePressedBeforeAStarIsChosen) {
    RatingRig r;
    r.ctrl.Show();
    EXPECT_FALSE(r.Shown("OKBtn"));
    EXPECT_TRUE(r.Shown("DisableOKBtn"));
    r.rig.Tap(r.prompt->FindChild("DisableOKBtn"));
    EXPECT_TRUE(r.prompt->ActiveSelf()) << "the inactive face takes the press and does nothing";
    EXPECT_TRUE(r.Opened().empty());
}

// Showing again resets the choice but not the pictures. After three stars and OK, the three stay
// lit while userStars is back to -1, meaning none chosen, so OK stays unavailable until a star is
// tapped again.
TEST(TipHavingFunTest, ShowingAgainAsksAfreshButKeepsTheLitStars) {
    RatingRig r;
    r.ctrl.Show();
    r.rig.Tap(r.Star(2));
    r.rig.Tap(r.prompt->FindChild("OKBtn"));
    r.ctrl.Show();
    EXPECT_EQ(r.ctrl.userStars, -1);
    EXPECT_FALSE(r.Shown("OKBtn"));
    EXPECT_TRUE(r.Shown("DisableOKBtn"));
    EXPECT_EQ(r.Lit(), (std::vector<bool>{true, true, true, false, false}));
}

// The notice has to remember the gate when it opens and restore it on OK, unlike the settings
// dialog, which opens the gate whatever it was.
TEST(TipNetworkErrorTest, OkPutsTheGateBackAsItWas) {
    for (bool gateBefore : {true, false}) {
        SCOPED_TRACE(gateBefore);
        DialogRig rig;
        engine::SceneObject* notice = rig.Load("ui/tip_net_error");
        TipNetworkErrorUICtrl& ctrl = TipNetworkErrorUICtrl::Instance();
        ctrl.InitUI(notice);
        EXPECT_FALSE(notice->ActiveSelf());
        // Set after InitUI and just before Show, so the value to be restored is the one the test
        // chose.
        GameZone::SetCanAction(gateBefore);
        ctrl.Show();
        EXPECT_TRUE(notice->ActiveSelf());
        EXPECT_FALSE(GameZone::CanAction());
        rig.Tap(notice->FindChild("OKBtn"));
        EXPECT_FALSE(notice->ActiveSelf());
        EXPECT_EQ(GameZone::CanAction(), gateBefore);
        // The rig is new in each pass, so the total is the single press on OK.
        EXPECT_EQ(rig.ClicksPlayed(SoundManager::Sound_UIBtnClick), 1);
    }
}

}  // namespace
}  // namespace game
