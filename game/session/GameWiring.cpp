/*
 * Connects the hook tables that the board, the screens and the play driver call through to the
 * managers that do the work. Each handler looks its manager up only when the hook is called, so
 * installing the wiring creates no manager and needs none to be ready. The handlers capture
 * nothing, so they hold no pointer that could go stale. A caller in a lower folder needs only its
 * table, which keeps its includes free of the folders above.
 */
#include "game/session/GameWiring.h"

#include "game/board/BlockInfo.h"
#include "game/board/BoardHooks.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/champions/PopChampionsUICtrl.h"
#include "game/play/PlayHooks.h"
#include "game/play/RobotFingerManager.h"
#include "game/tutorial/NoviceGuidanceManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/MoneyUIUpManager.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHooks.h"

namespace game {

namespace {

// The board's side: sounds, vibration, flying money and the advert dialog. MoneyUiInit passes on
// the template and the pools' parent that MoneyUiDoAnimation's manager works with, so the board
// has to call it first.
void WireBoard(BoardHooks& hooks) {
    hooks.PlayBlockClick = [] { SoundManager::GetInstance().PlayBlockClick(); };
    hooks.PlayVibration = [] { SoundManager::GetInstance().PlayVibration(); };
    hooks.MoneyUiInit = [](engine::SceneObject* uiTemplate, engine::SceneObject* poolsParent) {
        MoneyUIUpManager::Instance().Init(uiTemplate, poolsParent);
    };
    hooks.MoneyUiDoAnimation = [](const std::vector<BlockInfo*>& moneyBlocks) {
        MoneyUIUpManager::Instance().DoAnimation(moneyBlocks);
    };
    hooks.ShowAdMaxBlocksDialog = [] { PopAdMaxBlocksUICtrl::Instance().Show(); };
    hooks.SetAdMaxBlockMark = [](bool visible) { GameUIManager::Instance().SetAdMaxBlock(visible); };
}

void WireScreens(UiHooks& hooks) {
    hooks.InitRobotFinger = [](engine::Vector2 screenSize, engine::SceneObject* button,
                               engine::SceneObject* icon) {
        RobotFingerManager::Instance().InitUI(screenSize, button, icon);
    };
    hooks.InitPopChampions = [](engine::SceneObject* panel) { PopChampionsUICtrl::Instance().InitUI(panel); };
    hooks.ShowPopChampions = [] { PopChampionsUICtrl::Instance().Show(); };
    // The listener arrives by value and is moved on, so whatever it captured is handed over
    // without a second copy.
    hooks.RegisterChampionsDataStateCall = [](UiHooks::BoolListener listener) {
        ChampionsRankDataManager::Instance().RegisterDataStateCall(std::move(listener));
    };
    hooks.RegisterChampionsRankChangeCall = [](UiHooks::RankListener listener) {
        ChampionsRankDataManager::Instance().RegisterChampionsRankChangeCall(std::move(listener));
    };
    hooks.InitNoviceGuidance = [](engine::Vector2 screenSize, engine::SceneObject* guide,
                                  engine::SceneObject* mask) {
        NoviceGuidanceManager::Instance().InitUI(screenSize, guide, mask);
    };
}

// The play driver asks these three in order of need: load the saved steps, find out whether the
// tutorial is unfinished, then open its first open step.
void WireDriver(PlayHooks& hooks) {
    hooks.TutorialInit = [] { NoviceGuidanceManager::Instance().Init(); };
    hooks.IsInGuide = [] { return NoviceGuidanceManager::Instance().InGuide(); };
    hooks.StartGuide = [] { NoviceGuidanceManager::Instance().StartGuide(); };
}

}  // namespace

void InstallGameWiring() {
    WireBoard(BoardHooks::Get());
    WireScreens(UiHooks::Get());
    WireDriver(PlayHooks::Get());
}

}  // namespace game
