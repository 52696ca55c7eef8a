#pragma once
// Random play for long runs, one game minute at a time, as scenario script text: buys, drags onto
// the board and between places, taps, the upgrades panel, the leaderboard, rewarded videos with
// every answer of the ad network, the robot finger, the board's locks, and answers to the dialogs that may
// stand in the way. The same seed gives the same play. Each minute's commands take exactly the frames asked
// for (a refused command takes none), and end with the pointer up and a settling wait.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace quorbital {

class SoakPlay {
public:
    // Frames at the end of every minute with no command, so moves and presses are over.
    static constexpr int kSettleFrames = 120;

    explicit SoakPlay(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

    // Commands for `frames` frames (at least kSettleFrames), one per line. Three of four cells
    // aimed at are picked among openCells (the board's open cells now), the rest anywhere.
    std::string Minute(int frames, const std::vector<engine::Vector2>& openCells);

private:
    int Below(int n);  // 0 .. n-1
    std::uint64_t state_;
};

}  // namespace quorbital
