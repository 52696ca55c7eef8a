/*
 * Runs a timed spell of automatic block taps, from the press on its button until that button
 * slides back. A granted video leads to RobotStart, which stops the driver's own pulse and
 * registers TimeDowning with the scheduler. TimeDowning then counts the time down, taps at a fixed
 * tick interval and lets CheckRobotEnd undo what the start did. isRoboting bars a second start
 * while a run is on. InitUI comes first, because display steps are skipped for objects it has not
 * been given.
 */
#include "game/play/RobotFingerManager.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/StringUtils.h"
#include "game/play/MyTest.h"
#include "game/ui/SoundManager.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

RobotFingerManager& RobotFingerManager::Instance() {
    return engine::Runtime::Current().Get<RobotFingerManager>();
}

std::string RobotFingerManager::ButtonLabel(int seconds) {
    std::string number = std::to_string(seconds);
    return StringUtils::ConnectString({"FOR ", number, " SEC"});
}

// Answers RobotFingerTime_Start (45) while nothing has been stored under the key.
int RobotFingerManager::Get() const {
    return engine::Runtime::Current().Store().GetInt(KeysHelper::KEY_RobotFingerTime, RobotFingerTime_Start);
}

void RobotFingerManager::Set(int value) const {
    engine::Runtime::Current().Store().SetInt(KeysHelper::KEY_RobotFingerTime, value);
}

void RobotFingerManager::WriteLabel(int seconds) {
    if (robotFingerBtnTimeShow) robotFingerBtnTimeShow->text = ButtonLabel(seconds);
}

// Either object may be null; its part of the set-up is then skipped. The label is written only
// after the title lookup, because WriteLabel does nothing without the text component.
void RobotFingerManager::InitUI(engine::Vector2 screenSize, engine::SceneObject* button,
                                engine::SceneObject* icon) {
    engine::Runtime& runtime = engine::Runtime::Current();
    mainCamera = runtime.GetPhysics().MainCamera();
    screenWidthHalf = screenSize.x / 2;
    screenHeightHalf = screenSize.y / 2;
    robotFingerBtnGo = button;
    fingerIconGo = icon;
    if (button) {
        if (auto* b = button->GetComponent<engine::Button>())
            b->onPointerDown.AddListener([this] { ClickRobotFinger(); });
        if (engine::SceneObject* title = button->FindChild("Title"))
            robotFingerBtnTimeShow = title->GetComponent<engine::Text>();
        VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
        if (engine::SceneObject* ad = button->FindChild("AdIcon")) marks.AddAdIcon(ad);
        if (engine::SceneObject* loading = button->FindChild("LoadingIcon")) marks.AddLoadingIcon(loading);
    }
    WriteLabel(Get());
    if (icon) {
        if (engine::SceneObject* fill = icon->Find("Content/ImageFill"))
            fingerTimeFillImg = fill->GetComponent<engine::Image>();
        if (engine::SceneObject* time = icon->Find("Content/TimeValue"))
            fingerTimeShow = time->GetComponent<engine::Text>();
        icon->SetActive(false);
    }
}

void RobotFingerManager::ClickRobotFinger() {
    if (isRoboting) return;
    SoundManager::GetInstance().PlayUIBtnClick();
    // The answer comes through a callback, so the manager is looked up again at that point instead
    // of being captured.
    GameZone::ShowISRewardVideo([](bool granted) {
        if (granted) Instance().RobotFingerRewarded();
    });
}

// Checks isRoboting again, since a run may have begun between the click and the grant. The
// duration is read once, before it is raised: with 45 stored, this run lasts 45 seconds and 60 is
// stored for the next.
void RobotFingerManager::RobotFingerRewarded() {
    if (isRoboting) return;
    int t = Get();
    RobotStart(static_cast<float>(t));
    OnUseRobotFinger(t);
}

// Stops the driver's pulse first so that the two do not tap together; CheckRobotEnd starts it
// again. The DoClick here gives the first tap at once and sets the tick counter for those that
// follow.
void RobotFingerManager::RobotStart(float time) {
    if (MyTest* driver = MyTest::Instance()) driver->StopAutoClick();
    totalTime = time;
    timeDowning = time;
    UpdateTimeDownShow(time);
    DoClick();
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance()) {
        // Removing before registering keeps a single registration, so a repeated start cannot make
        // the time run down twice as fast.
        scheduler->removeLoop(LoopAction::Bind<&RobotFingerManager::TimeDowning>(this));
        scheduler->registLoop(LoopAction::Bind<&RobotFingerManager::TimeDowning>(this));
    }
    FingerIconPos();
    if (fingerIconGo) fingerIconGo->SetActive(true);
    HideRobotFingerBtn();
    isRoboting = true;
}

