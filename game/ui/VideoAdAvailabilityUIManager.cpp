/*
 * Switches ad pictures and loading spinners as rewarded-video readiness changes, and turns the
 * spinners while no video is ready. The constructor subscribes to readiness and joins the
 * scheduler's loops; from then on OnVideoAdAvailabilityChange flips the visibility and Update does
 * the turning. Marks can be added later and take the current state at once.
 */
#include "game/ui/VideoAdAvailabilityUIManager.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/RewardVideoAvailability.h"

namespace game {

VideoAdAvailabilityUIManager& VideoAdAvailabilityUIManager::GetInstance() {
    return engine::Runtime::Current().Get<VideoAdAvailabilityUIManager>();
}

VideoAdAvailabilityUIManager::VideoAdAvailabilityUIManager() {
    engine::Runtime& runtime = engine::Runtime::Current();
    // This callback and the loop below both keep a plain this, so the manager must stay at one
    // address for as long as either can be called.
    RewardVideoAvailability::GetInstance().Register(
        [this](bool canPlay) { OnVideoAdAvailabilityChange(canPlay); });
    CoroutineUtils* scheduler = CoroutineUtils::Instance();
    if (!scheduler) scheduler = &CoroutineUtils::CreatePersistent(runtime.GetWorld());
    scheduler->registLoop(LoopAction::Bind<&VideoAdAvailabilityUIManager::Update>(this));
}

void VideoAdAvailabilityUIManager::AddAdIcon(engine::SceneObject* icon) {
    // Null is ignored like a repeat, so the result of a failed lookup can be passed straight in.
    if (!icon || std::find(adIconsGo.begin(), adIconsGo.end(), icon) != adIconsGo.end()) return;
    adIconsGo.push_back(icon);
    GameUtils::SetActive(icon, isCanPlay);
}

void VideoAdAvailabilityUIManager::AddLoadingIcon(engine::SceneObject* icon) {
    if (!icon || std::find(loadingIconsGo.begin(), loadingIconsGo.end(), icon) != loadingIconsGo.end())
        return;
    loadingIconsGo.push_back(icon);
    loadingIconsTrans.push_back(icon);
    // Update loops up to this count, so it has to be refreshed whenever loadingIconsTrans changes,
    // here and in DropGone.
    loadingIconsTransCount = static_cast<std::int32_t>(loadingIconsTrans.size());
    GameUtils::SetActive(icon, !isCanPlay);
}

void VideoAdAvailabilityUIManager::OnVideoAdAvailabilityChange(bool canPlay) {
    isCanPlay = canPlay;
    DropGone();
    for (engine::SceneObject* icon : loadingIconsGo) GameUtils::SetActive(icon, !canPlay);
    for (engine::SceneObject* icon : adIconsGo) GameUtils::SetActive(icon, canPlay);
}

void VideoAdAvailabilityUIManager::Update() {
    // The angle is kept while a video is ready, so the spinners later go on from where they
    // stopped.
    if (isCanPlay) return;
    // Counts down by 3: after -180 comes -183, which is below Zmin and becomes 180. Since -180 and
    // 180 degrees are the same orientation, the wrap causes no visible jump.
    nowValue -= StepDegrees;
    if (nowValue < Zmin) nowValue = Zmax;
    rotation = {0, 0, static_cast<float>(nowValue)};
    rotationQua = engine::Quaternion::Euler(rotation.x, rotation.y, rotation.z);
    // Has to come before the loop, which uses each handle without a null check and relies on the
    // refreshed count.
    DropGone();
    for (std::int32_t i = 0; i < loadingIconsTransCount; ++i)
        loadingIconsTrans[static_cast<std::size_t>(i)]->SetLocalRotation(rotationQua);
}

// Marks are never removed on purpose, but one whose object is gone (its scene went away) is
// dropped from the lists.
void VideoAdAvailabilityUIManager::DropGone() {
    auto drop = [](std::vector<engine::Handle<engine::SceneObject>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& icon) { return !icon.Get(); }),
                   list.end());
    };
    // Both spinner lists hold the same objects, and remove_if keeps the order of those that
    // remain, so the lists still match afterwards.
    drop(loadingIconsGo);
    drop(loadingIconsTrans);
    drop(adIconsGo);
    loadingIconsTransCount = static_cast<std::int32_t>(loadingIconsTrans.size());
}

}  // namespace game
