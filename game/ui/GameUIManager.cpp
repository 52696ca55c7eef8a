/*
 * Finds the overlay's widgets at each scene start and keeps them showing the player's progress.
 * InitUI drops the previous scene's handles, looks up the new widgets, hands the video icons to
 * VideoAdAvailabilityUIManager and collects the lock marks. It calls Init last, because the values
 * delivered there are written straight into the widgets just found. UserInfo is subscribed to only
 * once; the listeners read the handles at call time, so they serve whichever scene was set up
 * last.
 */
#include "game/ui/GameUIManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/UiHelpers.h"
#include "game/ui/VideoAdAvailabilityUIManager.h"

namespace game {

GameUIManager& GameUIManager::Instance() {
    return engine::Runtime::Current().Get<GameUIManager>();
}

// Leaves listening_ alone: the subscriptions outlive the scene, and clearing the flag would make
// Init register them again.
void GameUIManager::Forget() {
    canvasRect = nullptr;
    mapLocksUI.clear();
    monitorTotalMoneyShow = nullptr;
    adGetMaxBlockGo = nullptr;
}

void GameUIManager::InitUI(engine::SceneObject* gameCanvasRect) {
    Forget();
    canvasRect = gameCanvasRect;
    engine::SceneObject* monitor = GameUtils::GetChild("Monitor", gameCanvasRect);
    monitorTotalMoneyShow = TextAt("UserTotal", monitor);
    adGetMaxBlockGo = GameUtils::GetChild("AdMaxBlock", monitor);
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    if (engine::SceneObject* loading = GameUtils::GetChild("LoadingIcon", adGetMaxBlockGo))
        marks.AddLoadingIcon(loading);
    if (engine::SceneObject* ad = GameUtils::GetChild("AdIcon", adGetMaxBlockGo)) marks.AddAdIcon(ad);
    InitMapLockUI(GameUtils::GetChild("InMap/MapLock", gameCanvasRect));
    Init();
}

void GameUIManager::InitMapLockUI(engine::SceneObject* mapLockUIParent) {
    if (!mapLockUIParent) return;
    VideoAdAvailabilityUIManager& marks = VideoAdAvailabilityUIManager::GetInstance();
    // Each key must match the name of a child. A key without one is logged and left out of
    // mapLocksUI, so MapUnlock does not touch it.
    for (const auto& [key, data] : GameZone::MapLockDatas) {
        engine::SceneObject* mark = mapLockUIParent->FindChild(key);
        if (!mark) {
            engine::Log::Error("Map Lock Data Key Error :" + key);
            continue;
        }
        if (data.unlockType == UnlockType::Ad) {
            if (engine::SceneObject* loading = GameUtils::GetChild("Loading", mark))
                marks.AddLoadingIcon(loading);
            if (engine::SceneObject* ad = GameUtils::GetChild("Ad", mark)) marks.AddAdIcon(ad);
        }
        mapLocksUI[key] = mark;
    }
}

void GameUIManager::Init() {
    UserInfo& user = UserInfo::GetInstance();
    if (listening_) {
        // Listeners last for the run; a new scene start only needs the current values shown.
        UpdateTotalMoney(user.TotalCoin());
        MapUnlock(user.MapUnlockKey());
        return;
    }
    // A second registration would run both handlers twice for every change.
    listening_ = true;
    user.RegisterTotalCoinChange([this](double total) { UpdateTotalMoney(total); });
    user.RegisterMapUnlockCall([this](const std::vector<std::string>& keys) { MapUnlock(keys); });
}

void GameUIManager::UpdateTotalMoney(double nowTotalCoin) {
    if (!monitorTotalMoneyShow) return;
    std::string& text = monitorTotalMoneyShow->text;
    text.clear();
    text.push_back('$');
    text.append(NumberExpand::ToStandardString(static_cast<float>(nowTotalCoin), false, true));
}

void GameUIManager::MapUnlock(const std::vector<std::string>& unlockKey) {
    // With marks "a" and "b" and the list {"b"}, "a" is shown and "b" hidden. An empty list shows
    // every mark; keys without a mark and repeated keys have no effect.
    for (const auto& [key, mark] : mapLocksUI) {
        bool unlocked = std::find(unlockKey.begin(), unlockKey.end(), key) != unlockKey.end();
        GameUtils::SetActive(mark, !unlocked);
    }
}

void GameUIManager::SetAdMaxBlock(bool visible) {
    GameUtils::SetActive(adGetMaxBlockGo, visible);
}

}  // namespace game
