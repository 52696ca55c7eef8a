#pragma once
// The game program's command line.
//   quorbital [--headless] [--data-dir DIR] [--frames N] [--script FILE] [--dump-state FILE|-]
//             [--window WxH] [--screenshot FILE.png --at-frame N] [--backend URL] [--now EPOCH_MS]
//   quorbital [--data-dir DIR] --export FILE|- | --import FILE|- | --restore [N]
//   quorbital --soak GAME_MINUTES [--warm-up GAME_MINUTES] [--seed N] [--data-dir DIR] [--backend URL] [--now
//   EPOCH_MS]

#include <cstdint>
#include <optional>
#include <string>

namespace quorbital {

struct Options {
    bool headless = false;
    std::string dataDir;  // empty: the default data directory
    int frames = -1;      // -1: until the script ends, then one frame
    std::string scriptPath;
    std::string dumpPath;  // "-" for standard output
    int windowWidth = 540;
    int windowHeight = 960;
    std::string screenshotPath;
    int atFrame = -1;
    std::string backendUrl;             // empty: the settings' backend, else the embedded server
    std::optional<std::int64_t> nowMs;  // the wall clock at the start (UTC milliseconds since 1970)
    // The save commands, each run on its own without starting the game.
    std::string exportPath;  // "-" for standard output
    std::string importPath;  // "-" for standard input
    bool restore = false;    // list the store's backups, or restore restoreNumber
    int restoreNumber = 0;   // 1 is the newest; 0 lists them
    bool help = false;
    // > 0: the long soak of that many game minutes (app/soak/SoakRun.h), headless, played at
    // random from the seed.
    int soakMinutes = 0;
    int soakWarmUpMinutes = 0;  // 0: a twelfth of the run, at least one minute
    long long seed = 1;
    // No window and nothing asked of the headless runner: play the built-in demo in memory.
    bool demo = false;
};

// Parses argv; on a bad argument returns nothing with a one-line reason.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
const char* UsageText();

}  // namespace quorbital
