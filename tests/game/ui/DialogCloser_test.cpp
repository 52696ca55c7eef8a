// The close key on a small tree of dialogs: it goes to the open dialog drawn last, whatever the
// order the dialogs registered in, one dialog a press; and while an ad covers the screen it
// presses nothing.
#include "game/ui/DialogCloser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdPresenter.h"
#include "tests/game/ui/UiTestKit.h"

namespace game {
namespace {

// "UICanvas" › "Pop" › "Tools", "Setting"; "Tip" › "Notice": each dialog with a close button that
// hides it and notes its name.
struct Dialogs {
    Dialogs() {
        engine::SceneObject* canvas = run.Make("UICanvas");
        engine::SceneObject* pop = run.Make("Pop", canvas);
        engine::SceneObject* tip = run.Make("Tip", canvas);
        tools = Dialog("Tools", pop);
        setting = Dialog("Setting", pop);
        notice = Dialog("Notice", tip);
        // Registered against the drawing order: the order must not matter.
        for (engine::SceneObject* d : {notice, setting, tools})
            DialogCloser::Instance().Register(d, d->FindChild("CloseBtn"));
    }
    engine::SceneObject* Dialog(const std::string& name, engine::SceneObject* parent) {
        engine::SceneObject* dialog = run.Make(name, parent);
        auto* close = run.Make("CloseBtn", dialog)->AddComponent<engine::Button>();
        close->onClick.AddListener([this, dialog] {
            closed.push_back(dialog->Name());
            dialog->SetActive(false);
        });
        dialog->SetActive(false);
        return dialog;
    }

    test::UiRun run;
    engine::SceneObject* tools = nullptr;
    engine::SceneObject* setting = nullptr;
    engine::SceneObject* notice = nullptr;
    std::vector<std::string> closed;
};

TEST(DialogCloserTest, TheKeyClosesTheOpenDialogDrawnLastOneAPress) {
    Dialogs d;
    EXPECT_FALSE(DialogCloser::Instance().CloseTopmost()) << "nothing open: the key is not spent";
    d.tools->SetActive(true);
    d.setting->SetActive(true);
    d.notice->SetActive(true);
    for (int press = 0; press < 3; ++press) EXPECT_TRUE(DialogCloser::Instance().CloseTopmost());
    EXPECT_EQ(d.closed, (std::vector<std::string>{"Notice", "Setting", "Tools"}));
    EXPECT_FALSE(DialogCloser::Instance().CloseTopmost());

    // A close button that takes no presses leaves its dialog open, and the key is spent on it.
    d.setting->SetActive(true);
    d.setting->FindChild("CloseBtn")->GetComponent<engine::Button>()->interactable = false;
    d.tools->SetActive(true);
    EXPECT_TRUE(DialogCloser::Instance().CloseTopmost());
    EXPECT_TRUE(d.setting->ActiveSelf());
    EXPECT_TRUE(d.tools->ActiveSelf()) << "the dialog under it is not reached past it";
    EXPECT_EQ(d.closed.size(), 3u);
}

TEST(DialogCloserTest, AnAdOverTheScreenKeepsTheKeyFromTheDialogsUnderIt) {
    Dialogs d;
    auto* overlay = new sdk::OverlayAdPresenter(d.run.runtime.GetWorld(), 5.0f, 2.0f);
    d.run.runtime.Install(
        std::make_unique<sdk::AdNetwork>(d.run.runtime, std::unique_ptr<sdk::AdPresenter>(overlay)));
    d.setting->SetActive(true);
    overlay->ShowRewarded(0, nullptr, nullptr);
    ASSERT_TRUE(overlay->Showing());
    EXPECT_TRUE(DialogCloser::Instance().CloseTopmost());
    EXPECT_TRUE(d.setting->ActiveSelf());
    EXPECT_TRUE(d.closed.empty());

    overlay->Close();
    ASSERT_FALSE(overlay->Showing());
    EXPECT_TRUE(DialogCloser::Instance().CloseTopmost());
    EXPECT_EQ(d.closed, (std::vector<std::string>{"Setting"}));
}

}  // namespace
}  // namespace game
