#pragma once
// Decides when the game shows an interstitial on its own: once 300 seconds have passed since the
// last one and 60 since the last rewarded video's reward, an interstitial is shown as soon as the
// network has one ready, trying every 5 frames. The game driver advances it first thing in its
// per-frame update, so it runs whatever screen or dialog is open; nothing of it is saved.

#include <cstdint>

namespace game {

class GameAutoAdsManager {
public:
    static constexpr int Time_InterstitialAd = 300;
    static constexpr int Time_VideoAd = 60;
    static constexpr int Frame_InterstitialValidCheck = 5;

    static GameAutoAdsManager& Instance();

    // Both countdowns full; called once when the game scene starts.
    void Init();
    // One frame, with the frame's game time.
    void Update();
    void ResetVideoAdTime();
    void ResetInterstitialAdTime();
    void ResetInterstitialValidFrame();
    void InterstitialValidFrameDown();
    void CheckCompleted();
    void InterstitialAdTimeDown(float deltaTime);
    void VideoAdTimeDown(float deltaTime);
    void CheckShowInterstitial();

    float interstitialAdNow = static_cast<float>(Time_InterstitialAd);
    bool interstitialAdTimeCompleted = false;
    float videoAdNow = static_cast<float>(Time_VideoAd);
    bool videoAdTimeCompleted = false;
    bool timeCompleted = false;
    std::int32_t interstitialValidCheck = Frame_InterstitialValidCheck;
};

}  // namespace game
