// The settings dialog: switch faces from the stored switches, presses that flip and store them,
// the click that sounds only while sound is on, and the switches surviving a restart.

#include "game/ui/PopSettingUICtrl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/ui/DialogRig.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

using test::DialogRig;

// The dialog as the game builds it: the switches read by the sound manager first, then the dialog.
struct SettingRig {
    // The members are built in declaration order, so rig takes over the store and is ready before
    // the body runs. Init has to come before InitUI, because the dialog picks its faces from the
    // switches as they stand at that moment.
    explicit SettingRig(std::unique_ptr<engine::PreferenceStore> store = nullptr) : rig(std::move(store)) {
        SoundManager::GetInstance().Init();
        dialog = rig.Load("ui/pop_setting");
        ctrl.InitUI(dialog);
    }
    // Looks at the object's own active flag and not its parents', so a face can read as shown
    // while the dialog around it is still hidden. The path must exist in the dialog, as the result
    // of Find is used unchecked.
    bool Shown(const char* path) { return dialog->Find(path)->ActiveSelf(); }
    // A running total for this rig, so a test that presses more than once has to compare it with
    // an earlier reading.
    int Clicks() { return rig.ClicksPlayed(SoundManager::Sound_UIBtnClick); }

    DialogRig rig;
    PopSettingUICtrl& ctrl = PopSettingUICtrl::Instance();
    engine::SceneObject* dialog = nullptr;
};

TEST(PopSettingTest, FacesMatchTheStoredSwitches) {
    struct Case {
        int sound, vibrate;  // stored values, -1: missing
        bool soundOn, vibrateOn;
    };
    const Case cases[] = {
        {-1, -1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false}};
    // Each row gets a new store and a new rig, so no stored value carries over from the row
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.vibrate));
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        // A value of -1 writes nothing and leaves the key absent, which is how the first row shows
        // that both switches default to on. A stored 0 is written like any other value and turns
        // the switch off.
        if (c.sound >= 0) store->SetInt(KeysHelper::KEY_GameSound, c.sound);
        if (c.vibrate >= 0) store->SetInt(KeysHelper::KEY_GameVibrate, c.vibrate);
        SettingRig s(std::move(store));
        EXPECT_EQ(s.Shown("Sound/OnBtn"), c.soundOn);
        EXPECT_EQ(s.Shown("Sound/OffBtn"), !c.soundOn);
        EXPECT_EQ(s.Shown("Vibration/OnBtn"), c.vibrateOn);
        EXPECT_EQ(s.Shown("Vibration/OffBtn"), !c.vibrateOn);
        EXPECT_FALSE(s.dialog->ActiveSelf()) << "hidden from start";
        EXPECT_EQ(s.Clicks(), 0) << "setting the faces at start makes no sound";
    }
}

TEST(PopSettingTest, PressingTheFaceShownFlipsTheSwitchAndStoresIt) {
    // With no stored values both switches start on, and the first step relies on that.
    SettingRig s;
    s.ctrl.Show();
    engine::PreferenceStore& store = s.rig.runtime.Store();
    struct Step {
        const char* press;
        bool soundOn, vibrateOn;
        int clicks;  // click sounds heard for this press
    };
    // The steps share one rig, so each starts from the state the last one left and their order
    // matters. The fifth press turns the sound off, which is why the sixth, on vibration, expects
    // no click.
    const Step steps[] = {
        {"Sound/OnBtn", false, true, 1},  // the click sounds before the sound goes off
        {"Sound/OffBtn", true, true, 0},  // and is silent while it comes back on
        {"Vibration/OnBtn", true, false, 1}, {"Vibration/OffBtn", true, true, 1},
        {"Sound/OnBtn", false, true, 1},     {"Vibration/OnBtn", false, false, 0},  // sound is off: no click
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.press);
        int before = s.Clicks();
        s.rig.Tap(s.dialog->Find(step.press));
        EXPECT_EQ(GameZone::SoundEnable(), step.soundOn);
        EXPECT_EQ(GameZone::VibrateEnable(), step.vibrateOn);
        // The fallback of -1 keeps a key that was never written from passing as a stored 0.
        EXPECT_EQ(store.GetInt(KeysHelper::KEY_GameSound, -1), step.soundOn ? 1 : 0);
        EXPECT_EQ(store.GetInt(KeysHelper::KEY_GameVibrate, -1), step.vibrateOn ? 1 : 0);
        EXPECT_EQ(s.Shown("Sound/OnBtn"), step.soundOn);
        EXPECT_EQ(s.Shown("Sound/OffBtn"), !step.soundOn);
        EXPECT_EQ(s.Shown("Vibration/OnBtn"), step.vibrateOn);
        EXPECT_EQ(s.Shown("Vibration/OffBtn"), !step.vibrateOn);
        EXPECT_EQ(s.Clicks() - before, step.clicks);
    }
}

