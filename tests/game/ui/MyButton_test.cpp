/*
 * Presses a MyButton and samples its scale frame by frame: OnPointerDown() calls the listeners,
 * plays a click and starts a tween that shrinks the object to PressScale and brings it back to 1.
 */
#include "game/ui/MyButton.h"

#include <gtest/gtest.h>

#include "game/ui/SoundManager.h"
#include "game/ui/UiTestKit.h"

namespace game {
namespace {

using test::UiRun;

TEST(MyButtonTest, PressClicksShrinksAndReturns) {
    UiRun run;
    engine::SceneObject* obj = run.Make("IncomeBtn");
    auto* button = obj->AddComponent<MyButton>();
    int downs = 0;
    button->onPointerDown.AddListener([&] { ++downs; });
    button->OnPointerDown();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(run.ClicksPlayed(SoundManager::Sound_UIBtnClick), 1);
    run.runtime.StepFrames(6);  // 0.1 s: fully shrunk
    EXPECT_NEAR(obj->LocalScale().x, MyButton::PressScale, 1e-5f);
    // Six frames down and six back make 0.2 s, after which no tween may remain on the object.
    run.runtime.StepFrames(6);
    EXPECT_NEAR(obj->LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(run.runtime.Tweens().RunningCount(obj), 0);
}

TEST(MyButtonTest, ASecondPressRestartsTheShrinkFromWhereItWas) {
    UiRun run;
    engine::SceneObject* obj = run.Make("SpeedBtn");
    auto* button = obj->AddComponent<MyButton>();
    button->OnPointerDown();
    // Half of the six-frame shrink, so the scale lies strictly between 1 and PressScale and a
    // restart from 1 would be noticed.
    run.runtime.StepFrames(3);
    const float halfway = obj->LocalScale().x;
    EXPECT_LT(halfway, 1.0f);
    EXPECT_GT(halfway, MyButton::PressScale);
    button->OnPointerDown();
    // Only the new shrink runs; it starts from the current scale, not from 1.
    EXPECT_EQ(run.runtime.Tweens().RunningCount(obj), 1);
    run.runtime.Step();
    EXPECT_LT(obj->LocalScale().x, halfway);
    run.runtime.StepFrames(30);
    EXPECT_NEAR(obj->LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(run.ClicksPlayed(SoundManager::Sound_UIBtnClick), 2);
}

}  // namespace
}  // namespace game
