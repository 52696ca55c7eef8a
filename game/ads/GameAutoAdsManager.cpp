/*
 * Runs two separate countdowns and, once both have ended, turns from counting seconds to counting
 * frames. timeCompleted picks the phase: while it is false Update takes the frame time off both
 * countdowns, and while it is true it retries through CheckShowInterstitial. A show or a reset
 * clears the flag and brings the countdowns back.
 */
#include "game/ads/GameAutoAdsManager.h"

#include "engine/core/Runtime.h"
#include "game/ads/SDKManager.h"

namespace game {

GameAutoAdsManager& GameAutoAdsManager::Instance() {
    return engine::Runtime::Current().Get<GameAutoAdsManager>();
}

void GameAutoAdsManager::Init() {
    interstitialAdTimeCompleted = false;
    videoAdTimeCompleted = false;
    timeCompleted = false;
    videoAdNow = static_cast<float>(Time_VideoAd);
    interstitialAdNow = static_cast<float>(Time_InterstitialAd);
    interstitialValidCheck = Frame_InterstitialValidCheck;
}

void GameAutoAdsManager::Update() {
    if (!timeCompleted) {
        const float dt = engine::Runtime::Current().Clock().DeltaTime();
        InterstitialAdTimeDown(dt);
        VideoAdTimeDown(dt);
    } else {
        InterstitialValidFrameDown();
    }
}

// The interstitial flag is left as it is: if its 300 seconds are already over, only these new 60
// stand before the next attempt.
void GameAutoAdsManager::ResetVideoAdTime() {
    videoAdTimeCompleted = false;
    timeCompleted = false;
    videoAdNow = static_cast<float>(Time_VideoAd);
}

void GameAutoAdsManager::ResetInterstitialAdTime() {
    interstitialAdTimeCompleted = false;
    timeCompleted = false;
    interstitialAdNow = static_cast<float>(Time_InterstitialAd);
}

void GameAutoAdsManager::ResetInterstitialValidFrame() {
    interstitialValidCheck = Frame_InterstitialValidCheck;
}

void GameAutoAdsManager::InterstitialValidFrameDown() {
    // From 5 the fifth call reaches 0 and asks; CheckShowInterstitial refills the counter either
    // way.
    --interstitialValidCheck;
    if (interstitialValidCheck <= 0) CheckShowInterstitial();
}

void GameAutoAdsManager::CheckCompleted() {
    if (interstitialAdTimeCompleted && videoAdTimeCompleted) {
        timeCompleted = true;
        CheckShowInterstitial();
    }
}

void GameAutoAdsManager::InterstitialAdTimeDown(float deltaTime) {
    if (interstitialAdTimeCompleted) return;
    interstitialAdNow -= deltaTime;
    if (interstitialAdNow <= 0) {
        interstitialAdTimeCompleted = true;
        CheckCompleted();
    }
}

void GameAutoAdsManager::VideoAdTimeDown(float deltaTime) {
    if (videoAdTimeCompleted) return;
    videoAdNow -= deltaTime;
    if (videoAdNow <= 0) {
        videoAdTimeCompleted = true;
        CheckCompleted();
    }
}

void GameAutoAdsManager::CheckShowInterstitial() {
    if (SDKManager::IsInterstitialAdReady()) {
        // videoAdTimeCompleted stays true, so without a new rewarded video the next attempt is 300
        // seconds away.
        interstitialAdTimeCompleted = false;
        timeCompleted = false;
        interstitialAdNow = static_cast<float>(Time_InterstitialAd);
        interstitialValidCheck = Frame_InterstitialValidCheck;
        SDKManager::ShowInterstitialAd(nullptr);
    } else {
        // Not ready: timeCompleted keeps Update in the frame phase, which asks again five frames
        // later.
        interstitialValidCheck = Frame_InterstitialValidCheck;
        timeCompleted = true;
    }
}

}  // namespace game
