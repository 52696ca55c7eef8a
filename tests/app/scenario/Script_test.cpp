/*
 * Checks how script text becomes a list of prefs and a list of commands, and how bad input is
 * reported. The parser takes the text, a name to show in messages and a string for the error. On
 * failure its result tests false and the error reads name, line and reason. Loading from a path
 * has its own messages for folders and for files that cannot be opened.
 */
#include "app/scenario/Script.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace quorbital {
namespace {

TEST(ScriptTest, ParsesEveryCommand) {
    std::string error;
    auto script = ParseScript(
        "# a saved state first\n"
        "pref int gameline 6\n"
        "pref float totalcoin 12.5\n"
        "pref text notmapblockvalue [4, -1, -1]   \n"
        "\n"
        "wait 3   # settle\n"
        "tap cell 0 0\n"
        "drag slot 0 cell 2 1\n"
        "press object /model_game/map_more_bg\n"
        "move screen 10.5 20\n"
        "release\n"
        "call buy-block\n"
        "ad fill off\n"
        "ad reward\n"
        "tap ui Main/Middle/ToolBtns/MoneyBlockBtn\n"
        "backend down\n"
        "backend up\n"
        "key escape\n",
        "s.txt", error);
    ASSERT_TRUE(script) << error;
    // Prefs are kept in a list of their own, so the command indexes below start at the wait. The
    // fatal checks here and below guard the indexing that follows.
    ASSERT_EQ(script->prefs.size(), 3u);
    EXPECT_EQ(script->prefs[2].value, "[4, -1, -1]") << "a text is the rest of the line, trailing blanks cut";
    ASSERT_GE(script->commands.size(), 12u);
    const Command& drag = script->commands[2];
    EXPECT_EQ(drag.kind, Command::Kind::Drag);
    EXPECT_EQ(drag.target.kind, Target::Kind::Slot);
    EXPECT_EQ(drag.target2.kind, Target::Kind::Cell);
    EXPECT_EQ(drag.target2.x, 2);
    EXPECT_EQ(drag.target2.y, 1);
    EXPECT_EQ(drag.line, 8);
    // Screen points may have fractions, unlike cells. 10.5 has an exact float value, so plain
    // equality works.
    EXPECT_EQ(script->commands[4].target.x, 10.5f);
    // The two words after ad are kept together as one value.
    EXPECT_EQ(script->commands[7].value, "fill off");
    EXPECT_EQ(script->commands[9].target.path, "Main/Middle/ToolBtns/MoneyBlockBtn");
    // Counted from the end: backend down, backend up and key are the last three of the 13
    // commands.
    const Command& down = script->commands[script->commands.size() - 3];
    EXPECT_EQ(down.kind, Command::Kind::Backend);
    EXPECT_EQ(down.value, "down");
    EXPECT_EQ(script->commands[script->commands.size() - 2].value, "up");
    EXPECT_EQ(script->commands.back().kind, Command::Kind::Key);
    EXPECT_EQ(script->commands.back().value, "escape");
}

TEST(ScriptTest, MalformedLinesNameFileLineAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"jump 3", "t:1: unknown command 'jump'"},
        {"wait", "t:1: wait needs a number of frames (0 or more)"},
        {"wait -2", "t:1: wait needs a number of frames (0 or more)"},
        {"wait 3 4", "t:1: unexpected '4' after wait"},
        {"\n\ntap cell 1", "t:3: cell needs two numbers"},
        {"tap cell 1.5 2", "t:1: cell needs two whole numbers"},
        {"tap slot 3", "t:1: slot needs an index 0, 1 or 2"},
        {"tap door 1", "t:1: unknown target 'door'"},
        {"tap", "t:1: missing target (cell X Y, slot I, object PATH, ui PATH or screen X Y)"},
        {"drag slot 0", "t:1: missing target (cell X Y, slot I, object PATH, ui PATH or screen X Y)"},
        {"wait 1\npref int a 1", "t:2: pref is allowed only before every other command"},
        {"pref int a x", "t:1: pref int needs a whole number, not 'x'"},
        {"pref float a nan", "t:1: pref float needs a number, not 'nan'"},
        {"pref bool a 1", "t:1: pref type must be int, float or text, not 'bool'"},
        {"pref int a", "t:1: pref needs a type (int, float, text), a key and a value"},
        {"call dance", "t:1: unknown call 'dance'"},
        {"ad maybe", "t:1: ad needs reward, skip, none, 'fill on' or 'fill off'"},
        {"backend", "t:1: backend needs down or up"},
        {"backend off", "t:1: backend needs down or up"},
        {"backend down now", "t:1: backend needs down or up"},
        {"key", "t:1: key needs left, right, up, down, space or escape"},
        {"key enter", "t:1: key needs left, right, up, down, space or escape"},
        {"key left right", "t:1: key needs left, right, up, down, space or escape"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "t", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Only tabs among the control characters: any other would change what a line says without showing.
TEST(ScriptTest, ControlCharactersInALineAreErrors) {
    struct Case {
        // A std::string rather than a char pointer, because the first text contains a zero byte.
        // Built from a pointer alone it would end there and leave a valid wait 1.
        std::string text;
        const char* error;
    };
    // Columns count from 1: the zero byte follows the six characters of wait 1, so it is at column
    // 7. Comments are checked as well. One carriage return directly before the newline belongs to
    // the line end, so in the last case it is the first of the two that is reported.
    const Case cases[] = {
        {std::string("wait 1\0 999", 10),
         "t:1: control character 0x00 at column 7 (only tabs may appear in a line)"},
        {"wait 1\nwait 2\x1b[0m", "t:2: control character 0x1B at column 7 (only tabs may appear in a line)"},
        {"pref text k a\vb\n", "t:1: control character 0x0B at column 14 (only tabs may appear in a line)"},
        {"wait 1 # note\x7f", "t:1: control character 0x7F at column 14 (only tabs may appear in a line)"},
        {"wait\r1", "t:1: control character 0x0D at column 5 (only tabs may appear in a line)"},
        {"wait 1\r\r\n", "t:1: control character 0x0D at column 7 (only tabs may appear in a line)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "t", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptTest, TabsAndLineEndsAreFine) {
    std::string error;
    // A tab inside a text value is kept, while elsewhere it separates words like a blank. The
    // carriage return of the line end must not become part of the value.
    auto script = ParseScript("pref text k a\tb\r\n\twait\t2\r\n", "t", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->prefs[0].value, "a\tb");
    EXPECT_EQ(script->commands[0].frames, 2);
}

TEST(ScriptTest, AFolderOrAMissingFileIsNoScript) {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/quorbital-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Copied only after mkdtemp has filled in the final name.
    const std::string dir = pattern;
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {dir, dir + ": is a folder, not a script"},
        {dir + "/", dir + "/: is a folder, not a script"},
        {dir + "/missing.txt", dir + "/missing.txt: cannot open the script"},
    };
    // The checks in this loop are not fatal, so the folder is removed below even if a case fails.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadScript(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorbital
