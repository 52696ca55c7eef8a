// The tutorial played as a player would: through the tutorial's buy button, the board's cells and
// waiting slots and the HUD's rank badge, on the shipped scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/board/BlockInfo.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/tutorial/NoviceGuidanceManager.h"
#include "game/ui/MainUICtrl.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using game::NoviceGuidance;
using game::NoviceGuidanceManager;

constexpr const char* kBuy = "NoviceGuide/MoneyBlockBtn";
constexpr const char* kBadge = "MainUI/RightTop/ChampionsBtn";
// A block of value 1 on the machine's inlet.
constexpr const char* kInletBlock =
    "pref text mapblockskey [1]\npref text mapblocksposx [0]\npref text mapblocksposy [0]\n";

class TutorialTest : public GamePlayTest {
protected:
    TutorialTest() { tutorialDone = false; }

    NoviceGuidanceManager& Guide() { return NoviceGuidanceManager::Instance(); }
    int OpenStep() { return static_cast<int>(Guide().CurrentStep()); }
    engine::SceneObject* Ui(const std::string& path) {
        return Runtime().GetWorld().Find("/UICanvas/" + path);
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* o = Ui(path);
        return o && o->ActiveInHierarchy();
    }
    // The instruction on screen, or "" while the box is hidden.
    std::string Tip() {
        if (!Shown("NoviceGuide/PageTip")) return "";
        return Ui("NoviceGuide/PageTip/Tip")->GetComponent<engine::Text>()->text;
    }
    std::string Saved() { return Runtime().Store().GetString("noviceguidance", "<none>"); }
    nlohmann::json DumpedTutorial() { return nlohmann::json::parse(DumpState(Runtime()))["tutorial"]; }

    // Both leaderboard lists come back from the backend: the HUD's rank badge shows and accepts presses.
    void RankDataArrives() {
        using Entry = game::ChampionsRankDataManager::Entry;
        const game::ChampionsRankDataManager::EntryList rows = {
            Entry{"Ann", "A1", 0, 900000}, Entry{"Bob", "B2", 1, 5000}, Entry{"Cyd", "C3", 2, 1000}};
        game::ChampionsRankDataManager& ranks = game::ChampionsRankDataManager::Instance();
        ranks.OnRankForwardData(rows, nullptr);
        ranks.OnRankRoundSelfData(rows, nullptr);
    }

    // Leaves and starts again on what was saved.
    void Restart(const std::string& script = "") {
        auto copy = std::make_unique<engine::MemoryPreferenceStore>();
        engine::PreferenceStore& saved = Runtime().Store();
        for (const std::string& key : saved.Keys()) {
            switch (saved.TypeOf(key)) {
                case engine::PrefType::Int:
                    copy->SetInt(key, saved.GetInt(key));
                    break;
                case engine::PrefType::Float:
                    copy->SetDouble(key, saved.GetDouble(key));
                    break;
                case engine::PrefType::String:
                    copy->SetString(key, saved.GetString(key));
                    break;
                case engine::PrefType::None:
                    break;
            }
        }
        host.reset();
        session.reset();
        store = std::move(copy);
        Boot(script);
    }

