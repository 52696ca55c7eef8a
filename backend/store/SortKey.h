#pragma once
// Leaderboard order as one sortable text key, shared by both back ends: ascending keys are
// highest value first, then earliest achiever (a store-wide sequence number), then player id.
#include <cstdint>
#include <cstdio>
#include <string>

namespace backend {

// Maps a value to an unsigned number that grows as the value falls (max int32 -> 0).
inline uint32_t DescendingValue(int32_t value) {
    return static_cast<uint32_t>(static_cast<int64_t>(INT32_MAX) - value);
}

inline int32_t ValueOfDescending(uint32_t descending) {
    return static_cast<int32_t>(static_cast<int64_t>(INT32_MAX) - descending);
}

inline std::string EntryKey(int32_t value, int64_t sequence, const std::string& playerId) {
    char head[32];
    snprintf(head, sizeof head, "%08X%016llX", DescendingValue(value),
             static_cast<unsigned long long>(sequence));
    return head + playerId;
}

// The player id inside an entry key (after the 24 hex digits of value and sequence).
inline std::string PlayerOfKey(const std::string& key) {
    return key.size() > 24 ? key.substr(24) : std::string();
}

inline int32_t ValueOfKey(const std::string& key) {
    return ValueOfDescending(static_cast<uint32_t>(std::stoul(key.substr(0, 8), nullptr, 16)));
}

}  // namespace backend
