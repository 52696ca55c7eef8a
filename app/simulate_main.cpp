// quorbital-simulate: plays the game headless with the economy bot and writes its report.
//   quorbital-simulate [--minutes M] [--videos all|none|upgrades] [--video-gap S] [--taps-per-second N]
//                      [--merge greedy|safe] [--sample S] [--start SCRIPT] [--out DIR]
// Prints the text report; with --out, writes report.txt, samples.csv, report.json and, for each
// soft-lock found, softlock-N.json (the state) and softlock-N.txt (a script that reproduces it).
// Exits 0 when the run found no soft-lock, 3 when it found one, 2 on bad arguments, 1 on failure.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/sim/Simulation.h"

namespace {

const char* kUsage =
    "usage: quorbital-simulate [--minutes M] [--videos all|none|upgrades] [--video-gap SECONDS]\n"
    "                          [--taps-per-second N] [--merge greedy|safe] [--sample SECONDS]\n"
    "                          [--start SCRIPT] [--out DIR]\n";

// Accepts text only if strtod consumes all of it: "1e3" gives 1000, while "10x" and an empty
// argument fail. The range test also turns away negatives, infinity and NaN, since comparisons
// with NaN are false. out is written even on failure, so callers should pass a temporary.
bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out >= 0 && out < 1e7;
}

// Replaces whatever the file held, and binary mode keeps line ends as they are in the text. If the
// file cannot be opened, the stream is already in a failed state, the write does nothing and the
// result is false.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    quorbital::SimulationOptions options;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Looks one argument ahead and is null at the last one. A branch that uses it must advance
        // i as well, or the value would be read as the next option.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double number = 0;
        // Parses into number first, so the field keeps its earlier value when the text is refused.
        // It prints its own message, which leaves the caller only the exit code to return.
        auto numeric = [&](double& field) {
            if (!value || !Number(value, number)) {
                std::fprintf(stderr, "quorbital-simulate: %s needs a number of 0 or more\n%s", arg.c_str(),
                             kUsage);
                return false;
            }
            field = number;
            ++i;
            return true;
        };
        if (arg == "--minutes" || arg == "--video-gap" || arg == "--taps-per-second" || arg == "--sample") {
            // All the choices are double members of options, so the conditional yields the member
            // itself and the reference writes straight into it.
            double& field = arg == "--minutes"     ? options.minutes
                            : arg == "--video-gap" ? options.videoGapSeconds
                            : arg == "--sample"    ? options.sampleSeconds
                                                   : options.tapsPerSecond;
            if (!numeric(field)) return 2;
        } else if (arg == "--videos" && value &&
                   (std::string(value) == "all" || std::string(value) == "none" ||
                    std::string(value) == "upgrades")) {
            // upgrades: only the upgrade levels offered for a video.
            options.videos = std::string(value) != "none";
            // Both flags are set whichever word is given, so a later --videos fully replaces an
            // earlier one: "upgrades" then "all" ends with videos on and the restriction off.
            options.onlyUpgradeVideos = std::string(value) == "upgrades";
            ++i;
        } else if (arg == "--merge" && value &&
                   (std::string(value) == "greedy" || std::string(value) == "safe")) {
            options.greedyMerge = std::string(value) == "greedy";
            ++i;
        } else if (arg == "--start" && value) {
            options.startScript = value;
            ++i;
        } else if (arg == "--out" && value) {
            outDir = value;
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            // An option without its value lands here too, as does a word that --videos or --merge
            // does not know, because those branches match only with a usable value.
            std::fprintf(stderr, "quorbital-simulate: unknown or incomplete argument '%s'\n%s", arg.c_str(),
                         kUsage);
            return 2;
        }
    }
    // Number lets 0 through, so a sample interval below one game second is raised to 1 here.
    if (options.sampleSeconds < 1) options.sampleSeconds = 1;

    quorbital::SimulationReport report;
    std::string error;
    if (!quorbital::RunSimulation(options, report, error)) {
        std::fprintf(stderr, "quorbital-simulate: %s\n", error.c_str());
        // A failed run has no report to print, but with --out the moves recorded in it are still
        // saved before leaving.
        if (!outDir.empty()) {
            std::filesystem::create_directories(outDir);
            WriteFile(std::filesystem::path(outDir) / "moves.txt", report.moves);
        }
        return 1;
    }
    // Printed before any file is touched, so the result is on screen even when the output
    // directory turns out to be unwritable.
    const std::string text = quorbital::ReportText(report);
    std::fputs(text.c_str(), stdout);
    if (!outDir.empty()) {
        std::error_code ec;
        // This overload reports through ec instead of throwing. A directory that could not be made
        // shows up as a failed WriteFile below, which leads to the error message.
        std::filesystem::create_directories(outDir, ec);
        const std::filesystem::path dir(outDir);
        // The chain stops at the first file that fails; those already written stay, and the
        // soft-lock loop is then skipped because it tests ok too.
        bool ok = WriteFile(dir / "report.txt", text) &&
                  WriteFile(dir / "samples.csv", quorbital::ReportCsv(report)) &&
                  WriteFile(dir / "report.json", quorbital::ReportJson(report)) &&
                  WriteFile(dir / "moves.txt", report.moves) &&
                  WriteFile(dir / "final.json", report.finalDump);
        for (std::size_t n = 0; ok && n < report.softLocks.size(); ++n) {
            const std::string stem = "softlock-" + std::to_string(n + 1);
            ok = WriteFile(dir / (stem + ".json"), report.softLocks[n].dump) &&
                 WriteFile(dir / (stem + ".txt"), report.softLocks[n].script);
            // The printed command uses a fresh data directory, so the state comes from the script
            // and not from an earlier save.
            std::printf(
                "  state: %s, reproduce: quorbital --headless --data-dir $(mktemp -d) --script %s "
                "--dump-state -\n",
                (dir / (stem + ".json")).c_str(), (dir / (stem + ".txt")).c_str());
        }
        // This return comes before the soft-lock result is looked at, so a write failure gives 1
        // even for a run that would have given 3.
        if (!ok) {
            std::fprintf(stderr, "quorbital-simulate: cannot write the report into %s\n", outDir.c_str());
            return 1;
        }
    }
    return report.softLocks.empty() ? 0 : 3;
}
