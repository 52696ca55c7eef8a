/*
 * Checks that the video-ad marks on buttons follow whether a rewarded video is ready: the loading
 * spinner shows while none is, the ad picture while one is. The tests share a headless run with
 * one button holding both marks. They hand the marks to the manager, flip readiness through the
 * availability object and step frames where the spinner has to turn.
 */
#include "game/ui/VideoAdAvailabilityUIManager.h"

#include <gtest/gtest.h>

#include "game/ui/RewardVideoAvailability.h"
#include "game/ui/UiTestKit.h"

namespace game {
namespace {

using test::UiRun;

// Members are built in declaration order, so run has to stay first: the scene objects below are
// made in its world.
struct VideoMarksTest : ::testing::Test {
    UiRun run;
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    RewardVideoAvailability& videos = RewardVideoAvailability::GetInstance();
    engine::SceneObject* button = run.Make("Btn");
    engine::SceneObject* spinner = run.Make("LoadingIcon", button);
    engine::SceneObject* adIcon = run.Make("AdIcon", button);
    float SpinnerZ() const { return spinner->LocalRotation().EulerAngles().z; }
};

TEST_F(VideoMarksTest, MarksFollowAvailabilityAtOnce) {
    marks.AddLoadingIcon(spinner);
    marks.AddAdIcon(adIcon);
    EXPECT_TRUE(spinner->ActiveSelf());
    EXPECT_FALSE(adIcon->ActiveSelf());

    videos.SetReady(true);
    EXPECT_FALSE(spinner->ActiveSelf());
    EXPECT_TRUE(adIcon->ActiveSelf());

    // Marks added while a video is ready show the ad picture straight away.
    engine::SceneObject* lateSpinner = run.Make("LoadingIcon");
    engine::SceneObject* lateAd = run.Make("AdIcon");
    // Hidden beforehand, so that the check below proves AddAdIcon switched it on.
    lateAd->SetActive(false);
    marks.AddLoadingIcon(lateSpinner);
    marks.AddAdIcon(lateAd);
    EXPECT_FALSE(lateSpinner->ActiveSelf());
    EXPECT_TRUE(lateAd->ActiveSelf());

    videos.SetReady(false);
    for (engine::SceneObject* s : {spinner, lateSpinner}) EXPECT_TRUE(s->ActiveSelf());
    for (engine::SceneObject* a : {adIcon, lateAd}) EXPECT_FALSE(a->ActiveSelf());
}

TEST_F(VideoMarksTest, AnIconAddedTwiceIsKeptOnce) {
    marks.AddLoadingIcon(spinner);
    marks.AddLoadingIcon(spinner);
    marks.AddAdIcon(adIcon);
    marks.AddAdIcon(adIcon);
    EXPECT_EQ(marks.LoadingIcons().size(), 1u);
    EXPECT_EQ(marks.AdIcons().size(), 1u);
}

TEST_F(VideoMarksTest, SpinnerTurnsThreeDegreesAFrameAndWrapsAfterSixtyFrames) {
    marks.AddLoadingIcon(spinner);
    struct Case {
        int frames;  // total frames run so far
        int angle;
    };
    // Each frame takes 3 off: 59 frames give -177 and 60 give -180. Frame 61 shows 180 in place of
    // -183, and the count goes down from there, so 121 frames give 180 - 60 * 3 = 0.
    const Case cases[] = {{1, -3}, {30, -90}, {59, -177}, {60, -180}, {61, 180}, {62, 177}, {121, 0}};
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The cases hold running totals, so the difference is stepped: 30 - 1 = 29 frames for the
        // second.
        run.runtime.StepFrames(c.frames - ran);
        ran = c.frames;
        EXPECT_EQ(marks.NowValue(), c.angle);
        // -180 and 180 are the same turn; compare the rotation, not the Euler angle's sign.
        engine::Quaternion expected = engine::Quaternion::Euler(0, 0, static_cast<float>(c.angle));
        engine::Quaternion actual = spinner->LocalRotation();
        float dot =
            expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
        // A quaternion and its negation are the same turn, so 1 and -1 both count as equal.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
    }
}

TEST_F(VideoMarksTest, SpinnerStandsStillWhileAVideoIsReady) {
    marks.AddLoadingIcon(spinner);
    run.runtime.StepFrames(10);
    videos.SetReady(true);
    run.runtime.StepFrames(10);
    // The angle is held, not reset, while a video is ready, so the next turning frame goes on from
    // -30 to -33.
    EXPECT_EQ(marks.NowValue(), -30);
    videos.SetReady(false);
    run.runtime.Step();
    EXPECT_EQ(marks.NowValue(), -33);
}

TEST_F(VideoMarksTest, AMarkWhoseObjectIsFreedIsDropped) {
    marks.AddLoadingIcon(spinner);
    marks.AddAdIcon(adIcon);
    // The button takes its two children with it, so spinner and adIcon must not be used below.
    run.World().Destroy(button);
    run.runtime.StepFrames(2);  // freed, then a spinner step that must not touch it
    EXPECT_TRUE(marks.LoadingIcons().empty());
    EXPECT_TRUE(marks.AdIcons().empty());
    videos.SetReady(true);
}

}  // namespace
}  // namespace game
