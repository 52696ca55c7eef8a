// Scenario scripts: any text either parses into commands that carry their own line, or is refused
// with an error that names the script and the line.
#include <cstdint>
#include <string>

#include "app/scenario/Script.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<quorbital::Script> script = quorbital::ParseScript(text, "fuzz", error);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    if (!script) {
        FUZZ_CHECK(error.rfind("fuzz:", 0) == 0, "a refused script's error names the script");
        return 0;
    }
    for (const auto* list : {&script->prefs, &script->commands}) {
        for (const quorbital::Command& command : *list) {
            FUZZ_CHECK(command.line >= 1 && command.line <= lines, "a command's line is in the script");
            if (command.kind == quorbital::Command::Kind::Wait)
                FUZZ_CHECK(command.frames >= 0, "a wait is never negative");
        }
    }
    for (const quorbital::Command& command : script->prefs)
        FUZZ_CHECK(command.kind == quorbital::Command::Kind::Pref, "only prefs are applied before the start");
    return 0;
}
