#pragma once
// Keeps every video mark in step with rewarded-video readiness: the ad picture shows while a video
// is ready, otherwise the loading spinner shows and turns 3 degrees a frame.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class VideoAdAvailabilityUIManager {
public:
    static constexpr int Zmin = -180;
    static constexpr int Zmax = 180;
    static constexpr int StepDegrees = 3;

    // Made on first use: registers for readiness changes and puts the spinner on the scheduler's
    // per-frame loops (the scheduler is made if there is none yet).
    static VideoAdAvailabilityUIManager& GetInstance();
    VideoAdAvailabilityUIManager();
    VideoAdAvailabilityUIManager(const VideoAdAvailabilityUIManager&) = delete;
    VideoAdAvailabilityUIManager& operator=(const VideoAdAvailabilityUIManager&) = delete;

    // Each icon is kept once; it is shown or hidden at once to match the readiness.
    void AddAdIcon(engine::SceneObject* icon);
    void AddLoadingIcon(engine::SceneObject* icon);
    void OnVideoAdAvailabilityChange(bool canPlay);
    // The per-frame step: turns the spinners while no video is ready.
    void Update();

    bool IsCanPlay() const { return isCanPlay; }
    int NowValue() const { return nowValue; }
    const std::vector<engine::Handle<engine::SceneObject>>& LoadingIcons() const { return loadingIconsGo; }
    const std::vector<engine::Handle<engine::SceneObject>>& AdIcons() const { return adIconsGo; }

private:
    void DropGone();

    std::vector<engine::Handle<engine::SceneObject>> loadingIconsGo;
    // The spinners' transforms are their objects here; kept apart to follow the same order.
    std::vector<engine::Handle<engine::SceneObject>> loadingIconsTrans;
    std::int32_t loadingIconsTransCount = 0;
    std::vector<engine::Handle<engine::SceneObject>> adIconsGo;
    bool isCanPlay = false;
    std::int32_t nowValue = 0;
    engine::Vector3 rotation{};
    engine::Quaternion rotationQua{};
};

}  // namespace game