void RobotFingerManager::TimeDowning() {
    timeDowning -= engine::Runtime::Current().Clock().DeltaTime();
    float s = std::floor(timeDowning);
    // The text is rewritten only when the whole second changes: going from 44.02 to 43.99 changes
    // the floor from 44 to 43, while 43.99 to 43.97 leaves the text alone.
    if (s != timeDowningInt) UpdateTimeDownShow(s);
    // The fill is the share of time left, so 30 of 45 seconds gives about 0.67; the check on
    // totalTime avoids a division by zero.
    if (fingerTimeFillImg && totalTime > 0) fingerTimeFillImg->SetFillAmount(timeDowning / totalTime);
    // DoClick resets the counter to 6, so the tap comes on the sixth tick after the previous one.
    if (--clickFrameNow <= 0) DoClick();
    CheckRobotEnd();
}

void RobotFingerManager::DoClick() {
    clickFrameNow = ClickFrame;
    GameModelManager::Instance().AutoClick(true, nullptr);
}

// Does nothing while time is left. At zero or below it reverses RobotStart: the loop goes, the
// icon is hidden, the driver's pulse resumes and the button returns.
void RobotFingerManager::CheckRobotEnd() {
    if (timeDowning > 0) return;
    isRoboting = false;
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->removeLoop(LoopAction::Bind<&RobotFingerManager::TimeDowning>(this));
    if (fingerIconGo) fingerIconGo->SetActive(false);
    if (MyTest* driver = MyTest::Instance()) driver->StartAutoClick();
    ShowRobotFingerBtn();
}

void RobotFingerManager::FingerIconPos() {
    if (!fingerIconGo || !mainCamera) return;
    engine::Vector3 screen =
        mainCamera->WorldToScreenPoint(GameModelManager::Instance().GetMapZeroBlockPos());
    // The camera answers in pixels and the icon lives in canvas units: the offset from the screen's
    // centre is taken in canvas units, so the icon sits by the block at any window size.
    engine::Vector2 local = engine::UiSystem::AnchoredPositionAt(*fingerIconGo, {screen.x, screen.y});
    fingerIconGo->SetLocalPosition({local.x + FingerIconOffestPos.x, local.y + FingerIconOffestPos.y, 0});
}

// Remembers the shown value in timeDowningInt, which TimeDowning compares with the next floor.
void RobotFingerManager::UpdateTimeDownShow(float show) {
    timeDowningInt = show;
    if (fingerTimeShow) fingerTimeShow->text = std::to_string(static_cast<long long>(show));
}

void RobotFingerManager::OnUseRobotFinger(int old) {
    Set(old + RobotFingerTime_OnceAdd);
    WriteLabel(old + RobotFingerTime_OnceAdd);
}

// Lowers the stored duration to one of two levels: 90 or more becomes 90, anything less becomes
// 45. So 120 falls to 90, and 75 falls to 45.
void RobotFingerManager::NewDayCheck() {
    int v = Get() >= RobotFingerTime_Split ? RobotFingerTime_Split : RobotFingerTime_Start;
    WriteLabel(v);
    Set(v);
}

void RobotFingerManager::HideRobotFingerBtn() {
    if (!robotFingerBtnGo) return;
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    tweens.Kill(btnTween_);
    engine::Vector3 p = robotFingerBtnGo->LocalPosition();
    engine::SceneObject* button = robotFingerBtnGo;
    // Only x is animated, and the button is switched off when the slide ends, so it stays visible
    // on its way out.
    btnTween_ =
        tweens.LocalMove(button, {RobotFingerBtnHide_X, p.y, p.z},
                         engine::TweenDesc{.duration = BtnSlideTime}, [button] { button->SetActive(false); });
}

void RobotFingerManager::ShowRobotFingerBtn() {
    if (!robotFingerBtnGo) return;
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    // A hide slide still under way would pull against this one, so the button's tweens are dropped
    // first. It then starts from the hidden x, which makes the slide cover the full 294 units from
    // -750 to -456.
    tweens.KillAll(robotFingerBtnGo);
    engine::Vector3 p = robotFingerBtnGo->LocalPosition();
    robotFingerBtnGo->SetLocalPosition({RobotFingerBtnHide_X, p.y, p.z});
    robotFingerBtnGo->SetActive(true);
    btnTween_ = tweens.LocalMove(robotFingerBtnGo, {RobotFingerBtnShow_X, p.y, p.z},
                                 engine::TweenDesc{.duration = BtnSlideTime});
}

// Hides the button at once, without a slide, leaving it at the same x and inactive state that
// HideRobotFingerBtn ends with.
void RobotFingerManager::HideBtn() {
    if (!robotFingerBtnGo) return;
    engine::Runtime::Current().Tweens().KillAll(robotFingerBtnGo);
    engine::Vector3 p = robotFingerBtnGo->LocalPosition();
    robotFingerBtnGo->SetLocalPosition({RobotFingerBtnHide_X, p.y, p.z});
    robotFingerBtnGo->SetActive(false);
}

}  // namespace game
