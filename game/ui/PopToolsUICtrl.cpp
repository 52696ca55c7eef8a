/*
 * Runs the upgrades panel: binds its widgets, shows what the next level of each upgrade gives and
 * costs, and buys levels on a click. InitUI binds the three buttons; after that the buy-count
 * listeners call the Update methods, which store the price, write the texts and end in a Check
 * method. The coin listener calls only the Check methods, which compare the coins with the stored
 * price, and the clicks charge that same price. Show and Hide switch the panel and the action gate
 * together.
 */
#include "game/ui/PopToolsUICtrl.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

PopToolsUICtrl& PopToolsUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopToolsUICtrl>();
}

// Empties the widget handles only. The prices and listening_ stay, because listeners registered at
// an earlier scene start are still in place.
void PopToolsUICtrl::Forget() {
    popToolsGo = nullptr;
    incomeCoinCost = incomeAdCost = incomeFree = nullptr;
    speedCoinCost = speedAdCost = speedFree = nullptr;
    offlineCoinCost = offlineAdCost = nullptr;
    incomeValueShow = incomeCostShow = speedValueShow = speedCostShow = nullptr;
    offlineValueShow = offlineCostShow = nullptr;
}

void PopToolsUICtrl::InitUI(engine::SceneObject* panel) {
    Forget();
    popToolsGo = panel;
    engine::SceneObject* middle = GameUtils::GetChild("Middle", panel);
    InitIncomeBtn(GameUtils::GetChild("IncomeBtn", middle));
    InitSpeedBtn(GameUtils::GetChild("SpeedBtn", middle));
    InitOfflineBtn(GameUtils::GetChild("OfflineBtn", middle));
    engine::SceneObject* close = GameUtils::GetChild("CloseBtn", middle);
    OnClick(close, [this] { ClickClose(); });
    DialogCloser::Instance().Register(panel, close);

    UserInfo& user = UserInfo::GetInstance();
    // The listeners capture this and are registered once; a second registration would run each
    // update twice. Both branches come after the buttons are bound, because the Update methods
    // write through those handles.
    if (!listening_) {
        listening_ = true;
        user.RegisterBlockMoreIncomeBuyCountCall([this] { UpdateIncomeUI(); });
        user.RegisterAutoClickSpeedBuyCountCall([this] { UpdateSpeedUI(); });
        user.RegisterOfflineEarningBuyCountCall([this] { UpdateOfflineUI(); });
        user.RegisterCoinChange([this](double coin) { OnUserCoinChange(coin); });
    } else {
        // Listeners last for the run; a new scene start only needs its widgets filled.
        UpdateIncomeUI();
        UpdateSpeedUI();
        UpdateOfflineUI();
    }
    Hide();
}

// Fills the caller's handles: Faces holds references to the members, so the assignments reach the
// controller although faces is passed by value. free is null for a button without a free face.
void PopToolsUICtrl::WireButton(engine::SceneObject* button, Faces faces,
                                engine::Handle<engine::SceneObject>* free) {
    faces.value = TextAt("Value", button);
    faces.cost = TextAt("CoinCost/Cost", button);
    faces.coin = GameUtils::GetChild("CoinCost", button);
    faces.ad = GameUtils::GetChild("AdCost", button);
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    if (engine::SceneObject* loading = GameUtils::GetChild("LoadingIcon", faces.ad))
        marks.AddLoadingIcon(loading);
    if (engine::SceneObject* ad = GameUtils::GetChild("AdIcon", faces.ad)) marks.AddAdIcon(ad);
    if (free) *free = GameUtils::GetChild("Free", button);
}

void PopToolsUICtrl::InitIncomeBtn(engine::SceneObject* button) {
    OnClick(button, [this] { ClickIncome(); });
    WireButton(button, {incomeCoinCost, incomeAdCost, incomeValueShow, incomeCostShow}, &incomeFree);
}

void PopToolsUICtrl::InitSpeedBtn(engine::SceneObject* button) {
    OnClick(button, [this] { ClickSpeed(); });
    WireButton(button, {speedCoinCost, speedAdCost, speedValueShow, speedCostShow}, &speedFree);
}

void PopToolsUICtrl::InitOfflineBtn(engine::SceneObject* button) {
    OnClick(button, [this] { ClickOffline(); });
    WireButton(button, {offlineCoinCost, offlineAdCost, offlineValueShow, offlineCostShow}, nullptr);
}

void PopToolsUICtrl::Show() {
    GameUtils::SetActive(popToolsGo, true);
    GameZone::SetCanAction(false);
}

void PopToolsUICtrl::Hide() {
    GameUtils::SetActive(popToolsGo, false);
    GameZone::SetCanAction(true);
}

bool PopToolsUICtrl::IsShowing() const {
    return popToolsGo && popToolsGo->ActiveSelf();
}

// A missing text is skipped, so the callers can store a price even where no widget shows it.
void PopToolsUICtrl::SetPrice(engine::Text* text, std::int32_t price) {
    if (!text) return;
    text->text.clear();
    text->text.push_back('$');
    text->text.append(NumberExpand::ToStandardString(price, false));
}

// incomeCost is left alone as well during the free level, so it stays 0 from the start of the run
// until the first update without one. The face check runs last because it reads that price.
void PopToolsUICtrl::UpdateIncomeUI() {
    UserInfo& user = UserInfo::GetInstance();
    // While the day's free level is there, only the face changes; the texts stay as they were.
    if (user.BlockMoneyIncomeFree() != 1) {
        if (incomeValueShow)
            incomeValueShow->text =
                NumberExpand::ToStandardString(GameZone::GetBlockIncomeNextValue(), true, true);
        incomeCost = GameZone::GetBlockIncomeCost();
        SetPrice(incomeCostShow, incomeCost);
    }
    CheckIncomeCoinEnough(user.Coin());
}

