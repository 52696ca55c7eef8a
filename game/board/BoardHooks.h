#pragma once
// The board's calls into screens and feedback that are built elsewhere: sounds and vibration of a
// tap, the money pop-ups, the ad max block dialog and its mark on the board overlay. Each slot is
// empty until its owner fills it; an empty slot does nothing. Reached per run through
// BoardHooks::Get(), so a fresh Runtime starts with every slot empty.

#include <functional>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class BlockInfo;

struct BoardHooks {
    // A tap on the blocks: the tap sound, then a light vibration.
    std::function<void()> PlayBlockClick;
    std::function<void()> PlayVibration;
    // The money pop-ups: set up once with their template and the pool container, then one pop-up
    // per earning block on every payout.
    std::function<void(engine::SceneObject* uiTemplate, engine::SceneObject* poolsParent)> MoneyUiInit;
    std::function<void(const std::vector<BlockInfo*>& moneyBlocks)> MoneyUiDoAnimation;
    // A new merge record offers half its value for a video.
    std::function<void()> ShowAdMaxBlocksDialog;
    // The overlay's mark: whether an offered block is waiting.
    std::function<void(bool visible)> SetAdMaxBlockMark;

    static BoardHooks& Get();
};

}  // namespace game
