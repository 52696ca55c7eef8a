#pragma once
// The robot finger: a booster bought with a rewarded video that taps the earning blocks ten times
// a second (every sixth frame at 60 frames per second) in place of the automatic pulse, for a
// stored number of seconds that grows by 15 with each use and falls back on a new day.

#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
class Camera;
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class RobotFingerManager {
public:
    static constexpr float RobotFingerBtnShow_X = -456;
    static constexpr float RobotFingerBtnHide_X = -750;
    static constexpr float BtnSlideTime = 0.3f;
    static constexpr engine::Vector2 FingerIconOffestPos{90, -150};
    static constexpr int RobotFingerTime_Start = 45;
    static constexpr int RobotFingerTime_OnceAdd = 15;
    static constexpr int RobotFingerTime_Split = 90;
    static constexpr int ClickFrame = 6;

    static RobotFingerManager& Instance();

    engine::Handle<engine::Camera> mainCamera;
    float screenWidthHalf = 0, screenHeightHalf = 0;
    engine::Handle<engine::SceneObject> robotFingerBtnGo;
    engine::Handle<engine::Text> robotFingerBtnTimeShow;
    engine::Handle<engine::SceneObject> fingerIconGo;
    engine::Handle<engine::Image> fingerTimeFillImg;
    engine::Handle<engine::Text> fingerTimeShow;
    bool isRoboting = false;
    float totalTime = 0;
    float timeDowning = 0;
    float timeDowningInt = 0;
    int clickFrameNow = 0;

    // Set-up by the main display: the screen size and the objects "RobotFingerBtn" and "RobotFinger".
    void InitUI(engine::Vector2 screenSize, engine::SceneObject* button, engine::SceneObject* icon);

    int Get() const;
    void Set(int value) const;
    int GetRobotFingerTime() const { return Get(); }

    void ClickRobotFinger();
    // A rewarded video on the button: the booster runs for the stored duration, the next lasts longer.
    void RobotFingerRewarded();
    void RobotStart(float time);
    void TimeDowning();
    void DoClick();
    void CheckRobotEnd();
    void FingerIconPos();
    void UpdateTimeDownShow(float show);
    void OnUseRobotFinger(int old);
    void NewDayCheck();
    void ShowRobotFingerBtn();
    void HideRobotFingerBtn();
    void HideBtn();

    // "FOR 45 SEC"
    static std::string ButtonLabel(int seconds);

private:
    void WriteLabel(int seconds);
    engine::TweenHandle btnTween_{};
};

}  // namespace game
