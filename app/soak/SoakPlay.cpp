#include "app/soak/SoakPlay.h"

namespace quorbital {

namespace {

// Frames a command takes in the scenario player: a tap presses for one frame and releases for
// one; a drag holds, moves, releases and settles.
constexpr int kTapFrames = 2;
constexpr int kDragFrames = 42;

const char* const kAdAnswers[] = {"ad reward", "ad reward", "ad skip", "ad none"};
const char* const kDialogButtons[] = {"Pop/AdMaxBlocks/OKBtn", "Pop/AdMaxBlocks/CancelBtn",
                                      "Pop/OfflineEarn/OKBtn", "Tip/HavingFun/OKBtn", "Tip/NetError/OKBtn"};
const char* const kUpgrades[] = {"IncomeBtn", "SpeedBtn", "OfflineBtn"};

}  // namespace

int SoakPlay::Below(int n) {
    // splitmix64: the same numbers on every platform and standard library.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<int>(z % static_cast<std::uint64_t>(n));
}

std::string SoakPlay::Minute(int frames, const std::vector<engine::Vector2>& openCells) {
    std::string out;
    int left = frames - kSettleFrames;
    auto cell = [&] {
        if (!openCells.empty() && Below(4) != 0) {
            engine::Vector2 c = openCells[static_cast<size_t>(Below(static_cast<int>(openCells.size())))];
            return "cell " + std::to_string(static_cast<int>(c.x)) + " " +
                   std::to_string(static_cast<int>(c.y));
        }
        return "cell " + std::to_string(Below(7)) + " " + std::to_string(Below(8));
    };
    auto slot = [this] { return "slot " + std::to_string(Below(3)); };
    for (;;) {
        std::string step;
        int cost = 0;
        int r = Below(100);
        if (r < 25) {
            step = "call buy-block\n";
        } else if (r < 45) {
            step = "drag " + slot() + " " + cell() + "\n";
            cost = kDragFrames;
        } else if (r < 53) {
            step = "drag " + cell() + " " + cell() + "\n";
            cost = kDragFrames;
        } else if (r < 58) {
            step = "drag " + slot() + " " + slot() + "\n";
            cost = kDragFrames;
        } else if (r < 70) {
            step = "tap " + cell() + "\n";
            cost = kTapFrames;
        } else if (r < 75) {
            // The upgrades panel: open it, buy a level, close it.
            step = std::string("tap ui Main/Middle/ToolBtns/UpBtn\nwait 5\ntap ui Pop/PopTools/Middle/") +
                   kUpgrades[Below(3)] + "\nwait 5\ntap ui Pop/PopTools/Middle/CloseBtn\n";
            cost = 3 * kTapFrames + 10;
        } else if (r < 82) {
            // A rewarded video for a block or for the robot finger, answered as the network says.
            step = std::string(kAdAnswers[Below(4)]) + "\ntap ui " +
                   (Below(2) ? "Main/Middle/ToolBtns/AdBlockBtn" : "Main/RobotFingerBtn") + "\n";
            cost = kTapFrames;
        } else if (r < 85) {
            step = "call robot-finger\n";
        } else if (r < 87) {
            step = "tap ui MainUI/RightTop/ChampionsBtn\nwait 30\ntap ui Pop/Champions/CloseBtn\n";
            cost = 2 * kTapFrames + 30;
        } else if (r < 88) {
            // A lock of the board: the first two open after a video, the others for coins.
            step = std::string(kAdAnswers[Below(4)]) + "\ntap ui InMap/MapLock/Lock_" +
                   std::to_string(Below(5)) + "\n";
            cost = kTapFrames;
        } else if (r < 91) {
            step = std::string("tap ui ") + kDialogButtons[Below(5)] + "\n";
            cost = kTapFrames;
        } else if (r < 92) {
            step = std::string("ad fill ") + (Below(4) ? "on" : "off") + "\n";
        }
        int wait = 1 + Below(30);
        if (cost + wait > left) break;
        out += step;
        out += "wait " + std::to_string(wait) + "\n";
        left -= cost + wait;
    }
    out += "release\nwait " + std::to_string(left + kSettleFrames - 1) + "\n";
    return out;
}

}  // namespace quorbital
