#pragma once
// The economy simulator: a bot plays the real game headless at full speed, through the scenario
// runner's commands (the same presses, drags and button handlers a player reaches), with a fixed
// strategy: buy a block whenever one is affordable and a waiting slot is free, merge equal blocks
// at once, place blocks where they earn, take the upgrade with the best return, and watch every
// offered video or none. It samples the economy as it goes and stops early at a soft-lock: a state
// where the player can neither earn, buy, place, move nor merge.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorbital {

struct SimulationOptions {
    double minutes = 60;  // game time to play
    bool videos = false;  // watch every offered video
    // Merge a board block into a waiting block of its value whatever follows (else only when the
    // board still earns afterwards).
    bool greedyMerge = true;
    // With videos: only the upgrade levels offered for a video when coins fall short, no other offer.
    bool onlyUpgradeVideos = false;
    // Game seconds the player lets pass between two videos (0: each one as soon as it is offered).
    double videoGapSeconds = 0;
    // Taps on the machine per second between the bot's moves (0: only the automatic pulse pays).
    double tapsPerSecond = 0;
    double sampleSeconds = 30;  // one sample of the economy every so many game seconds
    // A scenario script whose pref lines give the saved state to start from (empty: a new player
    // past the tutorial).
    std::string startScript;
};

struct SimulationSample {
    double seconds = 0;
    double coins = 0;
    double totalEarned = 0;
    double coinsPerMinute = 0;  // earned in the minute before (or since the start)
    int incomeLevel = 0, speedLevel = 0, offlineLevel = 0;
    int blocksBought = 0;
    int highestBlock = 1;
    int topRow = 5;
    int locksOpen = 0;
    int videosWatched = 0;
    int earningBlocks = 0;
};

struct SoftLock {
    double seconds = 0;
    std::string reason;  // what the player cannot do, in a sentence
    std::string dump;    // the state dump (JSON) where it stood
    // A scenario script: the saved state before the last move, then that move and a short wait.
    std::string script;
};

struct SimulationReport {
    SimulationOptions options;
    double seconds = 0;  // game time played
    // Block value → game seconds when the player first held it.
    std::map<int, double> firstHeld;
    std::vector<SimulationSample> samples;
    std::vector<SoftLock> softLocks;
    int actions = 0;
    // Moves that changed nothing three times running (the game refused them), and the first few.
    int refusedMoves = 0;
    std::vector<std::string> refusedExamples;
    // Every command the bot gave, as a scenario script: idle stretches become waits.
    std::string moves;
    int videosWatched = 0;
    std::string finalDump;
};

// Plays one run; false with a one-line reason when the game cannot start or a command fails.
bool RunSimulation(const SimulationOptions& options, SimulationReport& report, std::string& error);

// The report as a text table, as CSV (one line a sample) and as JSON (everything).
std::string ReportText(const SimulationReport& report);
std::string ReportCsv(const SimulationReport& report);
std::string ReportJson(const SimulationReport& report);

}  // namespace quorbital
