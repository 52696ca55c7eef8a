#pragma once
// What a long run watches for growth: the process's resident memory and open descriptors, the
// idle objects of each of the game's object pools, and the scene's objects and running tweens.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/core/Runtime.h"

namespace quorbital {

struct SoakGauges {
    static constexpr std::array<std::string_view, 5> kPoolNames = {"coins", "pipes", "money pop-ups",
                                                                   "fly coins", "fly rank icons"};
    long long residentKb = 0;                            // /proc/self/statm
    int openDescriptors = 0;                             // entries of /proc/self/fd
    std::array<std::size_t, kPoolNames.size()> pools{};  // idle objects, in kPoolNames' order
    std::size_t sceneObjects = 0;
    int runningTweens = 0;

    // Reads them now (the pools of the game scene's managers; zeros before the game scene).
    static SoakGauges Read(engine::Runtime& runtime);
};

}  // namespace quorbital
