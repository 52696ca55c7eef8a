/*
 * Turns the text of a scenario script into a list of prefs and a list of commands. LoadScript
 * reads the file and hands it to ParseScript, which goes line by line, strips comments and lets
 * ParseLine fill one Command, with ParseTarget reading the places in it. A word index is passed
 * along so that each step continues where the last one stopped and leftover words are noticed.
 * Syntax errors are found before anything is played; whether a target exists in the game is
 * decided only during play.
 */
#include "app/scenario/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quorbital {

namespace {

// Runs of blanks vanish here, so the commands that keep text as written go back to the raw line.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts a word only as a whole: 12x fails because end stops at the x. The range error shows only
// in errno, hence the reset, and empty text needs its own test since end then points at the
// terminator. On failure out is left alone.
bool ParseInt(const std::string& s, int& out) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // long may have 64 bits, so the value is compared with the 32-bit limits before the cast;
    // 3000000000 is refused either way.
    if (s.empty() || *end != '\0' || errno == ERANGE || v < -2147483648L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseFloat(const std::string& s, float& out) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof reads inf and nan without a range error, so isfinite is what keeps them out of
    // coordinates and prefs.
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Reads a target starting at words[i]; advances i past it.
bool ParseTarget(const std::vector<std::string>& words, std::size_t& i, Target& out, std::string& why) {
    if (i >= words.size()) {
        why = "missing target (cell X Y, slot I, object PATH, ui PATH or screen X Y)";
        return false;
    }
    const std::string& kind = words[i++];
    // Expects i at the first number and moves it past both only on success. In tap cell 3 there
    // are 3 words and i is 2, so the length test fails before words[i + 1] is read.
    auto twoNumbers = [&](Target::Kind k, bool whole) {
        if (i + 2 > words.size()) {
            why = kind + " needs two numbers";
            return false;
        }
        out.kind = k;
        if (whole) {
            int a, b;
            if (!ParseInt(words[i], a) || !ParseInt(words[i + 1], b)) {
                why = kind + " needs two whole numbers";
                return false;
            }
            out.x = static_cast<float>(a);
            out.y = static_cast<float>(b);
        } else if (!ParseFloat(words[i], out.x) || !ParseFloat(words[i + 1], out.y)) {
            why = kind + " needs two numbers";
            return false;
        }
        i += 2;
        return true;
    };
    if (kind == "cell") return twoNumbers(Target::Kind::Cell, true);
    if (kind == "screen") return twoNumbers(Target::Kind::Screen, false);
    if (kind == "slot") {
        int index;
        // The order matters: the length test guards words[i], and index has a value only once
        // ParseInt has succeeded.
        if (i >= words.size() || !ParseInt(words[i], index) || index < 0 || index > 2) {
            why = "slot needs an index 0, 1 or 2";
            return false;
        }
        out.kind = Target::Kind::Slot;
        out.x = static_cast<float>(index);
        ++i;
        return true;
    }
    if (kind == "object" || kind == "ui") {
        if (i >= words.size()) {
            why = kind + " needs a path";
            return false;
        }
        out.kind = kind == "object" ? Target::Kind::Object : Target::Kind::Ui;
        // A path is a single word, so it cannot contain blanks.
        out.path = words[i++];
        return true;
    }
    why = "unknown target '" + kind + "'";
    return false;
}

// Needs at least one word in raw, because words[0] is read without a test; ParseScript skips blank
// lines for this reason.
bool ParseLine(const std::string& raw, Command& cmd, std::string& why) {
    std::vector<std::string> words = SplitWords(raw);
    const std::string& verb = words[0];
    std::size_t i = 1;
    // Catches leftovers: wait 5 6 leaves i at 2 and reports unexpected '6' after wait.
    auto noMore = [&] {
        if (i < words.size()) {
            why = "unexpected '" + words[i] + "' after " + verb;
            return false;
        }
        return true;
    };
    if (verb == "wait") {
        cmd.kind = Command::Kind::Wait;
        if (words.size() < 2 || !ParseInt(words[1], cmd.frames) || cmd.frames < 0) {
            why = "wait needs a number of frames (0 or more)";
            return false;
        }
        i = 2;
        return noMore();
    }
    if (verb == "press" || verb == "move" || verb == "tap") {
        cmd.kind = verb == "press"  ? Command::Kind::Press
                   : verb == "move" ? Command::Kind::Move
                                    : Command::Kind::Tap;
        return ParseTarget(words, i, cmd.target, why) && noMore();
    }
    if (verb == "release") {
        cmd.kind = Command::Kind::Release;
        return noMore();
    }
    if (verb == "drag") {
        cmd.kind = Command::Kind::Drag;
        // i runs on from one target to the next: in drag cell 1 2 slot 0 it goes from 1 to 4 and
        // then to 6, the word count. The chain stops at the first failure, so why keeps that
        // reason.
        return ParseTarget(words, i, cmd.target, why) && ParseTarget(words, i, cmd.target2, why) && noMore();
    }
    if (verb == "pref") {
        cmd.kind = Command::Kind::Pref;
        if (words.size() < 4) {
            why = "pref needs a type (int, float, text), a key and a value";
            return false;
        }
        cmd.prefType = words[1];
        cmd.key = words[2];
        // The key is looked for behind the type word, so a key that is itself called text is not
        // mistaken for the type. Blanks inside the value stay and only trailing ones are trimmed.
        // noMore is not called, since any number of words may follow.
        if (cmd.prefType == "text") {
            // The text is the rest of the line after the key, as written.
            std::size_t keyAt = raw.find(cmd.key, raw.find(words[1]) + words[1].size());
            std::size_t start = raw.find_first_not_of(" \t", keyAt + cmd.key.size());
            cmd.value = start == std::string::npos ? "" : raw.substr(start);
            while (!cmd.value.empty() &&
                   (cmd.value.back() == ' ' || cmd.value.back() == '\t' || cmd.value.back() == '\r'))
                cmd.value.pop_back();
            return true;
        }
        cmd.value = words[3];
        i = 4;
        // Numbers are only checked here: v is dropped, and the command carries the text, with
        // prefType telling how to read it.
        if (cmd.prefType == "int") {
            int v;
            if (!ParseInt(cmd.value, v)) {
                why = "pref int needs a whole number, not '" + cmd.value + "'";
                return false;
            }
        } else if (cmd.prefType == "float") {
            float v;
            if (!ParseFloat(cmd.value, v)) {
                why = "pref float needs a number, not '" + cmd.value + "'";
                return false;
            }
        } else {
            why = "pref type must be int, float or text, not '" + cmd.prefType + "'";
            return false;
        }
        return noMore();
    }
    if (verb == "call") {
        cmd.kind = Command::Kind::Call;
        if (words.size() < 2) {
            why = "call needs a verb";
            return false;
        }
        cmd.value = words[1];
        bool known = false;
        // Checking the verb while parsing makes a typo fail before the script has played a single
        // frame.
        for (const std::string& v : KnownCallVerbs()) known = known || v == cmd.value;
        if (!known) {
            why = "unknown call '" + cmd.value + "'";
            return false;
        }
        i = 2;
        return noMore();
    }
    if (verb == "ad") {
        cmd.kind = Command::Kind::Ad;
        if (words.size() == 2 && (words[1] == "reward" || words[1] == "skip" || words[1] == "none")) {
            cmd.value = words[1];
            return true;
        }
        if (words.size() == 3 && words[1] == "fill" && (words[2] == "on" || words[2] == "off")) {
            // Joined with one blank whatever spacing was written, since the host compares the
            // whole string.
            cmd.value = "fill " + words[2];
            return true;
        }
        why = "ad needs reward, skip, none, 'fill on' or 'fill off'";
        return false;
    }
    if (verb == "push") {
        cmd.kind = Command::Kind::Push;
        // The verb is the first word, so the first hit is the verb itself, even if the message
        // contains it again. For push Hello|Good day the value is Hello|Good day; for push alone
        // start is npos and the empty value fails the test for a bar.
        std::size_t at = raw.find("push") + 4;
        std::size_t start = raw.find_first_not_of(" \t", at);
        std::size_t end = raw.find_last_not_of(" \t\r");
        cmd.value = start == std::string::npos ? std::string() : raw.substr(start, end - start + 1);
        if (cmd.value == "token" || cmd.value.find('|') != std::string::npos) return true;
        why = "push needs TITLE|BODY or 'token'";
        return false;
    }
    if (verb == "backend") {
        cmd.kind = Command::Kind::Backend;
        if (words.size() == 2 && (words[1] == "down" || words[1] == "up")) {
            cmd.value = words[1];
            return true;
        }
        why = "backend needs down or up";
        return false;
    }
    if (verb == "key") {
        cmd.kind = Command::Kind::Key;
        if (words.size() == 2) {
            // The name is stored, not the engine key; the player looks it up again when the
            // command starts.
            for (const auto& [name, key] : KeyNames())
                if (words[1] == name) {
                    cmd.value = words[1];
                    return true;
                }
        }
        why = "key needs left, right, up, down, space or escape";
        return false;
    }
    why = "unknown command '" + verb + "'";
    return false;
}

}  // namespace

// Parser and player share this table, so a new entry serves both. The error text for the key
// command lists the names by hand and has to follow it.
const std::vector<std::pair<std::string, engine::Key>>& KeyNames() {
    static const std::vector<std::pair<std::string, engine::Key>> names = {
        {"left", engine::Key::Left}, {"right", engine::Key::Right}, {"up", engine::Key::Up},
        {"down", engine::Key::Down}, {"space", engine::Key::Space}, {"escape", engine::Key::Escape},
    };
    return names;
}

// Built on first use and returned by reference, so the list stays valid for later callers.
const std::vector<std::string>& KnownCallVerbs() {
    static const std::vector<std::string> verbs = {"buy-block", "robot-finger"};
    return verbs;
}

// The first bad line ends parsing and returns nothing, so a caller never gets half a script.
// Errors read name:line: reason, and lineNo counts blank and comment lines too, to match what an
// editor shows.
std::optional<Script> ParseScript(const std::string& text, const std::string& name, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // a CR LF line end
        // A control character would cut a number or a text short unseen (a NUL ends it for strtol).
        for (std::size_t column = 0; column < raw.size(); ++column) {
            // The unsigned type matters: bytes of UTF-8 text outside ASCII are 0x80 and up, and as
            // a signed char they would be negative and count as below 0x20.
            const auto c = static_cast<unsigned char>(raw[column]);
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", c);
                error = name + ":" + std::to_string(lineNo) + ": control character " + code + " at column " +
                        std::to_string(column + 1) + " (only tabs may appear in a line)";
                return std::nullopt;
            }
        }
        // A hash starts a comment anywhere, even inside a text value or a push message: pref text
        // k a#b stores just a. The control character test has already covered the comment part by
        // now.
        std::size_t hash = raw.find('#');
        std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        if (SplitWords(line).empty()) continue;
        Command cmd;
        cmd.line = lineNo;
        std::string why;
        if (!ParseLine(line, cmd, why)) {
            error = name + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        }
        if (cmd.kind == Command::Kind::Pref) {
            // Only commands is tested, so several prefs may lead the script; the first other
            // command closes that section, even a wait of 0.
            if (!script.commands.empty()) {
                error =
                    name + ":" + std::to_string(lineNo) + ": pref is allowed only before every other command";
                return std::nullopt;
            }
            script.prefs.push_back(std::move(cmd));
        } else {
            script.commands.push_back(std::move(cmd));
        }
    }
    return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
    // A folder opens as a stream on Linux and then reads as nothing: it would run as an empty script.
    std::error_code ec;
    // With ec the call does not throw; a missing path gives false here and is reported by the
    // failed open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return std::nullopt;
    }
    // Binary mode hands over the bytes unchanged on every platform; ParseScript removes the CR of
    // a line end itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the script";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file sets failbit on text, not badbit on file, so it passes as a valid script
    // without commands.
    if (file.bad()) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    return ParseScript(text.str(), path, error);
}

}  // namespace quorbital
