/*
 * Pays out coins for the time away through a dialog that video readiness opens. The first report
 * of a playable video leads to Show, which works out the amount, saves and closes the action gate,
 * and writes the texts. ClickOK and ClickCancel both end in UserGetMoney, with the doubled or the
 * plain amount, and it restores the gate, books the coins and hides the dialog. moneyBaseGet and
 * canActionOld carry the state from Show to that payout.
 */
#include "game/ui/PopOfflineEarningUICtrl.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameZone.h"
#include "game/core/OfflineTimeManager.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/CurrencyFlyManager.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

PopOfflineEarningUICtrl& PopOfflineEarningUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopOfflineEarningUICtrl>();
}

void PopOfflineEarningUICtrl::Forget() {
    popThisGo = cancelBtnGo = nullptr;
    moneyShow = cancelTitleShow = nullptr;
}

void PopOfflineEarningUICtrl::InitUI(engine::SceneObject* dialog) {
    Forget();
    popThisGo = dialog;
    engine::SceneObject* okBtn = GameUtils::GetChild("OKBtn", dialog);
    OnClick(okBtn, [this] { ClickOK(); });
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    marks.AddAdIcon(GameUtils::GetChild("AdIcon", okBtn));
    marks.AddLoadingIcon(GameUtils::GetChild("LoadingIcon", okBtn));
    cancelBtnGo = GameUtils::GetChild("CancelBtn", dialog);
    OnClick(cancelBtnGo, [this] { ClickCancel(); });
    cancelTitleShow = TextAt("Title", cancelBtnGo);
    moneyShow = TextAt("OfflineIcon/MoneyShow", dialog);
    // Taking the plain amount closes the dialog, once that button takes presses.
    DialogCloser::Instance().Register(dialog, cancelBtnGo.Get());
    // Must come before the registration below: that call can open the dialog at once, and a later
    // Hide would shut it again with the action gate still closed.
    Hide();
    SDKManager::RegisterRewardVideoAvailability([this](bool isCanPlay) { OnVideoAdAvailability(isCanPlay); });
}

void PopOfflineEarningUICtrl::OnVideoAdAvailability(bool isCanPlay) {
    if (!isCanPlay || !canGetReward) return;
    // Cleared before Show, so later reports do nothing, even if Show returned early for lack of
    // offline time or rate.
    canGetReward = false;
    Show();
}

// Multiplies in 64 bits, divides by 3600 and drops the fraction: 5400 seconds at 100 per hour give
// 150, and 100 seconds at 50 give 1. The limits are tested while the amount is still a double,
// since converting one beyond the int range is undefined. Negative results become 0.
std::int32_t PopOfflineEarningUICtrl::OfflineAmount(std::int32_t seconds, std::int32_t perHour) {
    const std::int64_t product = static_cast<std::int64_t>(seconds) * perHour;
    const double amount = std::trunc(static_cast<double>(product) / 3600.0);
    if (amount >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (amount <= 0) return 0;
    return static_cast<std::int32_t>(amount);
}

void PopOfflineEarningUICtrl::Show() {
    const std::int32_t s = OfflineTimeManager::Instance().OfflineTime();
    if (s <= 0) return;
    const std::int32_t v = GameZone::GetOfflineEarningValue();
    if (v <= 0) return;
    // Read before the gate is closed, so a gate that was already closed stays closed after the
    // payout. Show must not run again while the dialog is open, or it would save its own closed
    // gate.
    canActionOld = GameZone::CanAction();
    GameZone::SetCanAction(false);
    moneyBaseGet = OfflineAmount(s, v);
    const std::string amount = NumberExpand::ToStandardString(moneyBaseGet, false);
    if (moneyShow) moneyShow->text = "$" + amount;
    if (cancelTitleShow) cancelTitleShow->text = "Get Only $" + amount;
    ShowWithDelayedButton(popThisGo, cancelBtnGo, CancelBtnDelay);
}

void PopOfflineEarningUICtrl::Hide() {
    GameUtils::SetActive(popThisGo, false);
}

void PopOfflineEarningUICtrl::ShowCancelBtn() {
    GameUtils::SetActive(cancelBtnGo, true);
}

void PopOfflineEarningUICtrl::ClickOK() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameZone::ShowISRewardVideo([this](bool rewarded) {
        // A result that comes after the coins were taken another way grants nothing more.
        if (!rewarded || !popThisGo || !popThisGo->ActiveSelf()) return;
        // Doubled in 64 bits and then capped: 1,500,000,000 would become 3,000,000,000, which does
        // not fit, so INT_MAX is paid.
        const std::int64_t doubled = 2LL * moneyBaseGet;
        UserGetMoney(doubled > INT_MAX ? INT_MAX : static_cast<std::int32_t>(doubled));
    });
}

void PopOfflineEarningUICtrl::ClickCancel() {
    SoundManager::GetInstance().PlayUIBtnClick();
    UserGetMoney(moneyBaseGet);
}

// The shared end of both buttons. Hiding the dialog here is also what makes a video result
// arriving later fail the ActiveSelf check in ClickOK.
void PopOfflineEarningUICtrl::UserGetMoney(std::int32_t getCount) {
    GameZone::SetCanAction(canActionOld);
    UserInfo::GetInstance().UserCoinChange(static_cast<float>(getCount), true);
    PlayerStatistics::Instance().OfflineCollected(getCount);
    CurrencyFlyManager::Instance().MoneyFly();
    Hide();
}

}  // namespace game