    // Screen pixels of the point the finger shows (its fingertip), of a UI object's centre and of a
    // world point.
    engine::Vector2 FingerPoint() {
        engine::SceneObject* finger = Ui("NoviceGuide/GuideFinger");
        engine::Vector3 p = finger->LocalPosition();
        return engine::UiSystem::LocalToScreen(*finger->Parent(),
                                               {p.x - NoviceGuidanceManager::GuideFingerOffest.x, p.y});
    }
    // Whether a screen point falls on a UI object's rectangle.
    bool InsideUi(const std::string& path, engine::Vector2 screenPoint) {
        engine::SceneObject* o = Ui(path);
        engine::Vector2 p = engine::UiSystem::ScreenToLocal(*o, screenPoint);
        engine::Rect r = o->GetComponent<engine::RectTransform>()->LocalRect();
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }
    engine::Vector2 UiPoint(const std::string& path) {
        return engine::UiSystem::LocalToScreen(*Ui(path), {0, 0});
    }
    engine::Vector2 WorldPoint(engine::Vector3 world) {
        engine::Vector3 s = Runtime().GetPhysics().MainCamera()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    engine::Vector2 InletPoint() { return WorldPoint(Model().GetMapZeroBlockPos()); }
    engine::Vector2 FirstWaitingPoint() { return WorldPoint(Model().GetNotInMapFirstTarget()->Position()); }
};

// Within a pixel.
::testing::AssertionResult Near(engine::Vector2 actual, engine::Vector2 expected) {
    if (std::fabs(actual.x - expected.x) <= 1.0f && std::fabs(actual.y - expected.y) <= 1.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of ("
                                         << expected.x << ", " << expected.y << ")";
}

TEST_F(TutorialTest, NewPlayerIsLedThroughEveryStepAndNeverAgain) {
    struct Stage {
        const char* action;  // what the player does to get here
        int step;
        const char* tip;
        bool tapping;  // the finger taps in place (else it slides)
    };
    const Stage stages[] = {
        {"", 1, "BUY A NEW BUTTON!", true},
        {"tap ui NoviceGuide/MoneyBlockBtn\nwait 5", 2, "", false},
        {"drag slot 0 cell 0 0\nwait 5", 3, "CLICK TO EARN FASTER!", true},
        // The tap's payout is a coin change.
        {"tap cell 0 0\nwait 100", 4, "BUY A NEW BUTTON!", true},
        {"tap ui NoviceGuide/MoneyBlockBtn\nwait 5", 5, "MERGE TO EARN MORE!", false},
        {"drag cell 0 0 slot 0\nwait 5", 6, "", false},
        {"drag slot 0 cell 0 0\nwait 5", 7, "CLICK TO EARN FASTER!", true},
        {"wait 180", 8, "", true},
    };
    Boot();
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.step);
        Play(s.action);
        EXPECT_EQ(OpenStep(), s.step);
        EXPECT_EQ(Tip(), s.tip);
        EXPECT_EQ(Guide().FingerTapping(), s.tapping);
        EXPECT_EQ(Guide().FingerSliding(), !s.tapping);
        EXPECT_TRUE(Shown("NoviceGuide/GuideFinger"));
        // Only the tutorial's own button buys; the main layer is away.
        EXPECT_FALSE(Shown("Main"));
        EXPECT_TRUE(Shown("MainUI/Top/MoneyShow"));
        // The last step dims the screen, and there the buy button is not offered.
        EXPECT_EQ(Shown("MainUI/Mask"), s.step == 8);
        EXPECT_EQ(Shown(kBuy), s.step != 8);
        EXPECT_EQ(DumpedTutorial(), (nlohmann::json{{"step", s.step}, {"inGuide", true}}));
    }
    EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7]");

    RankDataArrives();
    Play("tap ui MainUI/RightTop/ChampionsBtn\nwait 5");
    EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7,8,20]");
    // The leaderboard it asked for is open.
    EXPECT_TRUE(Shown("Pop/Champions"));
    EXPECT_TRUE(Shown("Main"));
    EXPECT_FALSE(Shown("NoviceGuide"));
    EXPECT_FALSE(Shown("MainUI/Mask"));
    EXPECT_FALSE(Guide().FingerTapping());
    EXPECT_EQ(DumpedTutorial(), (nlohmann::json{{"step", 20}, {"inGuide", true}}));
    // What the steps left behind: the merged block earning on the inlet, three blocks bought.
    EXPECT_EQ(Model().BoardBlocks().size(), 1u);
    EXPECT_EQ(Model().EarningBlocks().size(), 1u);
    EXPECT_EQ(User().CmnCoinBuyBlockCount(), 2);

    Restart("wait 5");
    EXPECT_FALSE(Shown("NoviceGuide"));
    EXPECT_FALSE(Shown("MainUI/Mask"));
    EXPECT_TRUE(Shown("Main"));
    EXPECT_EQ(DumpedTutorial(), (nlohmann::json{{"step", 20}, {"inGuide", false}}));
    EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7,8,20]");
}

