/*
 * Holds the block on display and controls whether its stand is visible. Init must supply the stand
 * before a block is set, and a displayed block belongs to this class, which destroys it on
 * replacement or hiding.
 */
#include "game/board/GameModelAdMaxBlockCtrl.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/foundation/GameUtils.h"

namespace game {

void GameModelAdMaxBlockCtrl::Init(engine::SceneObject* adMaxBlock) {
    adMaxBlockGo = adMaxBlock;
    blockParent = GameUtils::GetChild("pos", adMaxBlock);
    defultRotation = engine::Quaternion::AngleAxis(-75.0f, {1, 0, 0});
    blockTarget = nullptr;
}

void GameModelAdMaxBlockCtrl::SetBlock(engine::SceneObject* block) {
    // The old block goes first, so the argument must not be the block already on display.
    if (blockTarget) GameUtils::Destroy(blockTarget);
    blockTarget = block;
    if (block) {
        block->SetParent(blockParent, true);
        block->SetLocalPosition({0, 0, 0});
        block->SetLocalRotation(defultRotation);
        block->SetLocalScale({1, 1, 1});
    }
    // A null block still shows the stand, only empty.
    GameUtils::SetActive(adMaxBlockGo, true);
}

void GameModelAdMaxBlockCtrl::Hide() {
    if (blockTarget) GameUtils::Destroy(blockTarget);
    blockTarget = nullptr;
    GameUtils::SetActive(adMaxBlockGo, false);
}

}  // namespace game
