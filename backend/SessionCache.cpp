/*
 * Spreads token answers over shards by key hash, each with its own mutex, so calls on different
 * shards do not wait for each other.
 */
#include "backend/SessionCache.h"

#include <algorithm>
#include <functional>

namespace backend {

std::string SessionCache::KeyOf(TokenKind kind, const std::string& token) {
    // The prefix keeps equal strings of different token kinds apart.
    return (kind == TokenKind::SessionTicket ? "s:" : "e:") + token;
}

SessionCache::Shard& SessionCache::ShardOf(const std::string& key) {
    return shards_[std::hash<std::string>()(key) % kShards];
}

std::optional<CachedSession> SessionCache::Find(TokenKind kind, const std::string& token, int64_t now) {
    if (keepMs_ <= 0) return std::nullopt;
    std::string key = KeyOf(kind, token);
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.entries.find(key);
    if (found == shard.entries.end()) return std::nullopt;
    if (found->second.until <= now) {
        // Expired entries go only when they are looked up or their shard is cleared.
        shard.entries.erase(found);
        return std::nullopt;
    }
    return found->second.session;
}

void SessionCache::Put(TokenKind kind, const std::string& token, const CachedSession& session, int64_t now) {
    if (keepMs_ <= 0 || session.expires <= now) return;
    std::string key = KeyOf(kind, token);
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> lock(shard.mutex);
    // Clearing the whole shard avoids tracking age or use; the lost entries merely have to be
    // looked up again.
    if (shard.entries.size() >= maxPerShard_) shard.entries.clear();
    shard.entries[key] = Entry{session, std::min(session.expires, now + keepMs_)};
}

}  // namespace backend
