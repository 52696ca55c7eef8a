/*
 * Connects the board's hook table to the UI singletons with lambdas that capture nothing; each
 * looks up its target only when the hook is called, so installing them touches no screen.
 */
#include "game/ui/BoardUiHooks.h"

#include "game/board/BlockInfo.h"
#include "game/board/BoardHooks.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/MoneyUIUpManager.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "game/ui/SoundManager.h"

namespace game {

void InstallBoardUiHooks() {
    BoardHooks& hooks = BoardHooks::Get();
    hooks.MoneyUiInit = [](engine::SceneObject* uiTemplate, engine::SceneObject* poolsParent) {
        MoneyUIUpManager::Instance().Init(uiTemplate, poolsParent);
    };
    hooks.MoneyUiDoAnimation = [](const std::vector<BlockInfo*>& moneyBlocks) {
        MoneyUIUpManager::Instance().DoAnimation(moneyBlocks);
    };
    hooks.SetAdMaxBlockMark = [](bool visible) { GameUIManager::Instance().SetAdMaxBlock(visible); };
    hooks.ShowAdMaxBlocksDialog = [] { PopAdMaxBlocksUICtrl::Instance().Show(); };
    // Tap sound and vibration are filled only when still empty, so a handler set earlier stays;
    // the four hooks above replace whatever was there.
    if (!hooks.PlayBlockClick) hooks.PlayBlockClick = [] { SoundManager::GetInstance().PlayBlockClick(); };
    if (!hooks.PlayVibration) hooks.PlayVibration = [] { SoundManager::GetInstance().PlayVibration(); };
}

}  // namespace game