// A stored choice wins over the system's wish, and the wish counts only while the key is absent.
// With 0 stored and the system asking for reduced motion, the switch opens off.
TEST(PopSettingTest, ReducedMotionFollowsThePlayersChoiceOverTheSystemsWish) {
    struct Case {
        const char* what;
        int stored;   // "reducemotion" in the store, -1: missing
        bool system;  // the system asks for reduced motion
        bool on;      // the switch as the dialog opens
    };
    const Case cases[] = {
        {"no choice, no wish: off", -1, false, false},
        {"no choice: the system's wish", -1, true, true},
        {"the player turned it off", 0, true, false},
        {"the player turned it on", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        if (c.stored >= 0) store->SetInt(KeysHelper::KEY_ReduceMotion, c.stored);
        DialogRig rig(std::move(store));
        // The wish has to arrive after the rig is built and before InitUI sets the faces.
        // SettingRig does both in its constructor and leaves no room for this call, so the steps
        // are written out here.
        GameZone::ApplySystemReduceMotion(c.system);
        SoundManager::GetInstance().Init();
        engine::SceneObject* dialog = rig.Load("ui/pop_setting");
        PopSettingUICtrl& ctrl = PopSettingUICtrl::Instance();
        ctrl.InitUI(dialog);
        EXPECT_EQ(GameZone::ReduceMotion(), c.on);
        EXPECT_EQ(dialog->Find("Motion/OnBtn")->ActiveSelf(), c.on);
        EXPECT_EQ(dialog->Find("Motion/OffBtn")->ActiveSelf(), !c.on);
        // For rows with a stored value the second half is false and the check passes by itself. It
        // bites only where the key was absent and must still be.
        EXPECT_FALSE(rig.runtime.Store().HasKey(KeysHelper::KEY_ReduceMotion) && c.stored < 0)
            << "the system's wish is not stored";

        // A press flips it and stores the player's choice, which a later wish does not undo.
        ctrl.Show();
        // The press goes to the face now shown. In the first row the switch is off, so OffBtn is
        // pressed, reduced motion turns on and 1 is stored.
        rig.Tap(dialog->Find(c.on ? "Motion/OnBtn" : "Motion/OffBtn"));
        EXPECT_EQ(GameZone::ReduceMotion(), !c.on);
        EXPECT_EQ(rig.runtime.Store().GetInt(KeysHelper::KEY_ReduceMotion, -1), c.on ? 0 : 1);
        EXPECT_EQ(dialog->Find("Motion/OnBtn")->ActiveSelf(), !c.on);
        // The later wish is c.on, the opposite of what the player has just chosen, so the next
        // check would fail if the wish took over.
        GameZone::ApplySystemReduceMotion(c.on);
        EXPECT_EQ(GameZone::ReduceMotion(), !c.on);
    }
}

// Three rigs run one after another on the same data directory, each standing for one launch of the
// game.
TEST(PopSettingTest, SwitchesSurviveARestart) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-settings-XXXXXX").string();
    // mkdtemp overwrites the X's in place with the name it made, so it needs a writable buffer,
    // and dir may be copied from pattern only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    auto open = [&] {
        return std::make_unique<engine::SqlitePreferenceStore>(
            engine::SqlitePreferenceStoreDesc{.dataDir = dir});
    };
    {
        // The block ends the rig, and with it the store it owns, before the next launch opens the
        // same directory.
        SettingRig first(open());
        first.ctrl.Show();
        first.rig.Tap(first.dialog->Find("Sound/OnBtn"));
        first.rig.Tap(first.dialog->Find("Vibration/OnBtn"));
        EXPECT_FALSE(GameZone::SoundEnable());
    }
    {
        SettingRig second(open());
        EXPECT_FALSE(GameZone::SoundEnable());
        EXPECT_FALSE(GameZone::VibrateEnable());
        EXPECT_TRUE(second.Shown("Sound/OffBtn"));
        EXPECT_FALSE(second.Shown("Sound/OnBtn"));
        EXPECT_TRUE(second.Shown("Vibration/OffBtn"));
        second.ctrl.Show();
        // Only sound is turned back on, so the third launch must find the two switches different.
        // That shows they are stored separately and that a later write replaces an earlier one.
        second.rig.Tap(second.dialog->Find("Sound/OffBtn"));
        EXPECT_TRUE(second.Shown("Sound/OnBtn"));
    }
    {
        SettingRig third(open());
        EXPECT_TRUE(GameZone::SoundEnable());
        EXPECT_FALSE(GameZone::VibrateEnable());
    }
    // With an error code passed in, a failed removal is reported there instead of thrown, so
    // leftover files do not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(PopSettingTest, OpeningClosesTheGateAndClosingOpensIt) {
    // Starting from true shows that opening closes the gate. Starting from false shows that
    // closing does not restore the earlier value but sets the gate open.
    for (bool gateBefore : {false, true}) {
        SCOPED_TRACE(gateBefore);
        SettingRig s;
        GameZone::SetCanAction(gateBefore);
        s.ctrl.Show();
        EXPECT_TRUE(s.dialog->ActiveSelf());
        EXPECT_FALSE(GameZone::CanAction());
        s.rig.Tap(s.dialog->Find("CloseBtn"));
        EXPECT_FALSE(s.dialog->ActiveSelf());
        EXPECT_TRUE(GameZone::CanAction()) << "closing opens the gate, whatever it was";
        // Showing the dialog is silent, so the one click comes from the close button.
        EXPECT_EQ(s.Clicks(), 1);
    }
}

}  // namespace
}  // namespace game
