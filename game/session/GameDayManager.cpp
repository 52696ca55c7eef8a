/*
 * Compares today's day key with the stored one and, when they differ, stores the new key and
 * renews the daily free offers. Every caller can therefore ask as often as it likes: after the
 * first renewal of a day the keys match and nothing more happens.
 */
#include "game/session/GameDayManager.h"

#include "engine/core/Runtime.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/UserInfo.h"
#include "game/play/RobotFingerManager.h"

namespace game {

GameDayManager& GameDayManager::Instance() {
    return engine::Runtime::Current().Get<GameDayManager>();
}

void GameDayManager::OnApplicationFocus() {
    const std::string nowDay = GameZone::GetDay();
    const std::string stored = engine::Runtime::Current().Store().GetString(KeysHelper::KEY_Day, "");
    if (nowDay != stored) NewDay(nowDay);
}

void GameDayManager::NewDay(std::string_view nowDay) {
    engine::Runtime::Current().Store().SetString(KeysHelper::KEY_Day, nowDay);
    UserInfo& user = UserInfo::GetInstance();
    // Set to one rather than added to, so an offer left unused yesterday does not pile up.
    if (user.BlockMoneyIncomeFree() != 1) user.SetBlockMoneyIncomeFree(1);
    if (user.AutoClickSpeedFree() != 1) user.SetAutoClickSpeedFree(1);
    RobotFingerManager::Instance().NewDayCheck();
}

}  // namespace game
