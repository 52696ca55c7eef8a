/*
 * Checks the button wrapper on a headless run: its two faces, their click highlights, the action
 * gate, and the width, title and position helpers. Init ties a GameBaseBtn to an object, SetEnable
 * picks the Normal or Disable face, and a click plays the sound, then shows the highlight of the
 * face in use and runs ClickCall if GameZone allows actions. Tests that click set the gate
 * themselves first, and the highlight goes out only as frames are stepped.
 */
#include "game/ui/GameBaseBtn.h"

#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "game/core/GameZone.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiTestKit.h"

namespace game {
namespace {

using test::UiRun;

// Members are built in order, so run exists before it makes the button. SetUp then wires btn and
// counts its callbacks in calls.
struct GameBaseBtnTest : ::testing::Test {
    UiRun run;
    engine::SceneObject* obj = run.MakeToolButton("Btn");
    GameBaseBtn btn;
    int calls = 0;
    void SetUp() override {
        btn.Init(obj);
        btn.ClickCall = [this] { ++calls; };
    }
    engine::SceneObject* Child(const char* path) { return obj->Find(path); }
};

// Until the first SetEnable both faces stay visible, although Enable() already answers false.
TEST_F(GameBaseBtnTest, InitHidesBothHighlightsAndLeavesTheFaces) {
    EXPECT_FALSE(Child("Normal/click")->ActiveSelf());
    EXPECT_FALSE(Child("Disable/click")->ActiveSelf());
    EXPECT_TRUE(Child("Normal")->ActiveSelf());
    EXPECT_TRUE(Child("Disable")->ActiveSelf());
    EXPECT_FALSE(btn.Enable());
}

// Enable() is false after Init, so a first SetEnable(false) looks like no change, yet it still has
// to hide the Normal face. Only later writes of the same value may be skipped.
TEST_F(GameBaseBtnTest, FirstWriteAlwaysSetsTheFacesAndARepeatedWriteDoesNothing) {
    for (bool value : {false, true}) {
        SCOPED_TRACE(value);
        GameBaseBtn fresh;
        fresh.Init(obj);
        // Both faces are switched on so that either value has one to hide.
        Child("Normal")->SetActive(true);
        Child("Disable")->SetActive(true);
        fresh.SetEnable(value);
        EXPECT_EQ(Child("Normal")->ActiveSelf(), value);
        EXPECT_EQ(Child("Disable")->ActiveSelf(), !value);
        EXPECT_EQ(fresh.Enable(), value);
        EXPECT_EQ(fresh.IsOn(), value);
        // Disturb the faces: an identical write must not touch them again.
        Child("Normal")->SetActive(!value);
        fresh.SetEnable(value);
        EXPECT_EQ(Child("Normal")->ActiveSelf(), !value);
    }
}

// The sound comes before the gate check takes effect: a blocked press is heard, but gives neither
// highlight nor callback.
TEST_F(GameBaseBtnTest, ClickWithTheGateClosedOnlyPlaysTheSound) {
    btn.SetEnable(true);
    GameZone::SetCanAction(false);
    obj->GetComponent<engine::Button>()->OnPointerClick();
    EXPECT_EQ(run.ClicksPlayed(SoundManager::Sound_UIBtnClick), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Child("Normal/click")->ActiveSelf());
}

// A disabled button still runs ClickCall, so a handler that cares about the state has to ask
// Enable() itself.
TEST_F(GameBaseBtnTest, ClickOnTheDisabledFaceShowsItsHighlightForFiveFramesAndReports) {
    btn.SetEnable(false);
    GameZone::SetCanAction(true);
    obj->GetComponent<engine::Button>()->OnPointerClick();
    EXPECT_EQ(run.ClicksPlayed(SoundManager::Sound_UIBtnClick), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Child("Disable/click")->ActiveSelf());
    EXPECT_FALSE(Child("Normal/click")->ActiveSelf());
    // Four frames leave the highlight up and the fifth takes it down.
    run.runtime.StepFrames(4);
    EXPECT_TRUE(Child("Disable/click")->ActiveSelf());
    run.runtime.Step();
    EXPECT_FALSE(Child("Disable/click")->ActiveSelf());
}

TEST_F(GameBaseBtnTest, HighlightFollowsTheFaceInUse) {
    GameZone::SetCanAction(true);
    btn.SetEnable(true);
    btn.Click();
    EXPECT_TRUE(Child("Normal/click")->ActiveSelf());
    EXPECT_FALSE(Child("Disable/click")->ActiveSelf());
    // The face turns while the highlight is up: no highlight is left behind.
    btn.SetEnable(false);
    run.runtime.StepFrames(5);
    EXPECT_FALSE(Child("Normal/click")->ActiveSelf());
    EXPECT_FALSE(Child("Disable/click")->ActiveSelf());
}

// For scale 1.2 the growth is 300 * 1.2 - 300 = 60, so Right gives 100 - 120 = -20 and Left 100 +
// 60 = 160. For 0.9 it is -30, giving 160 and 70.
TEST_F(GameBaseBtnTest, SetWidthScaleMovesByTheAlignment) {
    struct Case {
        const char* what;
        float scale;
        AdaptAlignment alignment;
        float width, x;
    };
    // Start: width 300 at x 100; growth d = 300 * scale - 300.
    const Case cases[] = {
        {"right moves back by twice the growth", 1.2f, AdaptAlignment::Right, 360, -20},
        {"left moves by the growth", 1.2f, AdaptAlignment::Left, 360, 160},
        {"middle stays", 1.2f, AdaptAlignment::Middle, 360, 100},
        {"none stays", 1.2f, AdaptAlignment::None, 360, 100},
        {"narrowing right moves forward by twice the loss", 0.9f, AdaptAlignment::Right, 270, 160},
        {"narrowing left moves back", 0.9f, AdaptAlignment::Left, 270, 70},
        {"scale 1 right changes nothing", 1.0f, AdaptAlignment::Right, 300, 100},
        {"scale 1 left changes nothing", 1.0f, AdaptAlignment::Left, 300, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* rect = obj->GetComponent<engine::RectTransform>();
        // Width and place are reset for each case, otherwise the move made by the previous one
        // would carry over.
        rect->sizeDelta = {300, 200};
        obj->SetLocalPosition({100, -50, 7});
        btn.SetWidthScale(c.scale, c.alignment);
        EXPECT_NEAR(rect->Size().x, c.width, 1e-3);
        EXPECT_NEAR(rect->Size().y, 200, 1e-6);
        EXPECT_NEAR(obj->LocalPosition().x, c.x, 1e-3);
        // Only x may move; y and z must come through exactly, hence no tolerance.
        EXPECT_EQ(obj->LocalPosition().y, -50);
        EXPECT_EQ(obj->LocalPosition().z, 7);
    }
}

TEST_F(GameBaseBtnTest, TitleAndPosition) {
    btn.SetTitle("$100");
    EXPECT_EQ(Child("Title")->GetComponent<engine::Text>()->text, "$100");
    obj->SetLocalPosition({12, 34, 5});
    // The position is two-dimensional: the z of 5 is dropped.
    EXPECT_EQ(btn.LocalPosition(), (engine::Vector2{12, 34}));

    // A button without a title, and a wrapper without an object, ignore what they cannot show.
    engine::SceneObject* bare = run.Make("Bare");
    bare->AddComponent<engine::Button>();
    GameBaseBtn untitled;
    untitled.Init(bare);
    untitled.SetTitle("ignored");
    // The state is kept even where there are no faces to switch.
    untitled.SetEnable(true);
    EXPECT_TRUE(untitled.Enable());
    // Init is never called on this one, and its position reads as zero.
    GameBaseBtn empty;
    EXPECT_EQ(empty.LocalPosition(), (engine::Vector2{0, 0}));
}

}  // namespace
}  // namespace game
