#include "game/ads/ImpressionData.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace DeraZezuDOR {

namespace {

template <class T>
nlohmann::ordered_json Value(const std::optional<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, double>) {
        // JSON has no NaN or infinity; such a value is as good as absent.
        if (!std::isfinite(*v)) return nullptr;
    }
    return *v;
}

}  // namespace

std::string ImpressionData::ToJson() const {
    nlohmann::ordered_json j;
    j["auctionId"] = Value(auctionId);
    j["adUnit"] = Value(adUnit);
    j["country"] = Value(country);
    j["ab"] = Value(ab);
    j["segmentName"] = Value(segmentName);
    j["placement"] = Value(placement);
    j["adNetwork"] = Value(adNetwork);
    j["instanceName"] = Value(instanceName);
    j["instanceId"] = Value(instanceId);
    j["revenue"] = Value(revenue);
    j["precision"] = Value(precision);
    j["lifetimeRevenue"] = Value(lifetimeRevenue);
    j["encryptedCPM"] = Value(encryptedCPM);
    j["conversionValue"] = Value(conversionValue);
    return j.dump();
}

}  // namespace DeraZezuDOR
