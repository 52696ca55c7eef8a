/*
 * Leads a new player through the steps of GuideStepsOrders, one at a time. StartGuide finds the
 * first step not yet saved, and SetGuide shows it and sets a callback on whatever finishes it: a
 * purchase, a drop, a merge, enough coins, a delay or a button press. That callback saves the step
 * through AddGuideStep and calls StartGuide again, so the saved list alone decides what comes next
 * and a restart resumes at the first unsaved step. InitUI has to run before StartGuide, because it
 * finds the objects the steps use and registers for coin, price and slot changes.
 */
#include "game/tutorial/NoviceGuidanceManager.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/board/GameModelManager.h"
#include "game/core/DamagedValues.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/UserInfo.h"
#include "game/foundation/AnimationCall.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/foundation/StringUtils.h"
#include "game/ui/GameBaseBtn.h"
#include "game/ui/MainUICtrl.h"

namespace game {

namespace {

constexpr std::string_view FingerClickClip = "click";

engine::Runtime& Rt() {
    return engine::Runtime::Current();
}

// Compares in 64 bits, before any narrowing. Cut down to 32 bits first, a stored -4294967295 would
// turn into 1 and pass for a real step.
bool IsKnownStep(std::int64_t value) {
    for (NoviceGuidance step : NoviceGuidanceManager::GuideStepsOrders)
        if (static_cast<std::int64_t>(step) == value) return true;
    return false;
}

}  // namespace

NoviceGuidanceManager& NoviceGuidanceManager::Instance() {
    return Rt().Get<NoviceGuidanceManager>();
}

// The button wrapper exists from construction on, so the methods use it without a null test;
// InitUI later gives it its scene object.
NoviceGuidanceManager::NoviceGuidanceManager() : moneyBlockBtn(std::make_unique<GameBaseBtn>()) {}

// Defined here, where GameBaseBtn is a complete type, as the unique_ptr needs that to delete it.
NoviceGuidanceManager::~NoviceGuidanceManager() = default;

// ---- saved steps ----

void NoviceGuidanceManager::Init() {
    DataInit();
}

// Loads the saved steps first, so the answer does not depend on Init having been called.
bool NoviceGuidanceManager::InGuide() {
    DataInit();
    return isInGuide;
}

// The reference is to the live list, in the order the steps were finished. AddGuideStep may grow
// it, so iterators must not be kept across that call.
const std::vector<std::int32_t>& NoviceGuidanceManager::CompletedSteps() {
    DataInit();
    return noviceGuidancesSteps;
}

NoviceGuidance NoviceGuidanceManager::CurrentStep() {
    DataInit();
    // Both tests are needed: isInGuide is worked out when the list is loaded, while the last step
    // may be saved later in the same run.
    if (!isInGuide || IsCompleted(NoviceGuidance::Completed)) return NoviceGuidance::Completed;
    return currentStep_;
}

// Reads the saved steps once; later calls return at once. Whatever the store holds, the result is
// a list of known steps without repeats, and unusable data gives an empty list, which starts the
// tutorial from the beginning.
void NoviceGuidanceManager::DataInit() {
    if (loaded_) return;
    loaded_ = true;
    noviceGuidancesSteps.clear();
    engine::PreferenceStore& store = Rt().Store();
    const std::string_view key = KeysHelper::KEY_NoviceGuidance;
    // The type is checked before reading, so only a value stored as text goes to GetString and the
    // parser.
    engine::PrefType type = store.TypeOf(key);
    std::string text = type == engine::PrefType::String ? store.GetString(key, "") : std::string();
    nlohmann::json parsed;
    // Absent or empty: nothing done yet. A number stored under the key is as unusable as bad text.
    bool ok = type == engine::PrefType::None || (type == engine::PrefType::String && text.empty());
    if (!ok && type == engine::PrefType::String) {
        // With exceptions turned off, bad text gives a discarded value. That is not an array, so
        // it takes the same path as JSON of the wrong shape.
        parsed = nlohmann::json::parse(text, nullptr, false);
        ok = parsed.is_array();
        // A single element that is not an integer, as in [1, 2.5], rejects the whole array, so no
        // half-understood list is used.
        if (ok)
            for (const nlohmann::json& item : parsed)
                if (!item.is_number_integer()) {
                    ok = false;
                    break;
                }
    }
    if (!ok) {
        // Read as nothing done; the value stays in the store until the first save keeps it aside.
        damaged_ = true;
        engine::Log::Warning(StringUtils::ConnectString({"NoviceGuidanceManager: stored \"", key,
                                                         "\" is not a JSON array of integers; kept under \"",
                                                         DamagedValues::CopiesKey(key), "\""}));
    } else if (parsed.is_array()) {
        // Integers that name no step are skipped without calling the value damaged, and repeats
        // are dropped: [1, 2, 2, 9] leaves 1 and 2. The next save writes this shortened list back.
        for (const nlohmann::json& item : parsed) {
            // Unsigned values above the signed range are no step either.
            if (item.is_number_unsigned() && item.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
                continue;
            std::int64_t value = item.get<std::int64_t>();
            if (!IsKnownStep(value)) continue;
            auto step = static_cast<std::int32_t>(value);
            if (std::find(noviceGuidancesSteps.begin(), noviceGuidancesSteps.end(), step) ==
                noviceGuidancesSteps.end())
                noviceGuidancesSteps.push_back(step);
        }
    }
    // An empty list, whether from a new player or from damaged data, counts as being in the
    // tutorial.
    isInGuide = !IsCompleted(NoviceGuidance::Completed);
}

// Looks at the list as it stands and loads nothing, since DataInit itself uses it; the public
// methods call DataInit before they get here.
bool NoviceGuidanceManager::IsCompleted(NoviceGuidance step) const {
    auto value = static_cast<std::int32_t>(step);
    return std::find(noviceGuidancesSteps.begin(), noviceGuidancesSteps.end(), value) !=
           noviceGuidancesSteps.end();
}

// Saves the whole list after each new step, so stopping the game loses at most the step in
// progress. With 1 and 2 done, adding 3 stores [1,2,3]. A step already present returns before
// anything is written.
void NoviceGuidanceManager::AddGuideStep(NoviceGuidance step) {
    DataInit();
    if (IsCompleted(step)) return;
    noviceGuidancesSteps.push_back(static_cast<std::int32_t>(step));
    engine::PreferenceStore& store = Rt().Store();
    if (damaged_) {
        // Nothing else writes this key: the store still holds the value as it was found.
        damaged_ = false;
        // This has to come before SetString below, which replaces the damaged value. Clearing the
        // flag first limits the copy to the first save.
        DamagedValues::KeepAside(store, KeysHelper::KEY_NoviceGuidance,
                                 engine::WallClock::Current().NowUtcMilliseconds());
    }
    nlohmann::json array = nlohmann::json::array();
    for (std::int32_t value : noviceGuidancesSteps) array.push_back(value);
    store.SetString(KeysHelper::KEY_NoviceGuidance, array.dump());
}

// ---- the layer ----

void NoviceGuidanceManager::InitUI(engine::Vector2 screenSize, engine::SceneObject* guide,
                                   engine::SceneObject* mask) {
    DataInit();
    // The finger is aimed at blocks in the world through this camera; without one, GetScreenPos
    // returns an empty position.
    mainCamera = Rt().GetPhysics().MainCamera();
    scaleHeightMultiple = screenSize.y / DesignHeight;
    guideUIGo = guide;
    guideMaskGo = mask;
    // With the tutorial finished the layer is hidden and nothing is registered, so later coin
    // changes do no work here.
    if (!isInGuide) {
        SetVisible(false);
        return;
    }

    pageTipGo = GameUtils::GetChild("PageTip", guide);
    pageTipShow = GameUtils::GetChild<engine::Text>("Tip", pageTipGo);
    engine::SceneObject* buyGo = GameUtils::GetChild("MoneyBlockBtn", guide);
    moneyBlockBtn->Init(buyGo);
    // The handler stays the same for the whole tutorial. What a purchase means for the current
    // step is held in moneyBlockCall, which SetGuide exchanges.
    moneyBlockBtn->ClickCall = [this] { ClickMoneyBlock(); };
    championsIconTrans = GameUtils::GetChild("Column/RightTop/ChampionsIcon", guide);
    guideFingerGo = GameUtils::GetChild("GuideFinger", guide);
    guideFingerTrans = guideFingerGo;
    guideFingerClickAni = guideFingerGo ? guideFingerGo->GetComponent<engine::Animation>() : nullptr;
    if (guideFingerGo)
        if (auto* ended = guideFingerGo->GetComponent<AnimationCall>())
            ended->CompletedCall = [this] { OnFingerClickEnd(); };
    // Done before any step opens, since the buying steps place the finger by the button's
    // position. The scaling works in place, so a second call on the same object would move it
    // again.
    UIAdaptPos(pageTipGo);
    UIAdaptPos(buyGo);
    uiReady_ = true;

    UserInfo& user = UserInfo::GetInstance();
    // The listeners hold a pointer to this manager, so it has to stay alive while they can be
    // called. Coins affect whether the button is usable, and the purchase count affects its price.
    user.RegisterCoinChange([this](double userCoin) { OnUserCoinChange(userCoin); });
    user.RegisterCmnCoinBuyBlockCountChangeCall([this] { OnCmnMoneyBuyBlockCountChange(); });
    // The face also follows the waiting slots, so the button never looks usable with every slot
    // taken. Only the face: a step that waits for enough coins waits for a coin change.
    GameModelManager::Instance().RegisterNotMapCanAddBlockCall(
        [this](bool) { RefreshMoneyBlockBtnFace(UserInfo::GetInstance().Coin()); });
}

void NoviceGuidanceManager::UIAdaptPos(engine::SceneObject* target) const {
    if (!target) return;
    engine::Vector3 p = target->LocalPosition();
    p.y *= scaleHeightMultiple;
    target->SetLocalPosition(p);
}

// Turns the mask on together with the layer; SetMask then hides it again for the steps that do not
// dim the screen.
void NoviceGuidanceManager::SetVisible(bool visible) {
    GameUtils::SetActive(guideUIGo, visible);
    SetMaskVisible(visible);
}

void NoviceGuidanceManager::SetMaskVisible(bool visible) {
    GameUtils::SetActive(guideMaskGo, visible);
}

void NoviceGuidanceManager::SetMask(NoviceGuidance step) {
    bool dim = step == NoviceGuidance::OpenChampionsRank;
    SetMaskVisible(dim);
    // The buy button sits above the mask: while the screen is dimmed for the leaderboard it is
    // not offered, so only the leaderboard button takes presses.
    GameUtils::SetActive(moneyBlockBtn->Target(), !dim);
}

void NoviceGuidanceManager::SetPageTip(std::string_view text) {
    // An empty text hides the whole tip, so steps without a hint leave no empty box behind.
    GameUtils::SetActive(pageTipGo, !text.empty());
    if (pageTipShow) pageTipShow->text.assign(text);
}

// The views refer to string literals, so they stay valid. Steps that are explained by the finger
// alone get an empty view.
std::string_view NoviceGuidanceManager::GetPageTips(NoviceGuidance step) {
    switch (step) {
        case NoviceGuidance::FreeBuyBlock1:
        case NoviceGuidance::MoneyBuyBlock1:
            return "BUY A NEW BUTTON!";
        case NoviceGuidance::ClickBlock1EarnFaster:
        case NoviceGuidance::ClickBlock2EarnFaster:
            return "CLICK TO EARN FASTER!";
        case NoviceGuidance::DragMachineBlock1ToMerge:
            return "MERGE TO EARN MORE!";
        default:
            return {};
    }
}

// ---- steps ----

void NoviceGuidanceManager::StartGuide() {
    DataInit();
    // Either condition makes the call do nothing, so the driver may call this without testing
    // first.
    if (!isInGuide || !UiReady()) return;
    for (NoviceGuidance step : GuideStepsOrders) {
        // The list is searched rather than counted, so a missing step in the middle is shown
        // before the later ones. The loop handles one step and returns.
        if (IsCompleted(step)) continue;
        // Completed is a step like the others in the list, but it asks nothing of the player: once
        // all before it are saved, the layer closes, the main display comes back and it is saved
        // too.
        if (step == NoviceGuidance::Completed) {
            currentStep_ = NoviceGuidance::Completed;
            StopGuideFingerMove();
            StopGuideFingerClick();
            SetVisible(false);
            MainUICtrl::Instance().Show();
            AddGuideStep(NoviceGuidance::Completed);
        } else {
            // This comes before SetGuide, because showing the layer also shows the mask and
            // SetMask has to have the last word on it.
            SetVisible(true);
            MainUICtrl::Instance().Hide();
            SetGuide(step);
        }
        return;
    }
}

// Sets up what all steps share, then the finger and the callback that ends this one. A finishing
// callback stops its finger movement if needed, saves the step and calls StartGuide, in that
// order: without the save, StartGuide would open the same step again.
void NoviceGuidanceManager::SetGuide(NoviceGuidance step) {
    // Set first, since SlideStartFallback picks the finger's start from it when a slide begins
    // below.
    currentStep_ = step;
    SetMask(step);
    SetPageTip(GetPageTips(step));
    // Runs before the step below sets OnMoneyEnoughCall, so coins already in hand do not finish
    // ClickBlock1EarnFaster at the moment it opens.
    SetMoneyBlockCost();
    // Steps that do not wait for a purchase leave this empty: the button may still sell a block,
    // but the tutorial does not move on.
    moneyBlockCall = nullptr;

    GameModelManager& model = GameModelManager::Instance();
    switch (step) {
        case NoviceGuidance::FreeBuyBlock1:
            SetGuideFinger(moneyBlockBtn->LocalPosition());
            moneyBlockCall = [this] {
                AddGuideStep(NoviceGuidance::FreeBuyBlock1);
                StartGuide();
            };
            break;
        case NoviceGuidance::DragBlock1ToMachine:
        case NoviceGuidance::DragBlock2ToMachine:
            // The finger slides from the first waiting block to the first place on the machine,
            // showing the drag to make.
            SetGuideFinger(model.GetNotInMapFirstTarget(), GetScreenPos(model.GetMapZeroBlockPos()));
            CheckMoneyBlockBtnEnable(UserInfo::GetInstance().Coin());
            // Both drag steps share this code, so the step is captured by value to save the right
            // one.
            model.OnEnableMoneyCall = [this, step] {
                StopGuideFingerMove();
                AddGuideStep(step);
                StartGuide();
            };
            break;
        case NoviceGuidance::ClickBlock1EarnFaster:
            StopGuideFingerMove();
            SetGuideFinger(GetScreenPos(model.GetMapZeroBlockPos()));
            OnMoneyEnoughCall = [this] {
                // CheckMoneyBlockBtnEnable has moved this function out of the member before
                // calling it, so emptying the member does not destroy the lambda while it runs.
                OnMoneyEnoughCall = nullptr;
                StopGuideFingerClick();
                AddGuideStep(NoviceGuidance::ClickBlock1EarnFaster);
                StartGuide();
            };
            break;
        case NoviceGuidance::MoneyBuyBlock1:
            SetGuideFinger(moneyBlockBtn->LocalPosition());
            moneyBlockCall = [this] {
                // The next step wants the machine's block dragged, so the block just bought is
                // locked in its slot.
                GameModelManager::Instance().SetNotInMapDisableDrag();
                AddGuideStep(NoviceGuidance::MoneyBuyBlock1);
                StartGuide();
            };
            break;
        case NoviceGuidance::DragMachineBlock1ToMerge:
            // Only the board's block may move: it is the one to drop on its twin in the slots.
            model.SetNotInMapDisableDrag();
            // Buying stays possible during this step, and a block added after the lock above would
            // still be free to move, so every purchase locks the slots again.
            moneyBlockCall = [] { GameModelManager::Instance().SetNotInMapDisableDrag(); };
            SetGuideFinger(model.GetMapFirstGo(), FirstWaitingBlockPos());
            GameMergeAfterManager::Instance().OnMergeBlockCall = [this] {
                // The slots are unlocked before StartGuide runs, because a following drag step
                // needs a waiting block that can be moved.
                GameModelManager::Instance().SetNotInMapEnableDrag();
                StopGuideFingerMove();
                AddGuideStep(NoviceGuidance::DragMachineBlock1ToMerge);
                StartGuide();
            };
            break;
        // This step ends after a fixed time, ClickBlock2Time, whether or not the player taps; the
        // finger taps on the block until then.
        case NoviceGuidance::ClickBlock2EarnFaster: {
            StopGuideFingerMove();
            SetGuideFinger(GetScreenPos(model.GetMapZeroBlockPos()));
            auto done = [this] {
                StopGuideFingerClick();
                AddGuideStep(NoviceGuidance::ClickBlock2EarnFaster);
                StartGuide();
            };
            // The shared scheduler may not exist, in which case the runtime's own wait is used
            // with the guide object as its owner. Only one branch runs, so moving the callback in
            // both is fine.
            if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
                scheduler->Delay(ClickBlock2Time, std::move(done));
            else
                Rt().Waits().WaitSeconds(guideUIGo.Get(), ClickBlock2Time, std::move(done));
            break;
        }
        case NoviceGuidance::OpenChampionsRank:
            // The icon is a UI object, so its position goes through UiPosOf, not through the
            // camera as the blocks' positions do.
            SetGuideFinger(UiPosOf(championsIconTrans));
            MainUICtrl::Instance().ChampionesClickCall = [this] {
                StopGuideFingerClick();
                AddGuideStep(NoviceGuidance::OpenChampionsRank);
                StartGuide();
            };
            break;
        // Nothing to set up: StartGuide closes the tutorial itself when it reaches Completed.
        case NoviceGuidance::None:
        case NoviceGuidance::Completed:
            break;
    }
}

// ---- the tutorial buy button ----

void NoviceGuidanceManager::ClickMoneyBlock() {
    GameModelManager& model = GameModelManager::Instance();
    // Without a free slot the block would have nowhere to go: nothing is paid or counted.
    if (!model.NotInMapCanAdd()) return;
    UserInfo& user = UserInfo::GetInstance();
    // CoinCost both tests and takes the amount. If it refuses, the purchase is not counted and no
    // block appears.
    if (!user.CoinCost(static_cast<double>(moneyBlockCost))) return;
    // Counted only after paying, since the count listener works out the next price and overwrites
    // moneyBlockCost.
    user.CmnCoinBuyBlockCountChange();
    // The block is added before the step's callback runs, so the callback can lock it in its slot
    // and the next step can aim the finger at it.
    model.ClickNotMoneyAddBlock(1);
    // A copy: the call may open the next step, which replaces it.
    if (std::function<void()> call = moneyBlockCall) call();
}

void NoviceGuidanceManager::SetMoneyBlockCost() {
    SetMoneyBlockCost(GameZone::GetCmnMoneyBuyBlockCost());
}

// Stores the price before the check at the end, which compares the coins with it. A price of 0
// reads FREE, and the button then depends only on a free slot.
void NoviceGuidanceManager::SetMoneyBlockCost(std::int32_t cost) {
    moneyBlockCost = cost;
    if (cost == 0) {
        moneyBlockBtn->SetTitle("FREE");
    } else {
        // Written as every coin amount is, like the main display's own buy button.
        std::string title = "$";
        title += NumberExpand::ToStandardString(static_cast<int>(cost), false);
        moneyBlockBtn->SetTitle(title);
    }
    CheckMoneyBlockBtnEnable(UserInfo::GetInstance().Coin());
}

// Both conditions have to hold: at a price of 50, 50 coins are enough and 49 are not, and with all
// slots taken no amount is.
void NoviceGuidanceManager::RefreshMoneyBlockBtnFace(double userCoin) {
    moneyBlockBtn->SetEnable(GameModelManager::Instance().NotInMapCanAdd() &&
                             userCoin >= static_cast<double>(moneyBlockCost));
}

// Beyond the face, this is what ends a step that waits for coins. The waiting call runs once, and
// only when the button is really usable, so a full row of slots delays it as too few coins do.
void NoviceGuidanceManager::CheckMoneyBlockBtnEnable(double userCoin) {
    RefreshMoneyBlockBtnFace(userCoin);
    if (moneyBlockBtn->Enable() && OnMoneyEnoughCall) {
        // Taken out first: the call opens the next step, which may set a new one.
        std::function<void()> call = std::move(OnMoneyEnoughCall);
        OnMoneyEnoughCall = nullptr;
        call();
    }
}

void NoviceGuidanceManager::OnUserCoinChange(double userCoin) {
    CheckMoneyBlockBtnEnable(userCoin);
}

// A changed price goes through the same check as changed coins, so it can end a waiting step as
// well.
void NoviceGuidanceManager::OnCmnMoneyBuyBlockCountChange() {
    SetMoneyBlockCost(GameZone::GetCmnMoneyBuyBlockCost());
}

// ---- the finger ----

engine::Vector2 NoviceGuidanceManager::GetScreenPos(engine::Vector3 worldPos) const {
    // Both the camera and the finger are needed, because the result is relative to the finger's
    // own place in the canvas. Without either, an empty position is returned.
    if (!mainCamera || !guideFingerTrans) return {};
    engine::Vector3 screen = mainCamera->WorldToScreenPoint(worldPos);
    // The camera answers in pixels and the finger lives in canvas units.
    return engine::UiSystem::AnchoredPositionAt(*guideFingerTrans, {screen.x, screen.y});
}

// Goes from the target's own origin to the screen and from there to the finger's canvas units, so
// target and finger may have different parents.
engine::Vector2 NoviceGuidanceManager::UiPosOf(engine::SceneObject* uiTarget) const {
    if (!uiTarget || !guideFingerTrans) return {};
    return engine::UiSystem::AnchoredPositionAt(*guideFingerTrans,
                                                engine::UiSystem::LocalToScreen(*uiTarget, {0, 0}));
}

engine::Vector2 NoviceGuidanceManager::FirstWaitingBlockPos() const {
    GameModelManager& model = GameModelManager::Instance();
    if (engine::SceneObject* block = model.GetNotInMapFirstTarget()) return GetScreenPos(block->Position());
    // No block waits yet (one may still be bought): point at the first slot.
    if (engine::SceneObject* slots = model.WaitingSlotsObject())
        return GetScreenPos(slots->TransformPoint(model.WaitingSlotPositions()[0]));
    return {};
}

// The tapping finger, which stays in one place. Any slide is stopped first, as its tween would
// otherwise go on moving the finger away from here.
void NoviceGuidanceManager::SetGuideFinger(engine::Vector2 targetPos) {
    StopGuideFingerMove();
    if (guideFingerTrans)
        guideFingerTrans->SetLocalPosition(
            {targetPos.x + GuideFingerOffest.x, targetPos.y + GuideFingerOffest.y, 0});
    PlayFingerClick();
}

// The sliding finger. The start is kept as an object so that each pass begins where it is at that
// moment, while the end is fixed once with the offset already added.
void NoviceGuidanceManager::SetGuideFinger(engine::SceneObject* startTarget, engine::Vector2 endPos) {
    StopGuideFingerClick();
    guideFingerStartTarget = startTarget;
    guideFingerEndPos = endPos + GuideFingerOffest;
    StartGuideFingerMove();
}

// Covers only the three steps that slide, by asking the model again for the object that SetGuide
// began with. Other steps get null.
engine::SceneObject* NoviceGuidanceManager::SlideStartFallback() const {
    GameModelManager& model = GameModelManager::Instance();
    switch (currentStep_) {
        case NoviceGuidance::DragBlock1ToMachine:
        case NoviceGuidance::DragBlock2ToMachine:
            return model.GetNotInMapFirstTarget();
        case NoviceGuidance::DragMachineBlock1ToMerge:
            return model.GetMapFirstGo();
        default:
            return nullptr;
    }
}

void NoviceGuidanceManager::StartGuideFingerMove() {
    StopGuideFingerClick();
    if (!guideFingerTrans) return;
    // The start object may have gone (merged away, say): the step's own start takes its place.
    if (!guideFingerStartTarget) guideFingerStartTarget = SlideStartFallback();
    // With no start object at all the pass begins at its end, so the finger rests on the goal
    // instead of jumping to a wrong place.
    engine::Vector2 start = guideFingerStartTarget
                                ? GetScreenPos(guideFingerStartTarget->Position()) + GuideFingerOffest
                                : guideFingerEndPos;
    guideFingerTrans->SetLocalPosition({start.x, start.y, 0});
    engine::TweenSystem& tweens = Rt().Tweens();
    // Any earlier pass is ended before the new one starts, so two tweens never pull at the finger
    // together.
    tweens.Kill(fingerMove_);
    fingerMove_ = tweens.LocalMove(guideFingerTrans, {guideFingerEndPos.x, guideFingerEndPos.y, 0},
                                   {.duration = GuideFingerMoveTime, .ease = engine::Ease::InOutSine},
                                   [this] { OnFingerPassEnd(); });
}

void NoviceGuidanceManager::OnFingerPassEnd() {
    // The finished pass is forgotten before the next begins. Going through StartGuideFingerMove
    // reads the start position anew, so the finger follows a block that has moved.
    fingerMove_ = {};
    StartGuideFingerMove();
}

void NoviceGuidanceManager::StopGuideFingerMove() {
    // Killing the running pass also ends the repetition: only a finished pass starts the next.
    Rt().Tweens().Kill(fingerMove_);
    fingerMove_ = {};
}

// True while a pass is running; tapping does not count as sliding.
bool NoviceGuidanceManager::FingerSliding() const {
    return Rt().Tweens().IsRunning(fingerMove_);
}

void NoviceGuidanceManager::PlayFingerClick() {
    // The flag tells OnFingerClickEnd to repeat the clip, so it is set before the clip can reach
    // its end.
    fingerClicking_ = true;
    if (guideFingerClickAni) guideFingerClickAni->Play(FingerClickClip);
}

void NoviceGuidanceManager::OnFingerClickEnd() {
    // One press per clip: it starts over for as long as the finger taps.
    if (fingerClicking_ && guideFingerClickAni) guideFingerClickAni->Play(FingerClickClip);
}

void NoviceGuidanceManager::StopGuideFingerClick() {
    // Cleared before the clip is stopped, so an end call arriving from here on does not start it
    // again.
    fingerClicking_ = false;
    if (guideFingerClickAni) guideFingerClickAni->Stop();
    // A clip stopped halfway can leave the finger scaled, so the normal size is restored for the
    // next slide or tap.
    if (guideFingerTrans) guideFingerTrans->SetLocalScale({1, 1, 1});
}

}  // namespace game
