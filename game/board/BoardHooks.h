#pragma once
// The board's calls up into the screens: sounds and vibration of a tap, the money pop-ups, the ad
// max block dialog and its mark on the board overlay. The session wiring fills the slots; an empty
// slot does nothing. Reached per run through BoardHooks::Get(), so a fresh Runtime starts empty.

#include <vector>

#include "game/foundation/Hook.h"

namespace engine {
class SceneObject;
}

namespace game {

class BlockInfo;

struct BoardHooks {
    // A tap on the blocks: the tap sound, then a light vibration.
    Hook<void()> PlayBlockClick;
    Hook<void()> PlayVibration;
    // The money pop-ups: set up once with their template and the pool container, then one pop-up
    // per earning block on every payout.
    Hook<void(engine::SceneObject* uiTemplate, engine::SceneObject* poolsParent)> MoneyUiInit;
    Hook<void(const std::vector<BlockInfo*>& moneyBlocks)> MoneyUiDoAnimation;
    // A new merge record offers half its value for a video.
    Hook<void()> ShowAdMaxBlocksDialog;
    // The overlay's mark: whether an offered block is waiting.
    Hook<void(bool visible)> SetAdMaxBlockMark;

    static BoardHooks& Get();
};

}  // namespace game
