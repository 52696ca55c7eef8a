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
#include "engine/net/FakeHttpClient.h"
#include "game/ads/GameAutoAdsManager.h"
#include "game/ads/IronSourceSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameSettings.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "game/services/HTTPClient.h"
#include "game/services/MorvoEventCall.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/firebase/FirebaseApp.h"

namespace game::testing {

class AdsFixture {
public:
    explicit AdsFixture(float loadSeconds = 0.0f) {
        // The maker's servers at a loopback address that only the fake HTTP client sees.
        auto settings = std::make_unique<GameSettings>();
        settings->loginHost = settings->eventHost = "http://127.0.0.1:9";
        runtime.Install(std::move(settings));
        sdk::AdNetworkSettings s;
        s.rewardedLoadSeconds = loadSeconds;
        s.interstitialLoadSeconds = loadSeconds;
        s.revenuePerImpression = 0.0;
        Network().Configure(s);
        SDKManager::Start();
    }

    sdk::AdNetwork& Network() { return sdk::AdNetwork::Instance(); }
    DeraZezuDOR::IronSourceSDK& Ads() { return DeraZezuDOR::IronSourceSDK::GetInstance(); }

    // The event records handed to the event server, oldest first: posted, then waiting their turn.
    std::vector<nlohmann::json> MorvoRecords() {
        std::vector<nlohmann::json> out;
        for (const auto& r : Http().Requests())
            if (r.request.url.find("/adjust/event_report") != std::string::npos)
                out.push_back(nlohmann::json::parse(r.request.body));
        const DeraZezuDOR::HTTPClient& client = DeraZezuDOR::HTTPClient::GetInstance();
        for (size_t i = client.EventUnderWay() ? 1 : 0; i < client.QueuedEvents().size(); ++i)
            out.push_back(nlohmann::json::parse(client.QueuedEvents()[i]));
        return out;
    }
    // Event names as each sink got them (for Facebook and Firebase: written, then still held back),
    // without the start's own: Facebook's app activation and the install attribution.
    std::vector<std::string> Morvo() {
        std::vector<std::string> out;
        for (const auto& e : MorvoRecords())
            if (!StartEvent(e["event_type"].get<std::string>()))
                out.push_back(e["event_type"].get<std::string>());
        return out;
    }
    std::vector<std::string> Facebook() {
        return Names(sdk::FacebookSdk::Instance().Log().Recent(), DeraZezuDOR::FBSDK::GetInstance().held);
    }
    std::vector<std::string> Firebase() {
        return Names(sdk::FirebaseApp::Instance().Log().Recent(),
                     DeraZezuDOR::FirebaseSDK::GetInstance().held);
    }
    // The last event each published sink got, as its line (written) or its content (held back).
    std::string LastFacebookContent() {
        const auto& lines = sdk::FacebookSdk::Instance().Log().Recent();
        const auto& held = DeraZezuDOR::FBSDK::GetInstance().held;
        if (!held.EventDescription.empty()) return held.EventDescription.back();
        return nlohmann::json::parse(lines.back())["parameters"]["fb_description"].get<std::string>();
    }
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

    engine::FakeHttpClient& Http() { return static_cast<engine::FakeHttpClient&>(runtime.Http()); }

    engine::Runtime runtime;

private:
    static std::vector<std::string> Names(const std::deque<std::string>& lines,
                                          const DeraZezuDOR::HeldEvents& held) {
        std::vector<std::string> out;
        for (const std::string& l : lines) out.push_back(nlohmann::json::parse(l)["name"].get<std::string>());
        for (const std::string& n : held.EventContentID) out.push_back(n);
        out.erase(std::remove_if(out.begin(), out.end(), StartEvent), out.end());
        return out;
    }
    static bool StartEvent(const std::string& name) {
        return name == "fb_mobile_activate_app" || name == "AppKochava";
    }
};

}  // namespace game::testing
