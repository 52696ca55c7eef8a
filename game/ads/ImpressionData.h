#pragma once
// The impression report handed to the maker's event server: the network's impression fields,
// copied one by one, written as one JSON object in a fixed key order with absent values as null.

#include <optional>
#include <string>

namespace sdk {
struct ImpressionData;
}

namespace DeraZezuDOR {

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

    void CopyFrom(const sdk::ImpressionData& impression);
    // Throws on text that is not UTF-8 (the caller's fan-out rule decides what that means).
    std::string ToJson() const;
};

}  // namespace DeraZezuDOR
