/*
 * Checks how the sound manager loads and stores the sound and vibration switches, plays clips on
 * objects kept under a stage, and passes vibrations to the haptics. Each test builds a UiRun,
 * whose audio and haptics record what they are asked to do, so the checks read those records. The
 * manager is a singleton whose stage is given through Register or made when a sound first needs
 * one. A playing sound occupies a child of the stage; once the clip has run out, the child is
 * switched off and waits for the next sound of that clip. Time passes only when a test steps the
 * runtime.
 */
#include "game/ui/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/ui/PhoneVibrationsManager.h"
#include "game/ui/UiTestKit.h"

namespace game {
namespace {

using test::UiRun;

// The device keeps all its calls in one list, so the kind is compared as well as the clip;
// otherwise plays of the clip would be counted too.
int LoadCalls(engine::RecordingAudioDevice& audio, const std::string& clip) {
    int n = 0;
    for (const auto& c : audio.Calls())
        if (c.kind == engine::RecordingAudioDevice::Call::Kind::Load && c.clip == clip) ++n;
    return n;
}

TEST(SoundManagerTest, SwitchesComeFromTheStoreWithMissingKeysOn) {
    struct Case {
        const char* what;
        int sound, vibrate;  // -1: key absent
        bool soundOn, vibrateOn;
    };
    const Case cases[] = {
        {"fresh install", -1, -1, true, true}, {"sound off", 0, -1, false, true},
        {"vibration off", -1, 0, true, false}, {"both on", 1, 1, true, true},
        {"both off", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        // The values go in before the store is moved into the run, since the local pointer is
        // empty afterwards. A -1 writes nothing and leaves the key absent.
        if (c.sound >= 0) store->SetInt(KeysHelper::KEY_GameSound, c.sound);
        if (c.vibrate >= 0) store->SetInt(KeysHelper::KEY_GameVibrate, c.vibrate);
        UiRun run(std::move(store));
        SoundManager::GetInstance().Register(run.Make("Launcher"));
        EXPECT_EQ(GameZone::SoundEnable(), c.soundOn);
        EXPECT_EQ(GameZone::VibrateEnable(), c.vibrateOn);
    }
}

TEST(SoundManagerTest, SwitchWritesAndTheirStorage) {
    UiRun run;
    SoundManager& sound = SoundManager::GetInstance();
    engine::PreferenceStore& store = run.runtime.Store();
    // The second argument decides whether the value is stored. This call has to come first,
    // because the key can only be shown to be absent before a storing call creates it.
    sound.SetSound(false, false);
    EXPECT_FALSE(GameZone::SoundEnable());
    EXPECT_FALSE(store.HasKey(KeysHelper::KEY_GameSound));
    sound.SetSound(false, true);
    EXPECT_EQ(store.GetInt(KeysHelper::KEY_GameSound, -1), 0);
    sound.SetSound(true, true);
    EXPECT_EQ(store.GetInt(KeysHelper::KEY_GameSound, -1), 1);
    // Vibration has no such argument: setting the switch also stores it.
    sound.SetVibration(false);
    EXPECT_FALSE(GameZone::VibrateEnable());
    EXPECT_EQ(store.GetInt(KeysHelper::KEY_GameVibrate, -1), 0);
}

TEST(SoundManagerTest, EachSoundPlaysOnItsOwnObjectUntilTheClipHasPlayedOutThenServesTheNext) {
    UiRun run;
    engine::SceneObject* stage = run.Make("Launcher");
    stage->SetPersistent(true);
    SoundManager& sound = SoundManager::GetInstance();
    sound.Register(stage);
    // The frame counts below hold only while a frame lasts less than 0.02 seconds, so that three
    // fall short of 0.06, and at least 0.015, so that four reach it.
    run.Audio().AddClip("audio/UIBtnClick", 0.06f);  // between three and four frames

    // Both clicks fall in the same frame. The first object is still busy when the second click
    // comes, so a second child is made.
    sound.PlayUIBtnClick();
    sound.PlayUIBtnClick();
    ASSERT_EQ(stage->ChildCount(), 2);
    engine::SceneObject* first = stage->Child(0);
    EXPECT_EQ(first->Name(), "audio/UIBtnClick");
    auto* source = first->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Voice().IsValid());
    EXPECT_EQ(run.Audio().PlayingCount(), 2);
    const auto& play = run.Audio().Calls().back();
    EXPECT_EQ(play.volume, 1.0f);
    EXPECT_FALSE(play.loop);
    // The clip is loaded once, through the cache, however often it plays.
    EXPECT_EQ(LoadCalls(run.Audio(), "audio/UIBtnClick"), 1);

    run.runtime.StepFrames(3);
    EXPECT_EQ(run.Audio().PlayingCount(), 2);
    EXPECT_TRUE(first->ActiveSelf());
    run.runtime.Step();
    EXPECT_EQ(run.Audio().PlayingCount(), 0) << "played out";
    EXPECT_FALSE(first->ActiveSelf()) << "switched off";
    EXPECT_FALSE(source->Voice().IsValid());

    // Played-out objects serve the next sounds of their clip; a third sound at once gets a new one,
    // and another clip never takes them.
    run.Audio().AddClip("audio/BlockClick", 0.06f);
    // Two click objects are idle now, yet this sound gets a new child at index 2, because objects
    // are matched by clip. Of the three clicks that follow, two reuse children 0 and 1 and the
    // third makes child 3, four in all.
    sound.PlayBlockClick();
    for (int i = 0; i < 3; ++i) sound.PlayUIBtnClick();
    ASSERT_EQ(stage->ChildCount(), 4);
    EXPECT_EQ(stage->Child(2)->Name(), "audio/BlockClick");
    EXPECT_EQ(stage->Child(3)->Name(), "audio/UIBtnClick");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(stage->Child(i)->ActiveSelf()) << i;
    EXPECT_EQ(run.Audio().PlayingCount(), 4);
    EXPECT_EQ(run.Audio().PlayedClips().back(), "audio/UIBtnClick");
    run.runtime.StepFrames(4);
    EXPECT_EQ(run.Audio().PlayingCount(), 0);
    // Objects are switched off but not removed, so the stage keeps as many per clip as ever played
    // at once.
    EXPECT_EQ(stage->ChildCount(), 4);
}

TEST(SoundManagerTest, ShippedClipsLoadAndAreShort) {
    UiRun run;
    for (std::string_view clip : {SoundManager::Sound_UIBtnClick, SoundManager::Sound_BlockClick}) {
        SCOPED_TRACE(clip);
        engine::AudioClipInfo info = run.Audio().Load(clip);
        // The length is looked at only once the clip has loaded; a failed load ends the test here.
        ASSERT_TRUE(info.loaded);
        EXPECT_GT(info.lengthSeconds, 0.02f);
        EXPECT_LT(info.lengthSeconds, 0.5f);
    }
}

TEST(SoundManagerTest, SoundOffCreatesNothingAndVibrationOffGivesNoImpact) {
    UiRun run;
    engine::SceneObject* stage = run.Make("Launcher");
    SoundManager& sound = SoundManager::GetInstance();
    sound.Register(stage);
    sound.SetSound(false, true);
    sound.SetVibration(false);
    sound.PlayBlockClick();
    sound.PlayVibration();
    // No child at all means the switch is consulted before an object is made, and not just before
    // the clip is played.
    EXPECT_EQ(stage->ChildCount(), 0);
    EXPECT_TRUE(run.Audio().PlayedClips().empty());
    EXPECT_TRUE(run.Haptics().Impacts().empty());

    sound.SetSound(true, true);
    sound.SetVibration(true);
    sound.PlayBlockClick();
    sound.PlayVibration();
    EXPECT_EQ(stage->ChildCount(), 1);
    EXPECT_EQ(run.Audio().PlayedClips(), std::vector<std::string>{"audio/BlockClick"});
    // Exactly one impact and one clip are recorded, so the calls made while the switches were off
    // were dropped and not kept for later.
    EXPECT_EQ(run.Haptics().Impacts(), std::vector<engine::HapticImpact>{engine::HapticImpact::Light});
}

TEST(SoundManagerTest, WithoutAStageSoundsGoUnderAPersistentOneOfTheirOwn) {
    UiRun run;
    SoundManager& sound = SoundManager::GetInstance();
    // Register is never called here, so the first sound has to make the stage itself.
    sound.PlayUIBtnClick();
    ASSERT_NE(sound.stage, nullptr);
    EXPECT_TRUE(sound.stage->Persistent());
    EXPECT_EQ(sound.stage->ChildCount(), 1);
}

TEST(SoundManagerTest, AStageThatGoesAwayIsReplaced) {
    UiRun run;
    SoundManager& sound = SoundManager::GetInstance();
    engine::SceneObject* stage = run.Make("Launcher");
    sound.Register(stage);
    run.World().Destroy(stage);
    // The step lets the destruction finish before the next sound. The manager must notice that its
    // stage is gone and not add a child to it.
    run.runtime.Step();
    sound.PlayUIBtnClick();
    ASSERT_NE(sound.stage, nullptr);
    // The name differs from the registered Launcher, which proves that this is a new stage.
    EXPECT_EQ(sound.stage->Name(), "SoundStage");
}

TEST(PhoneVibrationsManagerTest, PreparesAndTriggersThroughTheHaptics) {
    UiRun run;
    PhoneVibrationsManager& v = PhoneVibrationsManager::GetInstance();
    v.Init();
    v.TriggerLightImpact();
    v.TriggerMediumImpact();
    // Init prepares the haptics once, and neither trigger prepares them again.
    EXPECT_EQ(run.Haptics().PrepareCount(), 1);
    EXPECT_EQ(run.Haptics().Impacts(),
              (std::vector<engine::HapticImpact>{engine::HapticImpact::Light, engine::HapticImpact::Medium}));
}

}  // namespace
}  // namespace game
