#pragma once
// Build-time switches of the game. All of them are off in the released game; debug output,
// SDK chatter and test shortcuts are compiled in only when one is turned on here.

namespace game {

struct GameConfig {
    // Three-state setting values: not chosen yet, off, on.
    static constexpr int ENABLE_NONE = -1;
    static constexpr int ENABLE_OFF = 0;
    static constexpr int ENABLE_ON = 1;

    static constexpr int MUSIC_ENABLE_DEFULT = 1;
    static constexpr int SOUND_ENABLE_DEFULT = 1;
    static constexpr int VIBRATE_ENABLE_DEFULT = 1;

    // Debuger prints only while this is true.
    static constexpr bool DEBUG_ENABLE = false;
    static constexpr bool SDK_DEBUG_ENABLE = false;
    static constexpr bool PLAYFAB_SDK_DEBUG_ENABLE = false;
    static constexpr bool AD_SDK_DEBUG_ENABLE = false;
    static constexpr bool GAME_TEST = false;
};

}  // namespace game
