// The browser's store where the browser offers no IndexedDB (Node here; a browser with storage
// switched off): it loads at once, keeps working in memory and says so once.
#include "engine/store/IndexedDbPreferenceStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(IndexedDbPreferenceStoreTest, WithoutStorageItRunsInMemoryAndSaysSoOnce) {
    std::vector<std::string> lines;
    Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    {
        IndexedDbPreferenceStore store;
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_FALSE(store.IsPersistent());
        store.SetInt("coins", 12);
        store.SetString("name", std::string("a\0b", 3));
        {
            PreferenceWriteGroup group(store);
            store.SetDouble("rate", 0.25);
            store.DeleteKey("coins");
        }
        EXPECT_FALSE(store.HasKey("coins"));
        EXPECT_EQ(store.GetString("name"), std::string("a\0b", 3));
        EXPECT_EQ(store.GetDouble("rate"), 0.25);
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"name", "rate"}));
    }
    Log::SetSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not kept"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace engine
