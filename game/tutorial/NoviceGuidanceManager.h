#pragma once
// The tutorial: leads a new player through eight fixed steps (buy a free block, drag it onto the
// machine, tap it, buy a second one, merge, drag the merged block onto the machine, tap again, open
// the leaderboard). Each step shows a short instruction, a finger that taps in place or slides
// along a drag path, and the tutorial's own buy button; the last one dims the screen. While a step
// is open the main layer of the display is hidden. Each step ends on its own event (a purchase
// through the tutorial button, the board's next earning blocks, a coin change, a merge, three
// seconds, the leaderboard opened), and every completed step is saved at once, so a player who
// leaves resumes at the first step not completed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/TweenSystem.h"
#include "game/tutorial/NoviceGuidance.h"

namespace engine {
class Animation;
class Camera;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameBaseBtn;

class NoviceGuidanceManager {
public:
    static constexpr std::array<NoviceGuidance, 9> GuideStepsOrders{NoviceGuidance::FreeBuyBlock1,
                                                                    NoviceGuidance::DragBlock1ToMachine,
                                                                    NoviceGuidance::ClickBlock1EarnFaster,
                                                                    NoviceGuidance::MoneyBuyBlock1,
                                                                    NoviceGuidance::DragMachineBlock1ToMerge,
                                                                    NoviceGuidance::DragBlock2ToMachine,
                                                                    NoviceGuidance::ClickBlock2EarnFaster,
                                                                    NoviceGuidance::OpenChampionsRank,
                                                                    NoviceGuidance::Completed};
    // Added to every finger position (canvas units).
    static constexpr engine::Vector2 GuideFingerOffest{27, 0};
    // Seconds per pass of the drag hint.
    static constexpr float GuideFingerMoveTime = 2.0f;
    // How long the second tapping step stays open.
    static constexpr float ClickBlock2Time = 3.0f;
    static constexpr float DesignHeight = 1920.0f;

    static NoviceGuidanceManager& Instance();

    NoviceGuidanceManager();
    ~NoviceGuidanceManager();
    NoviceGuidanceManager(const NoviceGuidanceManager&) = delete;
    NoviceGuidanceManager& operator=(const NoviceGuidanceManager&) = delete;

    // Whether the tutorial was unfinished when the saved steps were loaded; stays so for the run.
    bool InGuide();
    // Loads the completed steps (once per run).
    void Init();
    // Wires the tutorial layer (screenSize in UI canvas units); a finished tutorial only hides the
    // layer and the mask.
    void InitUI(engine::Vector2 screenSize, engine::SceneObject* guide, engine::SceneObject* mask);
    // Opens the first step not completed, or records the end when all are.
    void StartGuide();
    void SetGuide(NoviceGuidance step);
    // The tutorial buy button: with a free waiting slot and enough coins, pays and adds a block of value 1.
    void ClickMoneyBlock();

    void CheckMoneyBlockBtnEnable(double userCoin);
    void SetMoneyBlockCost();
    void SetMoneyBlockCost(std::int32_t cost);
    void SetMask(NoviceGuidance step);
    void SetMaskVisible(bool visible);
    // An empty text hides the instruction box.
    void SetPageTip(std::string_view text);
    // Shows or hides the tutorial layer and the mask together.
    void SetVisible(bool visible);
    // Records a completed step and saves the whole list.
    void AddGuideStep(NoviceGuidance step);

    // The finger taps in place at a position of the tutorial layer.
    void SetGuideFinger(engine::Vector2 targetPos);
    // The finger slides, again and again, from startTarget (wherever it is at each pass) to endPos.
    void SetGuideFinger(engine::SceneObject* startTarget, engine::Vector2 endPos);
    void StartGuideFingerMove();
    void StopGuideFingerMove();
    void StopGuideFingerClick();

    // The finger's local position that puts it over a world point (without the finger's offset).
    engine::Vector2 GetScreenPos(engine::Vector3 worldPos) const;
    // The target's local y times the height ratio.
    void UIAdaptPos(engine::SceneObject* target) const;

    // The instruction of a step; empty when the step has none.
    static std::string_view GetPageTips(NoviceGuidance step);

    // The step open now; Completed once the tutorial is over (or was over at load), None before it starts.
    NoviceGuidance CurrentStep();
    const std::vector<std::int32_t>& CompletedSteps();
    std::int32_t MoneyBlockCost() const { return moneyBlockCost; }
    GameBaseBtn& MoneyBlockBtn() { return *moneyBlockBtn; }
    bool FingerTapping() const { return fingerClicking_; }
    bool FingerSliding() const;

    // Step action after a purchase through the tutorial button.
    std::function<void()> moneyBlockCall;
    // Step action when a check finds the tutorial button enabled.
    std::function<void()> OnMoneyEnoughCall;

private:
    void DataInit();
    bool IsCompleted(NoviceGuidance step) const;
    void OnUserCoinChange(double userCoin);
    void OnCmnMoneyBuyBlockCountChange();
    void RefreshMoneyBlockBtnFace(double userCoin);
    void PlayFingerClick();
    void OnFingerClickEnd();
    void OnFingerPassEnd();
    engine::Vector2 UiPosOf(engine::SceneObject* uiTarget) const;
    engine::Vector2 FirstWaitingBlockPos() const;
    engine::SceneObject* SlideStartFallback() const;

    // Whether the layer is wired and still there (it goes with its scene).
    bool UiReady() const { return uiReady_ && guideUIGo; }

    bool loaded_ = false;
    bool uiReady_ = false;
    NoviceGuidance currentStep_ = NoviceGuidance::None;
    std::vector<std::int32_t> noviceGuidancesSteps;
    bool isInGuide = false;
    // The stored value was unusable; it is kept aside before the first save replaces it.
    bool damaged_ = false;

    float scaleHeightMultiple = 1;
    engine::Handle<engine::Camera> mainCamera;
    engine::Handle<engine::SceneObject> guideUIGo;
    engine::Handle<engine::SceneObject> guideMaskGo;
    engine::Handle<engine::SceneObject> pageTipGo;
    engine::Handle<engine::Text> pageTipShow;
    std::unique_ptr<GameBaseBtn> moneyBlockBtn;
    std::int32_t moneyBlockCost = 0;
    engine::Handle<engine::SceneObject> championsIconTrans;
    engine::Handle<engine::SceneObject> guideFingerGo;
    engine::Handle<engine::SceneObject> guideFingerTrans;
    engine::Handle<engine::Animation> guideFingerClickAni;
    // A slide's start object may be merged away while the hint still runs: the handle is then
    // empty and the step's own start takes its place.
    engine::Handle<engine::SceneObject> guideFingerStartTarget;
    engine::Vector2 guideFingerEndPos{};

    bool fingerClicking_ = false;
    engine::TweenHandle fingerMove_{};
};

}  // namespace game
