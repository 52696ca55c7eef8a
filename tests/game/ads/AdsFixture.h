#pragma once
// A headless run with the services started through the facade, a simulated network that loads
// at once (unless a test says otherwise) and whose impressions earn nothing (so no revenue
// milestones mix with the events a test looks at), and helpers that read what each analytics
// sink received.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/ads/GameAutoAdsManager.h"
#include "game/ads/IronSourceSDK.h"
#include "game/ads/SDKManager.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "game/services/MorvoEventCall.h"
#include "sdk/ads/AdNetwork.h"

namespace game::testing {

class AdsFixture {
public:
    explicit AdsFixture(float loadSeconds = 0.0f) {
        sdk::AdNetworkSettings s;
        s.rewardedLoadSeconds = loadSeconds;
        s.interstitialLoadSeconds = loadSeconds;
        s.revenuePerImpression = 0.0;
        Network().Configure(s);
        SDKManager::Start();
    }

    sdk::AdNetwork& Network() { return sdk::AdNetwork::Instance(); }
    DeraZezuDOR::IronSourceSDK& Ads() { return DeraZezuDOR::IronSourceSDK::GetInstance(); }

    // Event names as each sink got them.
    std::vector<std::string> Morvo() {
        std::vector<std::string> out;
        for (const auto& e : DeraZezuDOR::MorvoEventCall::Instance().SentEvents()) out.push_back(e.eventType);
        return out;
    }
    std::vector<std::string> Facebook() { return Names(DeraZezuDOR::FBSDK::GetInstance().Lines()); }
    std::vector<std::string> Firebase() { return Names(DeraZezuDOR::FirebaseSDK::GetInstance().Lines()); }
    // Morvo's events other than the impression reports.
    std::vector<std::string> MorvoWithoutImpressions() {
        std::vector<std::string> out = Morvo();
        out.erase(std::remove(out.begin(), out.end(), "ad_revenue"), out.end());
        return out;
    }
    // The events that start with prefix, in the order Morvo got them.
    std::vector<std::string> MorvoStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& e : Morvo())
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    engine::Runtime runtime;

private:
    static std::vector<std::string> Names(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines) out.push_back(nlohmann::json::parse(l)["name"].get<std::string>());
        return out;
    }
};

}  // namespace game::testing
