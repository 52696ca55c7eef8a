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

// The value at the head of an entry key of `size` bytes; 0 for a key too short to hold one.
inline int32_t ValueOfKeyText(const char* key, size_t size) {
    if (!key || size < 8) return 0;
    uint32_t descending = 0;
    for (int i = 0; i < 8; ++i) {
        char c = key[i];
        uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                         : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                         : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                                                : 0;
        descending = descending << 4 | digit;
    }
    return ValueOfDescending(descending);
}

inline int32_t ValueOfKey(const std::string& key) {
    return ValueOfDescending(static_cast<uint32_t>(std::stoul(key.substr(0, 8), nullptr, 16)));
}

}  // namespace backend
