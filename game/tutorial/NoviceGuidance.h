#pragma once
// The tutorial's steps, by the value they are saved under.

namespace game {

enum class NoviceGuidance {
    None = 0,
    FreeBuyBlock1 = 1,
    DragBlock1ToMachine = 2,
    ClickBlock1EarnFaster = 3,
    MoneyBuyBlock1 = 4,
    DragMachineBlock1ToMerge = 5,
    DragBlock2ToMachine = 6,
    ClickBlock2EarnFaster = 7,
    OpenChampionsRank = 8,
    Completed = 20,
};

}  // namespace game