TEST_F(TutorialTest, FirstBlockIsFreeEvenWithoutCoins) {
    Boot("pref float coin 0\nwait 2");
    ASSERT_EQ(OpenStep(), 1);
    EXPECT_EQ(Ui("NoviceGuide/MoneyBlockBtn/Title")->GetComponent<engine::Text>()->text, "FREE");
    EXPECT_TRUE(Guide().MoneyBlockBtn().Enable());
    Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 2");
    EXPECT_EQ(Slots(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(User().Coin(), 0.0);
    EXPECT_EQ(OpenStep(), 2);
    // The second block costs 5, which the player does not have.
    EXPECT_EQ(Ui("NoviceGuide/MoneyBlockBtn/Title")->GetComponent<engine::Text>()->text, "$5");
    EXPECT_FALSE(Guide().MoneyBlockBtn().Enable());
    Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 2");
    EXPECT_EQ(Slots(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(User().CmnCoinBuyBlockCount(), 1);
}

TEST_F(TutorialTest, TutorialButtonNeverPaysWithoutAFreeSlot) {
    // At the second purchase with every waiting slot taken.
    Boot(
        "pref text noviceguidance [1,2,3]\npref int cmncoinbuyblockcount 1\npref text notmapblockskey "
        "[1,2,4]\n"
        "wait 2");
    ASSERT_EQ(OpenStep(), 4);
    EXPECT_FALSE(Guide().MoneyBlockBtn().Enable());
    Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 2");
    EXPECT_EQ(User().Coin(), 2000.0);
    EXPECT_EQ(User().CmnCoinBuyBlockCount(), 1);
    EXPECT_EQ(OpenStep(), 4);
    // Once a slot is free the purchase goes through.
    Play("drag slot 0 cell 3 0\nwait 2");
    Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 2");
    EXPECT_EQ(User().Coin(), 1995.0);
    EXPECT_EQ(Slots(), (std::array<int, 3>{1, 2, 4}));
    EXPECT_EQ(OpenStep(), 5);
}

TEST_F(TutorialTest, TappingStepEndsOnlyAtACoinChangeThatAffordsTheNextBlock) {
    // Resumed at step 3 with a block earning on the inlet. The automatic pulse pays 1 at frame 75
    // and again at frame 150, each arriving when the pipe animation has run.
    struct Case {
        const char* what;
        const char* prefs;
        const char* script;
        double coins;  // afterwards
        int step;
    };
    const Case cases[] = {
        {"coins already enough at the open: no change yet, still open", "pref float coin 2000\n", "wait 60",
         2000, 3},
        {"the block moves into a slot, no coin changes", "pref float coin 2000\n",
         "drag cell 0 0 slot 1\nwait 5", 2000, 3},
        {"the first payout ends it", "pref float coin 2000\n", "wait 140", 2001, 4},
        {"a payout that leaves the coins short", "pref float coin 3\n", "wait 140", 4, 3},
        {"the payout that brings the coins to the price", "pref float coin 3\n", "wait 230", 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(std::string("pref text noviceguidance [1,2]\npref int cmncoinbuyblockcount 1\n") + kInletBlock +
             c.prefs + c.script);
        EXPECT_EQ(User().Coin(), c.coins);
        EXPECT_EQ(OpenStep(), c.step);
        host.reset();
        session.reset();
    }
}

TEST_F(TutorialTest, SecondTappingStepLastsExactlyThreeSeconds) {
    // Resumed at step 7: it opens in the first frame, whatever the player does meanwhile.
    Boot(std::string("pref text noviceguidance [1,2,3,4,5,6]\n") + kInletBlock);
    ASSERT_EQ(OpenStep(), 7);
    for (int i = 0; i < 4; ++i) Play("tap cell 0 0\nwait 20");
    Play("drag cell 0 0 cell 3 0\nwait 10");
    // Up to the 180th frame since the one it opened in (the first).
    ASSERT_LT(Runtime().Clock().FrameCount(), 180u);
    Step(180 - static_cast<int>(Runtime().Clock().FrameCount()));
    EXPECT_EQ(OpenStep(), 7);
    Step(1);
    EXPECT_EQ(OpenStep(), 8);
    EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7]");
}

TEST_F(TutorialTest, LeaderboardStepWaitsForTheLeaderboardData) {
    Boot(std::string("pref text noviceguidance [1,2,3,4,5,6,7]\n") + kInletBlock + "wait 2");
    ASSERT_EQ(OpenStep(), 8);
    // No data yet: the badge is not there, and what a press on it would do is refused.
    EXPECT_FALSE(Shown(kBadge));
    game::MainUICtrl::Instance().ClickChampions();
    Step(600);
    EXPECT_EQ(OpenStep(), 8);
    // The mask takes the board's presses: the block cannot be dragged away.
    Play("drag cell 0 0 cell 3 0\nwait 10");
    ASSERT_EQ(Model().BoardBlocks().size(), 1u);
    EXPECT_EQ(Model().BoardBlocks()[0]->mapPos, (engine::Vector2{0, 0}));

    RankDataArrives();
    EXPECT_EQ(OpenStep(), 8);
    Play("tap ui MainUI/RightTop/ChampionsBtn\nwait 2");
    EXPECT_EQ(OpenStep(), 20);
    EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7,8,20]");
    EXPECT_TRUE(Shown("Main"));
    EXPECT_FALSE(Shown("MainUI/Mask"));
}

TEST_F(TutorialTest, LeavingDuringTheMergeStepResumesThere) {
    Boot(
        "tap ui NoviceGuide/MoneyBlockBtn\nwait 5\ndrag slot 0 cell 0 0\nwait 5\ntap cell 0 0\nwait 100\n"
        "tap ui NoviceGuide/MoneyBlockBtn\nwait 5");
    ASSERT_EQ(OpenStep(), 5);
    EXPECT_EQ(Saved(), "[1,2,3,4]");

    Restart("wait 2");
    EXPECT_EQ(OpenStep(), 5);
    EXPECT_EQ(Tip(), "MERGE TO EARN MORE!");
    EXPECT_FALSE(Shown("Main"));
    // The waiting block cannot be picked up: it stays where it is.
    Play("drag slot 0 cell 3 0\nwait 5");
    EXPECT_EQ(Slots(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(Model().BoardBlocks().size(), 1u);
    // Nor can one bought during the step.
    Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 5\ndrag slot 1 cell 3 0\nwait 5");
    EXPECT_EQ(Slots(), (std::array<int, 3>{1, 1, -1}));
    // The board's block dropped on its twin merges and opens the next step, picking up allowed again.
    Play("drag cell 0 0 slot 0\nwait 5");
    EXPECT_EQ(Slots(), (std::array<int, 3>{2, 1, -1}));
    EXPECT_EQ(OpenStep(), 6);
    EXPECT_EQ(Saved(), "[1,2,3,4,5]");
    Play("drag slot 1 slot 2\nwait 5");
    EXPECT_EQ(Slots(), (std::array<int, 3>{2, -1, 1}));
}

TEST_F(TutorialTest, SavedStepsDecideWhereTheTutorialResumes) {
    using Json = nlohmann::json;
    struct Case {
        const char* what;
        Json saved;  // a string is stored as text, a number as an int; null: nothing stored
        int step;    // opened at start
        Json kept;   // the copy kept aside once the next step is saved; null: none
    };
    const Case cases[] = {
        {"nothing saved", nullptr, 1, nullptr},
        {"empty text", "", 1, nullptr},
        {"the first step not saved, whatever the order", "[3,1]", 2, nullptr},
        {"unknown numbers and duplicates are ignored", "[1,1,9,0,-3,21]", 2, nullptr},
        {"all eight but the end: only the end is recorded", "[1,2,3,4,5,6,7,8]", 20, nullptr},
        {"not JSON", "1,2,3", 1, {{"type", "text"}, {"value", "1,2,3"}}},
        {"not a list", "{\"steps\":[1]}", 1, {{"type", "text"}, {"value", "{\"steps\":[1]}"}}},
        {"a text in the list", "[1,\"2\"]", 1, {{"type", "text"}, {"value", "[1,\"2\"]"}}},
        {"a fraction in the list", "[1,2.5]", 1, {{"type", "text"}, {"value", "[1,2.5]"}}},
        {"a number instead of the list", 7, 1, {{"type", "int"}, {"value", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto saved = std::make_unique<engine::MemoryPreferenceStore>();
        if (c.saved.is_string()) saved->SetString("noviceguidance", c.saved.get<std::string>());
        if (c.saved.is_number()) saved->SetInt("noviceguidance", c.saved.get<int>());
        store = std::move(saved);
        Boot("wait 2");
        EXPECT_EQ(OpenStep(), c.step);
        EXPECT_TRUE(DumpedTutorial()["inGuide"]);
        if (c.step == 1) {
            Play("tap ui NoviceGuide/MoneyBlockBtn\nwait 2");
            EXPECT_EQ(Saved(), "[1]");
        }
        if (c.step == 20) {
            EXPECT_EQ(Saved(), "[1,2,3,4,5,6,7,8,20]");
        }
        std::string copies = Runtime().Store().GetString("noviceguidance_damaged", "");
        if (c.kept.is_null()) {
            EXPECT_EQ(copies, "");
        } else {
            Json kept = Json::parse(copies, nullptr, false);
            ASSERT_TRUE(kept.is_array() && kept.size() == 1) << copies;
            EXPECT_EQ(kept[0]["type"], c.kept["type"]);
            EXPECT_EQ(kept[0]["value"], c.kept["value"]);
        }
        host.reset();
        session.reset();
    }
}

TEST_F(TutorialTest, FinishedTutorialIsNeverShown) {
    // The layer starts hidden in the scene data, so it does not flash before the tutorial hides it.
    Boot("pref text noviceguidance [20]");
    EXPECT_FALSE(Shown("NoviceGuide"));
    EXPECT_FALSE(Shown("MainUI/Mask"));
    EXPECT_TRUE(Shown("Main"));
    Play("wait 300");
    EXPECT_FALSE(Shown("NoviceGuide"));
    EXPECT_EQ(Saved(), "[20]");
    EXPECT_EQ(DumpedTutorial(), (nlohmann::json{{"step", 20}, {"inGuide", false}}));
}

TEST_F(TutorialTest, FingerPointsAtWhatTheStepAsksForAtEveryWindowSize) {
    const engine::Vector2 sizes[] = {{1080, 1920}, {540, 960}, {1080, 2340}, {1200, 2000}};
    for (engine::Vector2 size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        auto start = [&](const std::string& script) {
            host.reset();
            session.reset();
            screenSize = size;
            Boot(script);
        };
        start("wait 2");
        ASSERT_EQ(OpenStep(), 1);
        EXPECT_TRUE(Near(FingerPoint(), UiPoint(kBuy)));

        start(std::string("pref text noviceguidance [1,2]\n") + kInletBlock + "wait 2");
        ASSERT_EQ(OpenStep(), 3);
        EXPECT_TRUE(Near(FingerPoint(), InletPoint()));

        start(std::string("pref text noviceguidance [1,2,3,4,5,6,7]\n") + kInletBlock + "wait 2");
        ASSERT_EQ(OpenStep(), 8);
        EXPECT_TRUE(InsideUi(kBadge, FingerPoint()));

        // The drag hint: from the waiting block to the inlet in two seconds, then again from the
        // block, wherever it is at that moment.
        start("pref text noviceguidance [1]\npref text notmapblockskey [1,-1,-1]\n");
        ASSERT_EQ(OpenStep(), 2);
        EXPECT_TRUE(Near(FingerPoint(), FirstWaitingPoint()));
        Step(118);
        EXPECT_TRUE(Near(FingerPoint(), InletPoint()));
        Step(1);
        EXPECT_TRUE(Near(FingerPoint(), FirstWaitingPoint()));
        Play("drag slot 0 slot 2\nwait 50");
        ASSERT_EQ(Slots(), (std::array<int, 3>{-1, -1, 1}));
        // The second pass ended at frame 240; the third starts at the block's new place.
        Step(240 - static_cast<int>(Runtime().Clock().FrameCount()));
        EXPECT_TRUE(Near(FingerPoint(), FirstWaitingPoint()));
        EXPECT_TRUE(Guide().FingerSliding());
    }
}

TEST_F(TutorialTest, DragHintOutlivesItsStartBlock) {
    // Step 2 points from the first waiting block. Merged away, it gives way to the block that took its
    // place, which the hint then follows.
    Boot("pref text noviceguidance [1]\npref text notmapblockskey [1,1,-1]\n");
    ASSERT_EQ(OpenStep(), 2);
    Play("drag slot 1 slot 0\nwait 5\ndrag slot 0 slot 2\nwait 5");
    ASSERT_EQ(Slots(), (std::array<int, 3>{-1, -1, 2}));
    Step(240 - static_cast<int>(Runtime().Clock().FrameCount()));
    EXPECT_TRUE(Near(FingerPoint(), FirstWaitingPoint()));
    EXPECT_TRUE(Guide().FingerSliding());
    EXPECT_EQ(OpenStep(), 2);
}

TEST_F(TutorialTest, LayerGoneWithItsSceneOpensNoStep) {
    // Once the tutorial layer has been destroyed, a start shows nothing and leaves the main layer as
    // it is, until a new layer is wired.
    Boot();
    ASSERT_EQ(OpenStep(), 1);
    Runtime().GetWorld().Destroy(Ui("NoviceGuide"));
    Step(1);
    game::MainUICtrl::Instance().Show();
    Guide().StartGuide();
    Step(1);
    EXPECT_TRUE(Shown("Main"));
    EXPECT_EQ(OpenStep(), 1);
}

}  // namespace
}  // namespace quorbital
