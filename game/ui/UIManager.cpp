#include "game/ui/UIManager.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/MainUICtrl.h"
#include "game/ui/ScreenLinks.h"
#include "game/ui/SoundManager.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

namespace {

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
    if (UICanvasRect)
        if (auto* canvas = UICanvasRect->GetComponent<engine::Canvas>()) ScreenSize = canvas->Size();

    InitGameUI();
    InitUI();
}

void UIManager::InitGameUI() {
    ScreenLinks::InitGameUI(GameCanvasRect);
}

void UIManager::InitUI() {
    engine::SceneObject* ui = UICanvasRect;
    engine::SceneObject* mainUI = GameUtils::GetChild("MainUI", ui);
    MainUICtrl::Instance().InitUI(ScreenSize, GameUtils::GetChild("Main", ui), mainUI);

    ScreenLinks::InitNoviceGuidance(ScreenSize, GameUtils::GetChild("NoviceGuide", ui),
                                    GameUtils::GetChild("Mask", mainUI));

    engine::SceneObject* pop = GameUtils::GetChild("Pop", ui);
    ScreenLinks::InitPopTools(GameUtils::GetChild("PopTools", pop));
    ScreenLinks::InitPopAdMaxBlocks(GameUtils::GetChild("AdMaxBlocks", pop));
    ScreenLinks::InitPopChampions(GameUtils::GetChild("Champions", pop));
    ScreenLinks::InitPopSetting(GameUtils::GetChild("Setting", pop));
    ScreenLinks::InitPopOfflineEarning(GameUtils::GetChild("OfflineEarn", pop));

    engine::SceneObject* tip = GameUtils::GetChild("Tip", ui);
    ScreenLinks::InitTipNetworkError(GameUtils::GetChild("NetError", tip));
    ScreenLinks::InitTipHavingFun(GameUtils::GetChild("HavingFun", tip));
}

}  // namespace game
