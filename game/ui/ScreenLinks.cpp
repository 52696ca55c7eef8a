/*
 * Forwards the screens' calls to the controllers that do the work, reached through their shared
 * instances. The leaderboard's rank data is handled here instead: its listeners are kept in
 * ScreenLinkStandIns, whose methods pass new states and ranks on to them. The panel functions that
 * have a controller skip a null panel, while the guidance and champions ones have empty bodies.
 */
#include "game/ui/ScreenLinks.h"

#include "engine/core/Runtime.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/board/GameModelManager.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/play/RobotFingerManager.h"
#include "game/ui/CurrencyFlyManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "game/ui/PopOfflineEarningUICtrl.h"
#include "game/ui/PopSettingUICtrl.h"
#include "game/ui/PopToolsUICtrl.h"
#include "game/ui/TipHavingFunUICtrl.h"
#include "game/ui/TipNetworkErrorUICtrl.h"

namespace game {

ScreenLinkStandIns& ScreenLinkStandIns::Get() {
    return engine::Runtime::Current().Get<ScreenLinkStandIns>();
}

// The flag is stored before the listeners run, so one that reads it sees the new state. They are
// told on every call, also when the state has not changed.
void ScreenLinkStandIns::SetRankDataCompleted(bool completed) {
    rankDataCompleted = completed;
    for (std::size_t i = 0; i < dataStateListeners.size(); ++i) dataStateListeners[i](completed);
}

// Passes the values straight on and stores neither, so a listener added later is not told about
// earlier ranks.
void ScreenLinkStandIns::ReportRank(int changeState, int newRank) {
    for (std::size_t i = 0; i < rankListeners.size(); ++i) rankListeners[i](changeState, newRank);
}

// ---- board model ----

bool ScreenLinks::NotInMapCanAdd() {
    return GameModelManager::Instance().NotInMapCanAdd();
}

void ScreenLinks::ClickNotMoneyAddBlock(int blockValue) {
    GameModelManager::Instance().ClickNotMoneyAddBlock(blockValue);
}

void ScreenLinks::RegisterNotMapCanAddBlockCall(BoolListener listener) {
    GameModelManager::Instance().RegisterNotMapCanAddBlockCall(std::move(listener));
}

void ScreenLinks::CheckGameShowAdMax() {
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
}

// ---- play control ----

void ScreenLinks::InitRobotFinger(engine::Vector2 screenSize, engine::SceneObject* button,
                                  engine::SceneObject* icon) {
    RobotFingerManager::Instance().InitUI(screenSize, button, icon);
}

// ---- effects ----

void ScreenLinks::InitCurrencyFly(engine::SceneObject* root) {
    CurrencyFlyManager::Instance().InitUI(root);
}

void ScreenLinks::ChampionsFly(std::function<void()> call) {
    CurrencyFlyManager::Instance().ChampionsFly(std::move(call));
}

// ---- leaderboard rank data (stand-in until ChampionsRankDataManager lands) ----

void ScreenLinks::RegisterChampionsDataStateCall(BoolListener listener) {
    ScreenLinkStandIns& s = ScreenLinkStandIns::Get();
    s.dataStateListeners.push_back(std::move(listener));
    // Called through the stored copy, because listener has been moved from by now. It must hold a
    // callable target, since it runs at once; the first value it gets is false unless the data was
    // completed before.
    s.dataStateListeners.back()(s.rankDataCompleted);
}

void ScreenLinks::RegisterChampionsRankChangeCall(RankListener listener) {
    // No rank is known before the leaderboard data exists, so nothing is reported at once.
    ScreenLinkStandIns::Get().rankListeners.push_back(std::move(listener));
}

// ---- screens (each skipped until its controller lands) ----

void ScreenLinks::InitGameUI(engine::SceneObject* gameCanvas) {
    if (gameCanvas) GameUIManager::Instance().InitUI(gameCanvas);
}
// Ignores its arguments, so it can be called in line with the other Init functions without any
// effect.
void ScreenLinks::InitNoviceGuidance(engine::Vector2, engine::SceneObject*, engine::SceneObject*) {}
void ScreenLinks::InitPopTools(engine::SceneObject* panel) {
    if (panel) PopToolsUICtrl::Instance().InitUI(panel);
}
void ScreenLinks::InitPopAdMaxBlocks(engine::SceneObject* panel) {
    if (panel) PopAdMaxBlocksUICtrl::Instance().InitUI(panel);
}
void ScreenLinks::InitPopChampions(engine::SceneObject*) {}
void ScreenLinks::InitPopSetting(engine::SceneObject* panel) {
    if (panel) PopSettingUICtrl::Instance().InitUI(panel);
}
void ScreenLinks::InitPopOfflineEarning(engine::SceneObject* panel) {
    if (panel) PopOfflineEarningUICtrl::Instance().InitUI(panel);
}
void ScreenLinks::InitTipNetworkError(engine::SceneObject* panel) {
    if (panel) TipNetworkErrorUICtrl::Instance().InitUI(panel);
}
void ScreenLinks::InitTipHavingFun(engine::SceneObject* panel) {
    if (panel) TipHavingFunUICtrl::Instance().InitUI(panel);
}

// ---- dialogs (nothing to open until they land) ----

void ScreenLinks::ShowPopTools() {
    // InitPopTools must have bound the panel before this: Show closes the action gate whether or
    // not there is a panel to display.
    PopToolsUICtrl::Instance().Show();
}
void ScreenLinks::ShowPopSetting() {
    PopSettingUICtrl::Instance().Show();
}
void ScreenLinks::ShowPopChampions() {}

}  // namespace game
