/*
 * Publishes the scene's screen manager and connects the screens to their panels on the two
 * canvases. OnCreate stores the component in a slot that Instance reads, and OnDestroy empties it.
 * Init prepares the shared services, resolves the canvases and the screen size, then runs
 * InitGameUI and InitUI, which look panels up by name and hand each to its controller or hook.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/MainUICtrl.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "game/ui/PopOfflineEarningUICtrl.h"
#include "game/ui/PopSettingUICtrl.h"
#include "game/ui/PopStatisticsUICtrl.h"
#include "game/ui/PopToolsUICtrl.h"
#include "game/ui/SoundManager.h"
#include "game/ui/TipHavingFunUICtrl.h"
#include "game/ui/TipNetworkErrorUICtrl.h"
#include "game/ui/UiHooks.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

namespace {

// Kept by the Runtime instead of a static variable, so each Runtime has its own current manager
// and starts with none.
struct UIManagerSlot {
    UIManager* instance = nullptr;
};

}  // namespace

UIManager* UIManager::Instance() {
    return engine::Runtime::Current().Get<UIManagerSlot>().instance;
}

void UIManager::OnCreate() {
    GetRuntime().Get<UIManagerSlot>().instance = this;
}

void UIManager::OnDestroy() {
    UIManagerSlot& slot = GetRuntime().Get<UIManagerSlot>();
    // A newer manager may have taken the slot before the old one is destroyed, so only the manager
    // that is in the slot empties it.
    if (slot.instance == this) slot.instance = nullptr;
}

void UIManager::Init() {
    // Exists, listens to video readiness and turns its spinners before the first mark is added.
    VideoAdAvailabilityUIManager::GetInstance();
    // The settings dialog shows the stored switches; read them here when no launcher did.
    SoundManager& sound = SoundManager::GetInstance();
    if (!sound.Initialised()) sound.Init();

    engine::World& world = GetRuntime().GetWorld();
    if (!GameCanvasRect) GameCanvasRect = world.Find(gameCanvasPath);
    if (!UICanvasRect) UICanvasRect = world.Find(uiCanvasPath);
    // Without a UI canvas, or a Canvas component on it, ScreenSize keeps its earlier value, zero
    // by default. It has to be settled before InitUI, which passes it to the HUD and the tutorial
    // layer.
    if (UICanvasRect)
        if (auto* canvas = UICanvasRect->GetComponent<engine::Canvas>()) ScreenSize = canvas->Size();

    InitGameUI();
    InitUI();
}

// Without a game canvas the overlay is not built, and InitUI still runs.
void UIManager::InitGameUI() {
    if (GameCanvasRect) GameUIManager::Instance().InitUI(GameCanvasRect);
}

// A screen missing from the canvas is skipped.
void UIManager::InitUI() {
    engine::SceneObject* ui = UICanvasRect;
    engine::SceneObject* mainUI = GameUtils::GetChild("MainUI", ui);
    // The HUD and the tutorial hook are called whatever the lookups return, so they can receive
    // null objects; the dialogs and notices further down are wired only when their panel is found.
    MainUICtrl::Instance().InitUI(ScreenSize, GameUtils::GetChild("Main", ui), mainUI);

    UiHooks& hooks = UiHooks::Get();
    hooks.InitNoviceGuidance(ScreenSize, GameUtils::GetChild("NoviceGuide", ui),
                             GameUtils::GetChild("Mask", mainUI));

    engine::SceneObject* pop = GameUtils::GetChild("Pop", ui);
    if (engine::SceneObject* panel = GameUtils::GetChild("PopTools", pop))
        PopToolsUICtrl::Instance().InitUI(panel);
    if (engine::SceneObject* panel = GameUtils::GetChild("AdMaxBlocks", pop))
        PopAdMaxBlocksUICtrl::Instance().InitUI(panel);
    // Goes through a hook, so this code needs no include of the leaderboard's own panel class.
    if (engine::SceneObject* panel = GameUtils::GetChild("Champions", pop)) hooks.InitPopChampions(panel);
    if (engine::SceneObject* panel = GameUtils::GetChild("Setting", pop))
        PopSettingUICtrl::Instance().InitUI(panel);
    if (engine::SceneObject* panel = GameUtils::GetChild("Statistics", pop))
        PopStatisticsUICtrl::Instance().InitUI(panel);
    if (engine::SceneObject* panel = GameUtils::GetChild("OfflineEarn", pop))
        PopOfflineEarningUICtrl::Instance().InitUI(panel);

    engine::SceneObject* tip = GameUtils::GetChild("Tip", ui);
    if (engine::SceneObject* panel = GameUtils::GetChild("NetError", tip))
        TipNetworkErrorUICtrl::Instance().InitUI(panel);
    if (engine::SceneObject* panel = GameUtils::GetChild("HavingFun", tip))
        TipHavingFunUICtrl::Instance().InitUI(panel);
}

}  // namespace game
