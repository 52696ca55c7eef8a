#pragma once
// Values the simulated advertising network hands to its listeners.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

// Ad units passed to init.
inline constexpr const char* kAdUnitRewardedVideo = "rewardedVideo";
inline constexpr const char* kAdUnitInterstitial = "interstitial";

// A failed load or show. Codes 508 and 509 mean the network had nothing to fill the request with.
struct AdError {
    int code = 0;
    const char* description = "";  // a fixed text: a failing load every few seconds allocates nothing
};

inline constexpr int kErrorServerNoData = 508;
inline constexpr int kErrorNoAdsToShow = 509;
inline constexpr int kErrorShowWithoutAd = 520;

// The network's account of one impression; a field the network did not fill is absent.
struct ImpressionData {
    std::optional<std::string> auctionId;
    std::optional<std::string> adUnit;
    std::optional<std::string> country;
    std::optional<std::string> ab;
    std::optional<std::string> segmentName;
    std::optional<std::string> placement;
    std::optional<std::string> adNetwork;
    std::optional<std::string> instanceName;
    std::optional<std::string> instanceId;
    std::optional<double> revenue;
    std::optional<std::string> precision;
    std::optional<double> lifetimeRevenue;
    std::optional<std::string> encryptedCPM;
    std::optional<int> conversionValue;

    // Gives every text room for `room` characters (an absent one becomes empty), so that records
    // copied in later, with every text present and none longer, allocate nothing.
    void MakeRoom(std::size_t room) {
        for (std::optional<std::string>* text :
             {&auctionId, &adUnit, &country, &ab, &segmentName, &placement, &adNetwork, &instanceName,
              &instanceId, &precision, &encryptedCPM}) {
            if (!*text) text->emplace();
            (*text)->reserve(room);
        }
    }
};

// A list of listeners, called in the order they were added.
template <class... Args>
class AdEvent {
public:
    // Listeners take the values by reference: a notice is not copied for each of them.
    using Listener = std::function<void(const Args&...)>;
    void operator+=(Listener listener) { listeners_.push_back(std::move(listener)); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(const Args&... args) const {
        // By index: a listener may subscribe another one while it runs.
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](args...);
    }

private:
    std::vector<Listener> listeners_;
};

// Every notice of the network. The network delivers them on the main thread, from the frame's
// delivery point, never from inside one of its own operations.
struct AdNetworkEvents {
    AdEvent<bool> onRewardedVideoAvailabilityChangedEvent;
    AdEvent<> onRewardedVideoAdOpenedEvent;
    AdEvent<> onRewardedVideoAdClosedEvent;
    AdEvent<> onRewardedVideoAdStartedEvent;
    AdEvent<> onRewardedVideoAdEndedEvent;
    AdEvent<std::string> onRewardedVideoAdRewardedEvent;  // placement
    AdEvent<AdError> onRewardedVideoAdShowFailedEvent;
    AdEvent<std::string> onRewardedVideoAdClickedEvent;  // placement

    // Demand-only rewarded videos, by instance id.
    AdEvent<std::string> onRewardedVideoAdLoadedDemandOnlyEvent;
    AdEvent<std::string, AdError> onRewardedVideoAdLoadFailedDemandOnlyEvent;
    AdEvent<std::string> onRewardedVideoAdOpenedDemandOnlyEvent;
    AdEvent<std::string> onRewardedVideoAdRewardedDemandOnlyEvent;
    AdEvent<std::string> onRewardedVideoAdClosedDemandOnlyEvent;
    AdEvent<std::string, AdError> onRewardedVideoAdShowFailedDemandOnlyEvent;
    AdEvent<std::string> onRewardedVideoAdClickedDemandOnlyEvent;

    AdEvent<> onInterstitialAdReadyEvent;
    AdEvent<AdError> onInterstitialAdLoadFailedEvent;
    AdEvent<> onInterstitialAdClickedEvent;
    AdEvent<> onInterstitialAdOpenedEvent;
    AdEvent<> onInterstitialAdClosedEvent;
    AdEvent<> onInterstitialAdShowSucceededEvent;
    AdEvent<AdError> onInterstitialAdShowFailedEvent;

    AdEvent<ImpressionData> onImpressionSuccessEvent;
};

}  // namespace sdk
