#pragma once
// Scenario scripts: one command per line, '#' starts a comment.
//   wait N | press T | move T | release | tap T | drag T1 T2
//   pref int|float|text KEY VALUE      (only before every other command)
//   call VERB                          (buy-block, robot-finger, …)
//   ad reward|skip|none | ad fill on|off
//   push TITLE|BODY                    (a push message; the rest of the line, split at the first '|')
//   push token                         (the push service renews the token)
//   backend down|up                    (the embedded backend server refuses connections / answers again)
//   key left|right|up|down|space|escape (one key press, seen by the next frame)
// Targets T: cell X Y | slot I | object PATH | ui PATH | screen X Y

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Input.h"

namespace quorbital {

struct Target {
    enum class Kind { Cell, Slot, Object, Ui, Screen };
    Kind kind = Kind::Screen;
    float x = 0, y = 0;  // cell column/row, slot index (x), or screen pixels
    std::string path;    // object or ui path
};

struct Command {
    enum class Kind { Wait, Press, Move, Release, Tap, Drag, Pref, Call, Ad, Push, Backend, Key };
    Kind kind = Kind::Wait;
    int line = 0;
    int frames = 0;          // wait
    Target target, target2;  // press/move/tap/drag
    std::string prefType;    // pref: int, float, text
    std::string key;         // pref key
    // pref value; call verb; ad word ("reward", "skip", "none", "fill on", "fill off"); push text;
    // backend "down" or "up"; key: the key's name
    std::string value;
};

struct Script {
    std::vector<Command> prefs;     // applied to the store before the game starts
    std::vector<Command> commands;  // played frame by frame
};

// The names `key` accepts, with their keys.
const std::vector<std::pair<std::string, engine::Key>>& KeyNames();

// The verbs `call` accepts; anything else is a parse error.
const std::vector<std::string>& KnownCallVerbs();

// Parses script text. On a malformed line, returns nothing and sets error to
// "NAME:LINE: reason".
std::optional<Script> ParseScript(const std::string& text, const std::string& name, std::string& error);
std::optional<Script> LoadScript(const std::string& path, std::string& error);

}  // namespace quorbital
