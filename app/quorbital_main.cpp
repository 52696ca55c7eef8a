// The game program: a window when a display exists, otherwise (or with --headless) the headless runner.
#include <cstdio>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/SaveCommands.h"
#include "app/WindowedRun.h"
#include "app/soak/SoakRun.h"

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
    if (!options->exportPath.empty()) return quorbital::RunExport(*options);
    if (!options->importPath.empty()) return quorbital::RunImport(*options);
    if (options->restore) return quorbital::RunRestore(*options);
    if (options->soakMinutes > 0) return quorbital::RunSoak(*options);
    bool nothingAsked = options->scriptPath.empty() && options->frames < 0 && options->dumpPath.empty() &&
                        options->screenshotPath.empty();
    if (!options->headless) {
        int code = quorbital::RunWindowedIfPossible(*options);
        if (code >= 0) return code;
        // No window: with nothing else asked, a short demo that leaves the saved game alone.
        options->demo = nothingAsked;
        if (options->demo) std::fputs("Playing a short headless demo instead (nothing is saved).\n", stdout);
    }
    return quorbital::RunHeadless(*options);
}
