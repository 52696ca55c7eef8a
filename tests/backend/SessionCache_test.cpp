// The session cache in front of the token check: what it remembers, and for how long.
#include "backend/SessionCache.h"

#include "BackendTestSupport.h"

namespace backend::test {
namespace {

TEST(SessionCache, RemembersValidTokensForALimitedTime) {
    const int64_t t0 = 1700000000000LL;
    // The first argument is the keeping time in milliseconds. An entry ends at the earlier of two
    // limits: the time of its Put plus 60000, or its own expiry, so "short" ends at t0 + 10000.
    SessionCache cache(60000, 1000);
    cache.Put(TokenKind::SessionTicket, "long", {"P1", "E1", t0 + 3600000}, t0);
    cache.Put(TokenKind::SessionTicket, "short", {"P2", "E2", t0 + 10000}, t0);
    cache.Put(TokenKind::SessionTicket, "gone", {"P3", "E3", t0}, t0);  // expired already: not kept
    // The table below compares player ids alone, so the entity id and the expiry are checked here.
    // The expiry comes back as it was put, not stretched to the end of the keeping time.
    std::optional<CachedSession> kept = cache.Find(TokenKind::SessionTicket, "short", t0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entityId, "E2");
    EXPECT_EQ(kept->expires, t0 + 10000);

    struct Case {
        const char* what;
        TokenKind kind;
        const char* token;
        int64_t at;
        const char* player;  // empty: not found
    };
    const Case cases[] = {
        {"a kept ticket", TokenKind::SessionTicket, "long", t0 + 59999, "P1"},
        {"past the keeping time: asked of the store again", TokenKind::SessionTicket, "long", t0 + 60000, ""},
        {"before its own expiry", TokenKind::SessionTicket, "short", t0 + 9999, "P2"},
        {"at its own expiry, inside the keeping time", TokenKind::SessionTicket, "short", t0 + 10000, ""},
        {"an entity token of the same text is another token", TokenKind::EntityToken, "long", t0, ""},
        {"a token expired when it was put", TokenKind::SessionTicket, "gone", t0, ""},
        {"a token never put", TokenKind::SessionTicket, "made-up", t0, ""},
    };
    // The cases share one cache and run in order. For "long" and "short" the hit comes before the
    // misses, so the table holds even if a late Find drops the entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CachedSession> found = cache.Find(c.kind, c.token, c.at);
        // A miss turns into an empty string here, which is what the cases that expect nothing
        // compare with.
        EXPECT_EQ(found ? found->playerId : std::string(), c.player);
    }
}

TEST(SessionCache, OffAndFull) {
    const int64_t t0 = 1700000000000LL;
    // A keeping time of 0 turns the cache off: even a Find at the very moment of the Put misses.
    SessionCache off(0, 1000);
    off.Put(TokenKind::SessionTicket, "t", {"P", "E", t0 + 3600000}, t0);
    EXPECT_FALSE(off.Find(TokenKind::SessionTicket, "t", t0));

    // A full cache starts over instead of growing: memory stays bounded whatever the traffic.
    SessionCache small(60000, 16);
    // Each Put and each Find below uses the same t0, so no entry can be lost to age; what is
    // missing afterwards was dropped for lack of room.
    for (int i = 0; i < 1000; ++i) {
        small.Put(TokenKind::SessionTicket, "t" + std::to_string(i), {"P", "E", t0 + 3600000}, t0);
    }
    int kept = 0;
    for (int i = 0; i < 1000; ++i)
        kept += small.Find(TokenKind::SessionTicket, "t" + std::to_string(i), t0) ? 1 : 0;
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 32);  // 16 shards of 2 entries each at most
}

}  // namespace
}  // namespace backend::test
