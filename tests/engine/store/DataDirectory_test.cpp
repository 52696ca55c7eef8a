/*
 * Pins down which folder is chosen when several sources could name it: the command-line value
 * first, then the XDG data home, then the home directory, then a relative fallback. Every source
 * is passed in as an argument, so the tests set no environment variable.
 */
#include "engine/store/DataDirectory.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DataDirectory, Resolution) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A null pointer stands for an unset variable. A trailing slash is absorbed in the join:
    // "/xdg/" gives "/xdg/quorbital", and a home of "/" gives no doubled slash.
    const Case cases[] = {
        {"command line wins over everything", "/srv/q", "/xdg", "/home/p", "/srv/q"},
        {"command line may be relative", "saves", "/xdg", "/home/p", "saves"},
        {"XDG data home", "", "/xdg", "/home/p", "/xdg/quorbital"},
        {"XDG data home with a trailing slash", "", "/xdg/", "/home/p", "/xdg/quorbital"},
        {"empty XDG data home counts as unset", "", "", "/home/p", "/home/p/.local/share/quorbital"},
        {"relative XDG data home is ignored", "", "xdg", "/home/p", "/home/p/.local/share/quorbital"},
        {"no XDG data home", "", nullptr, "/home/p", "/home/p/.local/share/quorbital"},
        {"home with a trailing slash", "", nullptr, "/home/p/", "/home/p/.local/share/quorbital"},
        {"home is the root", "", nullptr, "/", "/.local/share/quorbital"},
        {"nothing set", "", nullptr, nullptr, "quorbital-data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveDataDirectory(c.commandLine, "quorbital", c.xdg, c.home), c.expected) << c.name;
    }
}

// A second name shows that the name argument shapes all three results found without a command-line
// value.
TEST(DataDirectory, TheFolderIsNamedAfterTheApplication) {
    EXPECT_EQ(ResolveDataDirectory("", "other", "/xdg", "/home/p"), "/xdg/other");
    EXPECT_EQ(ResolveDataDirectory("", "other", nullptr, "/home/p"), "/home/p/.local/share/other");
    EXPECT_EQ(ResolveDataDirectory("", "other", nullptr, nullptr), "other-data");
}

}  // namespace
}  // namespace engine
