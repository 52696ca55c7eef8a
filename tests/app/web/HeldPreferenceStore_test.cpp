/*
 * Checks a preference store wrapper that passes writes on to the store it owns until LetGo is
 * called, and drops them from then on while reads keep working. Both tests write through the
 * wrapper and then look at the inner store directly, so a write that the wrapper only remembered
 * for itself would not count as saved. The first test covers the held state. The second runs a
 * table of writes after LetGo and expects the seeded values from both sides.
 */
#include "app/web/HeldPreferenceStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/MemoryPreferenceStore.h"

namespace {

using quorbital::web::HeldPreferenceStore;

// A page's store over a saved game of four keys, one of each kind; `saved` is the store underneath.
struct HeldStore {
    // Not an owner: the wrapper takes the store over in the constructor, so this pointer is good
    // only while `held` is alive.
    engine::MemoryPreferenceStore* saved = nullptr;
    std::unique_ptr<HeldPreferenceStore> held;

    HeldStore() {
        auto memory = std::make_unique<engine::MemoryPreferenceStore>();
        // Taken before the move below, because a moved-from unique_ptr is null.
        saved = memory.get();
        saved->SetInt("coin", 5);
        saved->SetFloat("volume", 0.5f);
        saved->SetDouble("played", 120.25);
        saved->SetString("board", "1,2,3");
        held = std::make_unique<HeldPreferenceStore>(std::move(memory));
    }
};

TEST(HeldPreferenceStore, WritesReachTheStoreWhileHeld) {
    HeldStore s;
    s.held->SetInt("coin", 7);
    s.held->SetString("board", "4");
    s.held->DeleteKey("volume");
    {
        // The inner scope destroys the group before the checks, so they see the store after the
        // group has closed.
        engine::PreferenceWriteGroup group(*s.held);
        s.held->SetDouble("played", 130.5);
    }
    EXPECT_TRUE(s.held->Held());
    EXPECT_EQ(s.saved->GetInt("coin"), 7);
    EXPECT_EQ(s.saved->GetString("board"), "4");
    EXPECT_FALSE(s.saved->HasKey("volume"));
    EXPECT_DOUBLE_EQ(s.saved->GetDouble("played"), 130.5);
}

// Once the tab has let go, another tab plays the saved game: no write of any kind reaches it, in a
// write group or not, and the game's reads still answer with what the store holds.
TEST(HeldPreferenceStore, DropsEveryWriteAfterLettingGoAndStillServesReads) {
    const struct {
        const char* what;
        std::function<void(engine::PreferenceStore&)> write;
    } writes[] = {
        {"SetInt of a kept key", [](engine::PreferenceStore& p) { p.SetInt("coin", 99); }},
        {"SetInt of a new key", [](engine::PreferenceStore& p) { p.SetInt("gems", 3); }},
        {"SetFloat", [](engine::PreferenceStore& p) { p.SetFloat("volume", 1.0f); }},
        {"SetDouble", [](engine::PreferenceStore& p) { p.SetDouble("played", 999.0); }},
        {"SetString", [](engine::PreferenceStore& p) { p.SetString("board", "0"); }},
        {"SetString of a new key", [](engine::PreferenceStore& p) { p.SetString("name", "x"); }},
        {"DeleteKey", [](engine::PreferenceStore& p) { p.DeleteKey("coin"); }},
        {"a write group",
         [](engine::PreferenceStore& p) {
             engine::PreferenceWriteGroup group(p);
             p.SetInt("coin", 100);
             p.DeleteKey("board");
         }},
        {"Flush after a write",
         [](engine::PreferenceStore& p) {
             // A write that was merely queued instead of dropped would come out at the Flush that
             // follows.
             p.SetInt("coin", 101);
             p.Flush();
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        // A fresh store for each row, so a write that slipped through in one row cannot upset the
        // rows after it.
        HeldStore s;
        s.held->LetGo();
        EXPECT_FALSE(s.held->Held());
        w.write(*s.held);

        EXPECT_EQ(s.saved->GetInt("coin"), 5);
        EXPECT_FLOAT_EQ(s.saved->GetFloat("volume"), 0.5f);
        EXPECT_DOUBLE_EQ(s.saved->GetDouble("played"), 120.25);
        EXPECT_EQ(s.saved->GetString("board"), "1,2,3");
        // The value checks above would miss an added key such as "gems" or "name"; the exact list
        // catches it. The keys are expected in alphabetical order, not in the order they were
        // seeded.
        EXPECT_EQ(s.saved->Keys(), (std::vector<std::string>{"board", "coin", "played", "volume"}));

        EXPECT_EQ(s.held->GetInt("coin"), 5);
        EXPECT_FLOAT_EQ(s.held->GetFloat("volume"), 0.5f);
        EXPECT_DOUBLE_EQ(s.held->GetDouble("played"), 120.25);
        EXPECT_EQ(s.held->GetString("board"), "1,2,3");
        // The fallback of -1 differs from the 3 that one row tries to write, so a remembered write
        // would show here.
        EXPECT_EQ(s.held->GetInt("gems", -1), -1);
        EXPECT_TRUE(s.held->HasKey("coin"));
        EXPECT_FALSE(s.held->HasKey("name"));
        EXPECT_EQ(s.held->TypeOf("board"), engine::PrefType::String);
        EXPECT_EQ(s.held->Keys(), (std::vector<std::string>{"board", "coin", "played", "volume"}));
    }
}

}  // namespace