void PopToolsUICtrl::UpdateSpeedUI() {
    UserInfo& user = UserInfo::GetInstance();
    if (user.AutoClickSpeedFree() != 1) {
        if (speedValueShow) {
            speedValueShow->text.clear();
            speedValueShow->text.push_back('x');
            speedValueShow->text.append(
                NumberExpand::ToStandardString(GameZone::GetAutoClickNextValue(), false, true));
        }
        speedCost = GameZone::GetAutoClickCost();
        SetPrice(speedCostShow, speedCost);
    }
    CheckSpeedCoinEnough(user.Coin());
}

// There is no free level here, so the price is read again on every call. A value formatted as 120
// is shown as 120/h.
void PopToolsUICtrl::UpdateOfflineUI() {
    if (offlineValueShow) {
        offlineValueShow->text =
            NumberExpand::ToStandardString(GameZone::GetOfflineEarningNextValue(), false);
        offlineValueShow->text.append("/h");
    }
    offlineCost = GameZone::GetOfflineEarningCost();
    SetPrice(offlineCostShow, offlineCost);
    CheckOfflineCoinEnough(UserInfo::GetInstance().Coin());
}

// Prices do not depend on the coins, so only the faces are chosen again and the texts are left
// alone.
void PopToolsUICtrl::OnUserCoinChange(double userCoin) {
    CheckIncomeCoinEnough(userCoin);
    CheckSpeedCoinEnough(userCoin);
    CheckOfflineCoinEnough(userCoin);
}

// Selects exactly one face: free wins over the coins, and otherwise enough decides between coin
// and ad. With free and enough both true only the free face is on; with both false only the ad
// face.
void PopToolsUICtrl::SelectFaces(bool free, bool enough, engine::SceneObject* freeGo,
                                 engine::SceneObject* coinGo, engine::SceneObject* adGo) {
    GameUtils::SetActive(freeGo, free);
    GameUtils::SetActive(coinGo, !free && enough);
    GameUtils::SetActive(adGo, !free && !enough);
}

void PopToolsUICtrl::CheckIncomeCoinEnough(double userCoin) {
    bool free = UserInfo::GetInstance().BlockMoneyIncomeFree() == 1;
    SelectFaces(free, userCoin >= static_cast<float>(incomeCost), incomeFree, incomeCoinCost, incomeAdCost);
}

void PopToolsUICtrl::CheckSpeedCoinEnough(double userCoin) {
    bool free = UserInfo::GetInstance().AutoClickSpeedFree() == 1;
    SelectFaces(free, userCoin >= static_cast<float>(speedCost), speedFree, speedCoinCost, speedAdCost);
}

void PopToolsUICtrl::CheckOfflineCoinEnough(double userCoin) {
    SelectFaces(false, userCoin >= static_cast<float>(offlineCost), nullptr, offlineCoinCost, offlineAdCost);
}

// Decides from the user's current state, not from the face on show. In the coin branch the level
// is added only after CoinCost has returned true.
void PopToolsUICtrl::ClickIncome() {
    UserInfo& user = UserInfo::GetInstance();
    if (user.BlockMoneyIncomeFree() == 1) {
        // The flag is cleared before the level is added, so an UpdateIncomeUI call coming from
        // that change already sees it cleared and writes the next price.
        user.SetBlockMoneyIncomeFree(0);
        user.BlockMoneyMoreAddChange();
    } else if (user.CoinCost(static_cast<float>(incomeCost))) {
        user.BlockMoneyMoreAddChange();
    } else {
        // Coins short: the "AdCost" face offers the level for a video; no video, no answer.
        GameZone::ShowISRewardVideo([](bool rewarded) {
            // The callback captures nothing and looks the user up again, so it does not depend on
            // this click's locals when the answer comes.
            if (rewarded) UserInfo::GetInstance().BlockMoneyMoreAddChange();
        });
    }
}

void PopToolsUICtrl::ClickSpeed() {
    UserInfo& user = UserInfo::GetInstance();
    if (user.AutoClickSpeedFree() == 1) {
        user.SetAutoClickSpeedFree(0);
        user.AutoClickSpeedBuyCountAdd();
    } else if (user.CoinCost(static_cast<float>(speedCost))) {
        user.AutoClickSpeedBuyCountAdd();
    } else {
        // A false answer changes nothing: no level is added and the stored price stays, so the
        // button can simply be clicked again.
        GameZone::ShowISRewardVideo([](bool rewarded) {
            if (rewarded) UserInfo::GetInstance().AutoClickSpeedBuyCountAdd();
        });
    }
}

// With no free level to use up, the coins are tried first and the video is asked for only when
// CoinCost returns false.
void PopToolsUICtrl::ClickOffline() {
    UserInfo& user = UserInfo::GetInstance();
    if (user.CoinCost(static_cast<float>(offlineCost))) {
        user.OfflineEarningBuyCountAdd();
    } else {
        GameZone::ShowISRewardVideo([](bool rewarded) {
            if (rewarded) UserInfo::GetInstance().OfflineEarningBuyCountAdd();
        });
    }
}

void PopToolsUICtrl::ClickClose() {
    SoundManager::GetInstance().PlayUIBtnClick();
    Hide();
    GameZone::SetCanAction(true);
}

}  // namespace game
