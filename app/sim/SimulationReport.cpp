// The simulator's report in its three forms.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/sim/Simulation.h"

namespace quorbital {

namespace {

// Drops the fraction and splits whole seconds into hours, minutes and seconds: 3725.9 becomes
// 3725, which is 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05". Hours neither wrap nor
// get padding, so 360000 gives "100:00:00".
std::string Clock(double seconds) {
    char buffer[32];
    const long long s = static_cast<long long>(seconds);
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buffer;
}

// Puts the options into one phrase; the defaults give "no videos, greedy merges, 0 taps a second,
// 60 game minutes". The numbers are rounded to whole ones here, so 0.4 taps reads as 0, while
// ReportJson keeps the exact value.
std::string Strategy(const SimulationOptions& o) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s, %s merges, %.0f taps a second, %.0f game minutes",
                  o.videos ? "every offered video" : "no videos", o.greedyMerge ? "greedy" : "safe",
                  o.tapsPerSecond, o.minutes);
    std::string out = buffer;
    if (o.onlyUpgradeVideos) out += " (only those for upgrade levels)";
    // A gap means something only when videos are watched, and 0 means no waiting, so both cases
    // leave the phrase out. The buffer can be reused because out already holds a copy of its
    // earlier text.
    if (o.videos && o.videoGapSeconds > 0) {
        std::snprintf(buffer, sizeof buffer, ", at most one video every %.0f s", o.videoGapSeconds);
        out += buffer;
    }
    return out;
}

}  // namespace

std::string ReportText(const SimulationReport& r) {
    std::string out = "Strategy: buy when affordable, merge greedily, upgrade by best return; " +
                      Strategy(r.options) + "\n";
    // One buffer serves every formatted row, and each row is copied into out before the next
    // overwrites it. Refused examples and soft-lock reasons have no length limit, so they are
    // appended as strings; snprintf would cut them at 255 characters.
    char line[256];
    std::snprintf(line, sizeof line, "Played %s of game time in %d moves; %d videos watched.\n\n",
                  Clock(r.seconds).c_str(), r.actions, r.videosWatched);
    out += line;
    out += "Time to each block value\n  value   first held\n";
    // The map is ordered by block value, so the rows rise by value and not by the time of first
    // holding.
    for (const auto& [value, seconds] : r.firstHeld) {
        std::snprintf(line, sizeof line, "  %5d   %s\n", value, Clock(seconds).c_str());
        out += line;
    }
    out += "\nThe economy over time\n";
    out +=
        "  time       coins   total earned  earned/min  income speed offline  bought  highest  rows  areas  "
        "videos\n";
    for (const SimulationSample& s : r.samples) {
        // topRow counts from 0, so 1 is added to show a number of rows: the default 5 prints as 6.
        // A sample's earningBlocks has no column here; it appears in the CSV and the JSON.
        std::snprintf(line, sizeof line, "  %s %11.0f %14.0f %11.0f  %6d %5d %7d  %6d  %7d  %4d  %5d  %6d\n",
                      Clock(s.seconds).c_str(), s.coins, s.totalEarned, s.coinsPerMinute, s.incomeLevel,
                      s.speedLevel, s.offlineLevel, s.blocksBought, s.highestBlock, s.topRow + 1, s.locksOpen,
                      s.videosWatched);
        out += line;
    }
    out += "\n";
    std::snprintf(line, sizeof line, "Moves the game refused three times running: %d\n", r.refusedMoves);
    out += line;
    for (const std::string& example : r.refusedExamples) out += "  " + example + "\n";
    if (r.softLocks.empty()) {
        out += "Soft-locks: none found.\n";
    } else {
        for (std::size_t i = 0; i < r.softLocks.size(); ++i) {
            // Numbered from 1, as the softlock-N files that main writes are, so a line here leads
            // to its files.
            std::snprintf(line, sizeof line, "Soft-lock %zu at %s: ", i + 1,
                          Clock(r.softLocks[i].seconds).c_str());
            out += line + r.softLocks[i].reason + "\n";
        }
    }
    return out;
}

