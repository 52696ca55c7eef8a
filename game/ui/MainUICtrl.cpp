/*
 * Connects the main display's widgets to the game's state and turns clicks into actions. InitUI
 * looks up the widgets, attaches click handlers, adapts the layout to the screen and then calls
 * Init, which subscribes to price, coins, video readiness and free slots. Each of those callbacks
 * ends in one or both of the Check... methods, which alone decide the faces of the two block
 * buttons. The click handlers check the free slot again, since a button reports clicks on its
 * disabled face too. The rank badge follows its own callbacks, registered through UiHooks.
 */
#include "game/ui/MainUICtrl.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/animation/Animation.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/AnimationCall.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/CurrencyFlyManager.h"
#include "game/ui/PopSettingUICtrl.h"
#include "game/ui/PopToolsUICtrl.h"
#include "game/ui/RewardVideoAvailability.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHooks.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

namespace {

// Does nothing when the object is missing or carries no Button, so an absent widget merely stays
// without a handler.
void ListenIfButton(engine::SceneObject* obj, std::function<void()> handler) {
    if (!obj) return;
    if (auto* button = obj->GetComponent<engine::Button>()) button->onClick.AddListener(std::move(handler));
}

}  // namespace

MainUICtrl& MainUICtrl::Instance() {
    return engine::Runtime::Current().Get<MainUICtrl>();
}

void MainUICtrl::InitUI(engine::Vector2 screenSize, engine::SceneObject* mainGo,
                        engine::SceneObject* mainUIGo) {
    MainGo_ = mainGo;
    MainUIGo_ = mainUIGo;
    // A height of 2400 gives a multiple of 2400 / 1920 = 1.25 and a width value of 0.25 * 0.5 + 1
    // = 1.125. At 1920 both are 1 and the layout stays as designed.
    scaleHeightMultiple = screenSize.y / DesignHeight;
    // Widths follow only half of the height's deviation.
    scaleHeightValue = (scaleHeightMultiple - 1.0f) * 0.5f + 1.0f;

    CurrencyFlyManager::Instance().InitUI(GameUtils::GetChild("Max", mainUIGo));

    engine::SceneObject* robotFingerBtn = GameUtils::GetChild("RobotFingerBtn", mainGo);
    UiHooks::Get().InitRobotFinger(screenSize, robotFingerBtn, GameUtils::GetChild("RobotFinger", mainGo));
    UIAdaptPos(robotFingerBtn);

    ListenIfButton(GameUtils::GetChild("LeftTop/SettintsBtn", mainGo), [this] { ClickSettings(); });

    if (engine::SceneObject* coin = GameUtils::GetChild("Top/MoneyShow/Title", mainUIGo))
        userCoinShow = coin->GetComponent<engine::Text>();

    championesRankGo = GameUtils::GetChild("RightTop/ChampionsBtn", mainUIGo);
    // Hidden before the data-state callback is registered, so that a callback arriving during
    // registration can still show the badge.
    GameUtils::SetActive(championesRankGo, false);
    ListenIfButton(championesRankGo, [this] { ClickChampions(); });
    if (engine::SceneObject* rank = GameUtils::GetChild("Rank", championesRankGo))
        championesRankShow = rank->GetComponent<engine::Text>();
    UiHooks::Get().RegisterChampionsDataStateCall(
        [this](bool isCompleted) { ChampionsDataStateCall(isCompleted); });
    UiHooks::Get().RegisterChampionsRankChangeCall(
        [this](int changeState, int newRank) { ChampionsRankChangeCall(changeState, newRank); });
    championesUpperGo = GameUtils::GetChild("Up", championesRankGo);
    championesDownerGo = GameUtils::GetChild("Down", championesRankGo);
    championesUpperAnimator = championesUpperGo ? championesUpperGo->GetComponent<AnimationCall>() : nullptr;
    championesDownerAnimator =
        championesDownerGo ? championesDownerGo->GetComponent<AnimationCall>() : nullptr;
    // ShowArrow makes the arrow visible, and this callback hides it again when its clip completes.
    if (championesUpperAnimator)
        championesUpperAnimator->CompletedCall = [this] { GameUtils::SetActive(championesUpperGo, false); };
    if (championesDownerAnimator)
        championesDownerAnimator->CompletedCall = [this] { GameUtils::SetActive(championesDownerGo, false); };

    engine::SceneObject* toolBtns = GameUtils::GetChild("Middle/ToolBtns", mainGo);
    upBtn->Init(GameUtils::GetChild("UpBtn", toolBtns));
    upBtn->ClickCall = [this] { UpBtnClick(); };
    // No listener drives this button, so its face is set here once. The two block buttons get
    // their first state from the callbacks registered in Init.
    upBtn->SetEnable(true);
    moneyBlockBtn->Init(GameUtils::GetChild("MoneyBlockBtn", toolBtns));
    moneyBlockBtn->ClickCall = [this] { MoneyBlockBtnClick(); };
    engine::SceneObject* adBlockGo = GameUtils::GetChild("AdBlockBtn", toolBtns);
    adBlockBtn->Init(adBlockGo);
    adBlockBtn->ClickCall = [this] { AdBlockBtnClick(); };
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    marks.AddLoadingIcon(GameUtils::GetChild("LoadingIcon", adBlockGo));
    marks.AddAdIcon(GameUtils::GetChild("AdIcon", adBlockGo));

    UIAdaptPos(toolBtns);
    // Must follow the three button Init calls: SetWidthScale returns without effect while a button
    // has no object.
    UIAdaptScale();

    Init();
}

