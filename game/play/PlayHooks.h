#pragma once
// The driver's calls into the tutorial, which plugs into the game scene later. Each slot is empty
// until its owner fills it; an empty slot does nothing, and IsInGuide reports false. Reached per run through
// PlayHooks::Get(), so a fresh Runtime starts empty.

#include <functional>

namespace game {

struct PlayHooks {
    std::function<void()> TutorialInit;
    std::function<bool()> IsInGuide;
    std::function<void()> StartGuide;

    static PlayHooks& Get();
    static void Call(const std::function<void()>& hook) {
        if (hook) hook();
    }
};

}  // namespace game