// The heading, the format and the argument list each hold the same 13 columns in the same order,
// so a new column must go into all three at the same place. Only numbers are written, so no field
// needs quoting.
std::string ReportCsv(const SimulationReport& r) {
    std::string out =
        "seconds,coins,total_earned,earned_per_minute,income_level,speed_level,offline_level,blocks_bought,"
        "highest_block,rows,areas_open,videos_watched,earning_blocks\n";
    char line[256];
    for (const SimulationSample& s : r.samples) {
        std::snprintf(line, sizeof line, "%.2f,%.2f,%.2f,%.2f,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", s.seconds,
                      s.coins, s.totalEarned, s.coinsPerMinute, s.incomeLevel, s.speedLevel, s.offlineLevel,
                      s.blocksBought, s.highestBlock, s.topRow + 1, s.locksOpen, s.videosWatched,
                      s.earningBlocks);
        out += line;
    }
    return out;
}

std::string ReportJson(const SimulationReport& r) {
    nlohmann::json j;
    // A braced list whose entries are all pairs starting with a string becomes a JSON object, not
    // an array of arrays. The samples and soft-locks below rely on the same rule.
    j["strategy"] = {{"videos", r.options.videos},
                     {"greedyMerge", r.options.greedyMerge},
                     {"onlyUpgradeVideos", r.options.onlyUpgradeVideos},
                     {"videoGapSeconds", r.options.videoGapSeconds},
                     {"tapsPerSecond", r.options.tapsPerSecond},
                     {"minutes", r.options.minutes},
                     {"startScript", r.options.startScript}};
    j["seconds"] = r.seconds;
    // The number of moves; their script, r.moves, is not part of this JSON and main writes it to
    // moves.txt.
    j["moves"] = r.actions;
    j["videosWatched"] = r.videosWatched;
    j["refusedMoves"] = r.refusedMoves;
    j["refusedExamples"] = r.refusedExamples;
    // Made an object at once so that a run with no entries gives {} and not null; the arrays below
    // are typed up front for the same reason.
    nlohmann::json first = nlohmann::json::object();
    // JSON keys are strings and the library sorts them as text, so "16" comes before "2"; a reader
    // that wants numeric order must sort them itself.
    for (const auto& [value, seconds] : r.firstHeld) first[std::to_string(value)] = seconds;
    j["firstHeld"] = first;
    nlohmann::json samples = nlohmann::json::array();
    for (const SimulationSample& s : r.samples)
        samples.push_back({{"seconds", s.seconds},
                           {"coins", s.coins},
                           {"totalEarned", s.totalEarned},
                           {"earnedPerMinute", s.coinsPerMinute},
                           {"incomeLevel", s.incomeLevel},
                           {"speedLevel", s.speedLevel},
                           {"offlineLevel", s.offlineLevel},
                           {"blocksBought", s.blocksBought},
                           {"highestBlock", s.highestBlock},
                           {"rows", s.topRow + 1},
                           {"areasOpen", s.locksOpen},
                           {"videosWatched", s.videosWatched},
                           {"earningBlocks", s.earningBlocks}});
    j["samples"] = samples;
    nlohmann::json locks = nlohmann::json::array();
    // The dump is JSON text already, so it is parsed to nest as a structure instead of as one
    // escaped string. The false argument turns off exceptions, so a malformed dump does not end
    // the report here.
    for (const SoftLock& l : r.softLocks)
        locks.push_back({{"seconds", l.seconds},
                         {"reason", l.reason},
                         {"state", nlohmann::json::parse(l.dump, nullptr, false)},
                         {"script", l.script}});
    j["softLocks"] = locks;
    return j.dump(1) + "\n";
}

}  // namespace quorbital
