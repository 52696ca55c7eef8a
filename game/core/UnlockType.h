#pragma once

namespace game {

// How a locked area of the board opens.
enum class UnlockType {
    Money = 0,  // paid with coins
    Ad = 1,     // by watching a rewarded video
};

}  // namespace game
