#pragma once
// The game's debug output. It prints only while GameConfig::DEBUG_ENABLE is on, which it is not in
// the released game; then every call compiles to nothing. Pass several pieces instead of joining
// them first, so that the released game does not build texts nobody reads:
//     Debuger::Log({"load - ", path});

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/foundation/GameConfig.h"

namespace game {

template <bool Enabled>
class DebugerOf {
public:
    static void Log(std::string_view msg) {
        if constexpr (Enabled) engine::Log::Info(msg);
    }
    static void Log(std::initializer_list<std::string_view> msgs) {
        if constexpr (Enabled) engine::Log::Info(Join(msgs));
    }
    static void Error(std::string_view msg) {
        if constexpr (Enabled) engine::Log::Error(msg);
    }
    static void Error(std::initializer_list<std::string_view> msgs) {
        if constexpr (Enabled) engine::Log::Error(Join(msgs));
    }

private:
    // The pieces one after the other, as one line.
    static std::string Join(std::initializer_list<std::string_view> msgs) {
        std::string line;
        for (std::string_view m : msgs) line.append(m);
        return line;
    }
};

using Debuger = DebugerOf<GameConfig::DEBUG_ENABLE>;

}  // namespace game