void MainUICtrl::Init() {
    UserInfo& user = UserInfo::GetInstance();
    // The price comes first: its callback fills moneyBlockCost, which starts at 0, before the coin
    // callback compares the balance with it.
    user.RegisterCmnCoinBuyBlockCountChangeCall([this] { CmnMoneyBuyBlockCountChange(); });
    user.RegisterCoinChange([this](double nowCoin) { OnCoinChange(nowCoin); });
    RewardVideoAvailability::GetInstance().Register([this](bool canPlay) { OnVideoAdAvailability(canPlay); });
    GameModelManager::Instance().RegisterNotMapCanAddBlockCall(
        [this](bool canAdd) { OnNotMapCanAddBlockCall(canAdd); });
}

void MainUICtrl::Visible(bool visible) {
    GameUtils::SetActive(MainGo_, visible);
}

void MainUICtrl::UIAdaptPos(engine::SceneObject* target) {
    if (!target) return;
    engine::Vector3 p = target->LocalPosition();
    // Scales the current position, so a second call on the same target would move it again: y 400
    // at 1.25 becomes 500, then 625.
    p.y *= scaleHeightMultiple;
    target->SetLocalPosition(p);
}

// The outer buttons shift with their change in width while the middle one keeps its position.
// Widths are multiplied in place, so this belongs in the one-time setup.
void MainUICtrl::UIAdaptScale() {
    upBtn->SetWidthScale(scaleHeightValue, AdaptAlignment::Right);
    adBlockBtn->SetWidthScale(scaleHeightValue, AdaptAlignment::Middle);
    moneyBlockBtn->SetWidthScale(scaleHeightValue, AdaptAlignment::Left);
}

void MainUICtrl::ClickSettings() {
    SoundManager::GetInstance().PlayUIBtnClick();
    PopSettingUICtrl::Instance().Show();
}

void MainUICtrl::UpBtnClick() {
    PopToolsUICtrl::Instance().Show();
}

void MainUICtrl::MoneyBlockBtnClick() {
    if (!CanMapAddBlock()) return;
    UserInfo& user = UserInfo::GetInstance();
    // Payment comes before the block: when the coins are refused, no block is added and the
    // purchase is not counted.
    if (!user.CoinCost(static_cast<float>(moneyBlockCost))) return;
    MapAddBlock();
    user.CmnCoinBuyBlockCountChange();
}

void MainUICtrl::AdBlockBtnClick() {
    if (!CanMapAddBlock()) return;
    // The block is added only from the callback and only for a true result; a video that ends
    // without a reward changes nothing.
    GameZone::ShowISRewardVideo([this](bool rewarded) {
        if (rewarded) MapAddBlock();
    });
}

void MainUICtrl::ClickChampions() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // A refused click has already played its sound, and it leaves ChampionesClickCall waiting for
    // the next click that opens the leaderboard.
    if (!canSeeChampionesRank) return;
    UiHooks::Get().ShowPopChampions();
    if (ChampionesClickCall) {
        // Cleared before it runs: the callback may set a new one.
        std::function<void()> call = std::move(ChampionesClickCall);
        // A moved-from std::function holds an unspecified value, so it is emptied explicitly.
        ChampionesClickCall = nullptr;
        call();
    }
}

void MainUICtrl::CmnMoneyBuyBlockCountChange() {
    moneyBlockCost = GameZone::GetCmnMoneyBuyBlockCost();
    std::string title = "$";
    title += NumberExpand::ToStandardString(static_cast<int>(moneyBlockCost), false);
    moneyBlockBtn->SetTitle(title);
    // A new price can change whether the same balance is enough, so the face is judged again
    // although no coins moved.
    CheckMoneyAddBlockBtnEnable(UserInfo::GetInstance().Coin(), CanMapAddBlock());
}

void MainUICtrl::OnCoinChange(double nowCoin) {
    if (userCoinShow) {
        userCoinShow->text = "$";
        userCoinShow->text += NumberExpand::ToStandardString(static_cast<float>(nowCoin), false, true);
    }
    // Outside the text check, so the buy button follows the balance even without a coin text.
    CheckMoneyAddBlockBtnEnable(nowCoin, CanMapAddBlock());
}

void MainUICtrl::OnVideoAdAvailability(bool canPlay) {
    CheckAdAddBlockBtnEnable(canPlay, CanMapAddBlock());
}

