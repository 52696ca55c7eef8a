// A hook slot: empty it does nothing and answers the default; filled it runs its handler.

#include "game/foundation/Hook.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

TEST(HookTest, AnEmptySlotDoesNothingAndAnswersTheDefault) {
    Hook<void(int)> notify;
    Hook<bool()> isInGuide;
    Hook<int(int, int)> add;
    EXPECT_FALSE(notify);
    notify(3);
    EXPECT_FALSE(isInGuide());
    EXPECT_EQ(add(2, 3), 0);
}

TEST(HookTest, AFilledSlotPassesItsArgumentsAndAnswerAndCanBeRefilled) {
    std::string heard;
    Hook<bool(const std::string&)> hook;
    hook = [&](const std::string& s) {
        heard += s;
        return s == "yes";
    };
    ASSERT_TRUE(hook);
    EXPECT_TRUE(hook("yes"));
    EXPECT_FALSE(hook("no"));
    EXPECT_EQ(heard, "yesno");

    hook = [](const std::string&) { return true; };
    EXPECT_TRUE(hook("no"));
    EXPECT_EQ(heard, "yesno") << "the earlier handler is gone";
    hook = nullptr;
    EXPECT_FALSE(hook("yes"));
}

}  // namespace
}  // namespace game
