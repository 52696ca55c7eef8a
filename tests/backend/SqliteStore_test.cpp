// The SQLite store's own settings.
#include <sqlite3.h>

#include "BackendTestSupport.h"

namespace backend::test {
namespace {

// Memory statistics take one global lock on every allocation of every connection; the store turns
// them off before SQLite starts, and SQLite then reports no memory in use.
TEST(SqliteStore, KeepsNoMemoryStatistics) {
    TempDir dir;
    std::unique_ptr<Store> store = OpenStore("sqlite", dir.Path(), "T1");
    AccountRecord a;
    a.id = "ID1";
    a.entityId = "E1";
    ASSERT_EQ(store->CreateAccount(a, true), Conflict::None);
    ASSERT_TRUE(store->FindAccount(AccountKey::Id, "ID1"));
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

}  // namespace
}  // namespace backend::test
