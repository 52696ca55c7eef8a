/*
 * Runs the dialog that offers a block for a rewarded video. InitUI maps each picture to the value
 * in its name and wires the buttons. Show then looks up the offer in UserInfo and opens the dialog
 * only if SetBlockShow finds its picture. A rewarded video adds the block and resets the stored
 * offer, while declining leaves the offer stored. Both ways out call CheckGameShowAdMax and then
 * Hide.
 */
#include "game/ui/PopAdMaxBlocksUICtrl.h"

#include <charconv>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

PopAdMaxBlocksUICtrl& PopAdMaxBlocksUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopAdMaxBlocksUICtrl>();
}

void PopAdMaxBlocksUICtrl::Forget() {
    popThisGo = cancelBtnGo = nullptr;
    blocksDic.clear();
}

// Works on the text after the first underscore, cut at a second one: "Block_32_big" gives 32. The
// number must fill the whole part, so "Block_32a" fails, as do "Block", "Block_", a lone plus sign
// and a number too large for 32 bits.
bool PopAdMaxBlocksUICtrl::ValueOfName(std::string_view name, std::int32_t& value) {
    const std::size_t first = name.find(GameZone::Split_Underline);
    if (first == std::string_view::npos) return false;
    std::string_view part = name.substr(first + 1);
    const std::size_t second = part.find(GameZone::Split_Underline);
    if (second != std::string_view::npos) part = part.substr(0, second);
    if (part.empty()) return false;
    const char* begin = part.data();
    const char* end = begin + part.size();
    if (*begin == '+') ++begin;  // a sign is part of a decimal number; from_chars takes only '-'
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

void PopAdMaxBlocksUICtrl::InitUI(engine::SceneObject* dialog) {
    // The old pictures must go first: emplace below keeps an existing entry, so a value left from
    // an earlier dialog would hold on to its old picture.
    Forget();
    popThisGo = dialog;
    engine::SceneObject* icons = GameUtils::GetChild("BlockIcons", dialog);
    if (icons) {
        for (engine::SceneObject* child : icons->Children()) {
            std::int32_t value = 0;
            // A later picture of a value already seen does not replace the first.
            if (ValueOfName(child->Name(), value)) blocksDic.emplace(value, child);
        }
    }
    engine::SceneObject* okBtn = GameUtils::GetChild("OKBtn", dialog);
    OnClick(okBtn, [this] { ClickOK(); });
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    marks.AddAdIcon(GameUtils::GetChild("AdIcon", okBtn));
    marks.AddLoadingIcon(GameUtils::GetChild("LoadingIcon", okBtn));
    cancelBtnGo = GameUtils::GetChild("CancelBtn", dialog);
    OnClick(cancelBtnGo, [this] { ClickCancel(); });
    // Declining the offer closes the dialog, once the cancel button takes presses.
    DialogCloser::Instance().Register(dialog, cancelBtnGo.Get());
    Hide();
}

bool PopAdMaxBlocksUICtrl::SetBlockShow() {
    const std::int32_t v = UserInfo::GetInstance().MergeAdBlockValue();
    bool found = false;
    // The loop runs on after a match, because the pictures behind it still have to be switched
    // off.
    for (auto& [value, picture] : blocksDic) {
        GameUtils::SetActive(picture, value == v);
        found = found || value == v;
    }
    return found;
}

void PopAdMaxBlocksUICtrl::Show() {
    if (!SetBlockShow()) return;
    ShowWithDelayedButton(popThisGo, cancelBtnGo, CancelBtnDelay);
}

void PopAdMaxBlocksUICtrl::Hide() {
    GameUtils::SetActive(popThisGo, false);
}

void PopAdMaxBlocksUICtrl::ShowCancelBtn() {
    GameUtils::SetActive(cancelBtnGo, true);
}

void PopAdMaxBlocksUICtrl::ClickOK() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Checked before the video starts: when no block can be added, the press only clicks and the
    // dialog stays open.
    if (!GameModelManager::Instance().NotInMapCanAdd()) return;
    GameZone::ShowISRewardVideo([this](bool rewarded) {
        if (!rewarded) return;
        UserInfo& user = UserInfo::GetInstance();
        // The offer is read when the video ends, not when the button is pressed, so the value
        // granted is the one stored at that moment.
        const std::int32_t v = user.MergeAdBlockValue();
        // The offer may have been claimed on the board meanwhile; a granted video then gives nothing.
        if (v != UserInfo::MergeAdBlockValue_Defult) {
            GameModelManager::Instance().ClickNotMoneyAddBlock(v);
            user.SetMergeAdBlockValue(UserInfo::MergeAdBlockValue_Defult);
        }
        // Runs after any rewarded video, even when the offer was already gone and no block was
        // added.
        GameMergeAfterManager::Instance().CheckGameShowAdMax();
        Hide();
    });
}

void PopAdMaxBlocksUICtrl::ClickCancel() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    Hide();
}

}  // namespace game
