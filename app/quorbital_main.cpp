// The game program: a window when a display exists, otherwise (or with --headless) the headless runner.
#include <cstdio>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/WindowedRun.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = quorbital::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "quorbital: %s\n%s", error.c_str(), quorbital::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(quorbital::UsageText(), stdout);
        return 0;
    }
    if (!options->headless) {
        int code = quorbital::RunWindowedIfPossible(*options);
        if (code >= 0) return code;
    }
    return quorbital::RunHeadless(*options);
}
