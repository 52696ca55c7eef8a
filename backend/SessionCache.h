#pragma once
// Remembers recent answers of the token check (ticket or entity token → player), so a player's
// calls after the first skip the token and account look-ups. An entry is used only while its
// token is still valid by the same rule as the store's (expiry after `now`), and for at most
// `keepMs` after it was looked up. Only tokens that exist are remembered: made-up tokens cost no
// memory. Safe from many threads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "backend/store/Store.h"

namespace backend {

struct CachedSession {
    std::string playerId;
    std::string entityId;
    int64_t expires = 0;  // the token's own expiry
};

class SessionCache {
public:
    // `keepMs` 0 turns the cache off; `maxEntries` bounds its memory (a full shard starts over).
    SessionCache(int64_t keepMs, size_t maxEntries)
        : keepMs_(keepMs), maxPerShard_(maxEntries / kShards + 1) {}

    std::optional<CachedSession> Find(TokenKind kind, const std::string& token, int64_t now);
    void Put(TokenKind kind, const std::string& token, const CachedSession& session, int64_t now);

private:
    static constexpr size_t kShards = 16;
    struct Entry {
        CachedSession session;
        int64_t until = 0;  // used before this time only
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    static std::string KeyOf(TokenKind kind, const std::string& token);
    Shard& ShardOf(const std::string& key);

    int64_t keepMs_;
    size_t maxPerShard_;
    std::array<Shard, kShards> shards_;
};

}  // namespace backend
