#pragma once
// After a merge: a new merge record of at least 4 offers a block of half its value for a video,
// both in a dialog and on the board's stand.

#include <functional>

namespace game {

class GameMergeAfterManager {
public:
    static constexpr int Merge_Start = 4;

    // One-shot: called at the next merge check, then cleared.
    std::function<void()> OnMergeBlockCall;

    static GameMergeAfterManager& Instance();

    void OnMergeCheck(int nowMergeValue);
    // Shows the pending offer on the board (or removes the display when there is none) and tells
    // the overlay whether one exists.
    void CheckGameShowAdMax();
};

}  // namespace game
