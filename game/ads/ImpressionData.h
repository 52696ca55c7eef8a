#pragma once
// The impression report handed to the maker's event server: the network's impression record,
// written as one JSON object in a fixed key order with absent values as null.

#include <string>

#include "sdk/ads/AdTypes.h"

namespace DeraZezuDOR {

// The network's record itself, with the report's JSON form.
struct ImpressionData : sdk::ImpressionData {
    void CopyFrom(const sdk::ImpressionData& impression) {
        static_cast<sdk::ImpressionData&>(*this) = impression;
    }
    // Throws on text that is not UTF-8 (the caller's fan-out rule decides what that means).
    std::string ToJson() const;
    // The same text appended to out (a kept string: once it has room, nothing is allocated).
    void AppendJson(std::string& out) const;
};

}  // namespace DeraZezuDOR
