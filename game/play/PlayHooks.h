#pragma once
// The driver's calls up into the tutorial: its state loaded at scene start, whether it is running,
// and its start at the end of the scene start. The session wiring fills the slots; an empty slot
// does nothing and IsInGuide answers false. Reached per run through PlayHooks::Get(), so a fresh
// Runtime starts empty.

#include "game/foundation/Hook.h"

namespace game {

struct PlayHooks {
    Hook<void()> TutorialInit;
    Hook<bool()> IsInGuide;
    Hook<void()> StartGuide;

    static PlayHooks& Get();
};

}  // namespace game