// A free slot is a condition of both block buttons, so both are judged again, using the value
// reported rather than a fresh query.
void MainUICtrl::OnNotMapCanAddBlockCall(bool canAdd) {
    CheckMoneyAddBlockBtnEnable(UserInfo::GetInstance().Coin(), canAdd);
    CheckAdAddBlockBtnEnable(IsVideoAdCanPlay(), canAdd);
}

void MainUICtrl::ChampionsDataStateCall(bool isCompleted) {
    canSeeChampionesRank = isCompleted;
    // Once shown the badge stays: a later "not complete" only refuses its clicks.
    if (isCompleted) GameUtils::SetActive(championesRankGo, true);
}

void MainUICtrl::ChampionsRankChangeCall(int changeState, int newRank) {
    if (changeState == RANK_Upper) {
        // On a rise, the arrow and the new number wait for the fly animation's callback; newRank
        // is captured by value because this call may have returned by then. Ranks arrive counted
        // from zero, so 0 is shown as "#1".
        CurrencyFlyManager::Instance().ChampionsFly([this, newRank] {
            ShowArrow(championesUpperGo);
            SetChampionsRankShow(newRank + 1);
        });
    } else if (changeState == RANK_Init) {
        SetChampionsRankShow(newRank + 1);
    } else {
        // Every kind other than RANK_Upper and RANK_Init lands here and shows the down arrow.
        ShowArrow(championesDownerGo);
        SetChampionsRankShow(newRank + 1);
    }
}

namespace {

constexpr std::string_view StillClipSuffix = "_still";

// With reduced motion a mark shows still for as long as its clip runs: the still copy of the clip
// holds every track at its resting value (its last key), and its end hides the mark as before.
void ChooseStillClip(engine::Animation& animation, bool still) {
    // An earlier call may have left the still name as the default, so the suffix is stripped
    // first: "up_still" becomes "up". Without this, the moving clip could not be restored and
    // suffixes would pile up. With no default set, the first clip's name is used.
    std::string base = animation.defaultClip;
    if (base.empty() && !animation.clips.empty()) base = animation.clips.front().name;
    if (base.size() > StillClipSuffix.size() &&
        std::string_view(base).substr(base.size() - StillClipSuffix.size()) == StillClipSuffix)
        base.resize(base.size() - StillClipSuffix.size());
    if (!still) {
        animation.defaultClip = base;
        return;
    }
    const std::string name = base + std::string(StillClipSuffix);
    // The still copy is built once and found by name afterwards. If the source clip does not exist
    // either, the default clip stays as it was.
    if (!animation.GetClip(name)) {
        const engine::AnimationClip* source = animation.GetClip(base);
        if (!source) return;
        engine::AnimationClip clip = *source;
        clip.name = name;
        // Keys with the values 0, 80 and 60 become a single key at time 0 with the value 60.
        // Tracks without keys are left empty, as back() needs at least one.
        for (engine::AnimationTrack& track : clip.tracks)
            if (!track.keys.empty()) track.keys = {engine::Keyframe{0, track.keys.back().value}};
        animation.AddClip(std::move(clip));
    }
    animation.defaultClip = name;
}

}  // namespace

void MainUICtrl::ShowArrow(engine::SceneObject* arrowGo) {
    if (!arrowGo) return;
    auto* animation = arrowGo->GetComponent<engine::Animation>();
    // Chosen on every show and before the arrow is activated, so a change of the reduced-motion
    // setting applies from the next time it appears.
    if (animation) ChooseStillClip(*animation, GameZone::ReduceMotion());
    GameUtils::SetActive(arrowGo, true);
    // Shown again while still up: its clip starts over, so it still hides when that ends.
    if (animation) {
        animation->Rewind();
        animation->Play();
    }
}

bool MainUICtrl::CanMapAddBlock() const {
    return GameModelManager::Instance().NotInMapCanAdd();
}

bool MainUICtrl::IsVideoAdCanPlay() const {
    return RewardVideoAvailability::GetInstance().IsReady();
}

void MainUICtrl::CheckMoneyAddBlockBtnEnable(double userCoin, bool notMapCanAdd) {
    // A balance exactly equal to the price is enough: 50 coins enable the button at a price of 50.
    moneyBlockBtn->SetEnable(notMapCanAdd && userCoin >= static_cast<float>(moneyBlockCost));
}

void MainUICtrl::CheckAdAddBlockBtnEnable(bool adCanPlay, bool notMapCanAdd) {
    adBlockBtn->SetEnable(adCanPlay && notMapCanAdd);
}

// Both ways of getting a block, by coins and by video, end here; the callers have checked for a
// free slot beforehand.
void MainUICtrl::MapAddBlock() {
    GameModelManager::Instance().ClickNotMoneyAddBlock(1);
}

// Expects a rank counted from one; ChampionsRankChangeCall adds the 1 before calling.
void MainUICtrl::SetChampionsRankShow(int rank) {
    if (!championesRankShow) return;
    championesRankShow->text = "#" + std::to_string(rank);
}

}  // namespace game
