/*
 * Turns the command line into an Options value in one pass from left to right, checking each value
 * as it is read. The first bad argument ends the pass with no result and a one-line reason in the
 * error string. Rules that involve several options are checked after the loop, so the order on the
 * command line does not matter to them. A repeated option simply overwrites its earlier value.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorbital {

namespace {
// Accepts a whole decimal number from 0 to 1000000000, a range that fits an int, and leaves the
// output untouched on failure.
bool ToInt(const char* s, int& out) {
    // strtol reports overflow only by setting errno and never clears it, so an old value must be
    // wiped first.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // An empty string fails on its first character, and "12x" fails because the parse stopped
    // before the end.
    if (!*s || *end || errno == ERANGE || v < 0 || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

// Written by hand, so a new option in ParseOptions needs its line here too.
const char* UsageText() {
    return "usage: quorbital [--headless] [--data-dir DIR] [--frames N] [--script FILE] [--dump-state "
           "FILE|-]\n"
           "                 [--window WxH] [--screenshot FILE.png --at-frame N] [--backend URL] [--now "
           "EPOCH_MS]\n"
           "       quorbital [--data-dir DIR] --export FILE|- | --import FILE|- | --restore [N]\n"
           "       quorbital --soak GAME_MINUTES [--warm-up GAME_MINUTES] [--seed N] [--data-dir DIR] "
           "[--backend URL] [--now "
           "EPOCH_MS]\n"
           "Frames (--frames, --at-frame, a script's waits) count from the game scene's first frame.\n";
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Takes the following argument and moves the loop past it, so it is not parsed again as an
        // option. Whatever follows is taken, even with a leading dash, which is what lets "-"
        // serve as a file name.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (!std::strcmp(a, "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            o.help = true;
        } else if (!std::strcmp(a, "--data-dir")) {
            const char* v = value(a);
            // The reason is already in the error string, set by the lambda.
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (!std::strcmp(a, "--script")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            o.scriptPath = v;
        } else if (!std::strcmp(a, "--dump-state")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            o.dumpPath = v;
        } else if (!std::strcmp(a, "--screenshot")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            o.screenshotPath = v;
        } else if (!std::strcmp(a, "--frames") || !std::strcmp(a, "--at-frame")) {
            // Both options share this check; the third character, 'f' or 'a', then picks the field
            // to fill.
            const char* v = value(a);
            if (!v) return std::nullopt;
            int n;
            if (!ToInt(v, n)) {
                error = std::string(a) + " needs a whole number of frames, not '" + v + "'";
                return std::nullopt;
            }
            (a[2] == 'f' ? o.frames : o.atFrame) = n;
        } else if (!std::strcmp(a, "--warm-up")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            // The number goes straight into the options even when it is 0; that does no harm, as
            // the whole value is dropped on failure.
            if (!ToInt(v, o.soakWarmUpMinutes) || o.soakWarmUpMinutes < 1) {
                error = std::string("--warm-up needs a number of game minutes (at least 1), not '") + v + "'";
                return std::nullopt;
            }
        } else if (!std::strcmp(a, "--soak") || !std::strcmp(a, "--seed")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            // "--soak" and "--seed" first differ at their fourth character.
            const bool soak = a[3] == 'o';
            int n;
            // A seed of 0 is allowed, a soak of 0 minutes is not.
            if (!ToInt(v, n) || (soak && n < 1)) {
                error = std::string(a) +
                        (soak ? " needs a number of game minutes (at least 1)" : " needs a whole number") +
                        ", not '" + v + "'";
                return std::nullopt;
            }
            if (soak)
                o.soakMinutes = n;
            else
                o.seed = n;
        } else if (!std::strcmp(a, "--backend")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            o.backendUrl = v;
        } else if (!std::strcmp(a, "--now")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            errno = 0;
            char* end = nullptr;
            // Parsed as long long, since present-day millisecond counts do not fit in 32 bits.
            long long ms = std::strtoll(v, &end, 10);
            // Up to the year 9999: a larger figure is a typing slip, not a date.
            if (!*v || *end || errno == ERANGE || ms < 0 || ms > 253402300799999LL) {
                error = std::string("--now needs milliseconds since 1970 (UTC), not '") + v + "'";
                return std::nullopt;
            }
            o.nowMs = ms;
        } else if (!std::strcmp(a, "--export") || !std::strcmp(a, "--import")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            (a[2] == 'e' ? o.exportPath : o.importPath) = v;
        } else if (!std::strcmp(a, "--restore")) {
            o.restore = true;
            // The number is optional: without it the backups are listed.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                // Only an argument without a leading dash is taken as the number: "--restore 2"
                // picks backup 2, "--restore --data-dir DIR" leaves the next option alone, and
                // "--restore two" is an error.
                const char* v = argv[++i];
                if (!ToInt(v, o.restoreNumber) || o.restoreNumber < 1) {
                    error = std::string("--restore needs the number of a backup (1 is the newest), not '") +
                            v + "'";
                    return std::nullopt;
                }
            }
        } else if (!std::strcmp(a, "--window")) {
            const char* v = value(a);
            if (!v) return std::nullopt;
            // The last %c exists to catch trailing text. "800x600" fills exactly three fields and
            // passes, "800x600p" fills four and "800" only one, so both are refused.
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                error = std::string("--window needs WIDTHxHEIGHT (64 to 16384), not '") + v + "'";
                return std::nullopt;
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else {
            // Nothing is accepted by position, so a stray file name ends up here as well.
            error = std::string("unknown argument '") + a + "'";
            return std::nullopt;
        }
    }
    // Each condition counts as 0 or 1, so a sum above 1 means that two or more save commands were
    // given.
    const int saveCommands = !o.exportPath.empty() + !o.importPath.empty() + o.restore;
    if (saveCommands > 1) {
        error = "--export, --import and --restore go one at a time";
        return std::nullopt;
    }
    // A parsed frame number cannot be negative, so a negative value here means that --at-frame was
    // not given.
    if (!o.screenshotPath.empty() && o.atFrame < 0) {
        error = "--screenshot needs --at-frame N";
        return std::nullopt;
    }
    return o;
}

}  // namespace quorbital
