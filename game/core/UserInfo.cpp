#include "game/core/UserInfo.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/StringUtils.h"

namespace game {

namespace {

using Json = nlohmann::json;

template <class Slot, class... Args>
void CallAll(Slot& slot, const Args&... args) {
    // Listeners added during the walk already had their call at registration.
    const std::size_t count = slot.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (slot[i]) slot[i](args...);
    }
}

void LogDamaged(std::string_view key, std::string_view what) {
    engine::Log::Warning(StringUtils::ConnectString(
        {"UserInfo: stored \"", key, "\" ", what, "; kept under \"", key, KeysHelper::DamagedSuffix, "\""}));
}

}  // namespace

UserInfo& UserInfo::GetInstance() {
    return engine::Runtime::Current().Get<UserInfo>();
}

UserInfo::UserInfo() : UserInfo(engine::Runtime::Current().Store()) {}

UserInfo::UserInfo(engine::PreferenceStore& store) : store_(store) {}

// ---- scalar values ----

// A real number of either width reads as itself; an integer converts exactly.
double UserInfo::LoadCoins(std::string_view key, double defaultValue, bool negativeAllowed) {
    double stored = defaultValue;
    switch (Store().TypeOf(key)) {
        case engine::PrefType::Float:
            stored = Store().GetDouble(key, defaultValue);
            break;
        case engine::PrefType::Int:
            stored = Store().GetInt(key, 0);
            break;
        default:
            break;
    }
    if (!std::isfinite(stored) || (!negativeAllowed && stored < 0.0)) stored = defaultValue;
    return stored;
}

double UserInfo::Coin() {
    if (coin_ == -1.0) coin_ = LoadCoins(KeysHelper::KEY_PlayerCoins, Coin_Defult, true);
    return coin_;
}

// Spending never lowers the total, so a negative one can only come from an edited store.
double UserInfo::TotalCoin() {
    if (totalCoin_ == -1.0) totalCoin_ = LoadCoins(KeysHelper::KEY_TotalCoins, TotalCoin_Defult, false);
    return totalCoin_;
}

int UserInfo::LoadInt(IntValue& v, std::string_view key, int defaultValue, int minValue, int maxValue) {
    if (v.value == v.notRead) {
        int stored = Store().GetInt(key, defaultValue);
        v.value = (stored >= minValue && stored <= maxValue) ? stored : defaultValue;
    }
    return v.value;
}

void UserInfo::WriteInt(IntValue& v, std::string_view key, int value) {
    v.value = value;
    Store().SetInt(key, value);
}

// Rows beyond the board's last row would make the board read cells that do not exist.
int UserInfo::GameLine() {
    return LoadInt(gameLine_, KeysHelper::KEY_GameLines, GameLine_Defult, GameLine_Defult,
                   GameZone::MAP_MAX_LINE - 1);
}
// Counts only ever grow from 0; a negative one would turn the price and speed formulas upside down.
int UserInfo::CmnCoinBuyBlockCount() {
    return LoadInt(cmnCoinBuyBlockCount_, KeysHelper::KEY_CmnCoinBuyBlockCountKey, 0, 0, INT_MAX);
}
int UserInfo::UserMergeMax() {
    return LoadInt(userMergeMax_, KeysHelper::KEY_MergeMaxValue, UserMergeMax_Defult, INT_MIN, INT_MAX);
}
int UserInfo::MergeAdBlockValue() {
    return LoadInt(mergeAdBlockValue_, KeysHelper::KEY_MergeAdBlockValue, MergeAdBlockValue_Defult, INT_MIN,
                   INT_MAX);
}
int UserInfo::BlockMoneyIncomeBuyCount() {
    return LoadInt(blockMoneyIncomeBuyCount_, KeysHelper::KEY_BlockMoneyMoreAddCount, 0, 0, INT_MAX);
}
int UserInfo::BlockMoneyIncomeFree() {
    return LoadInt(blockMoneyIncomeFree_, KeysHelper::KEY_BlockMoneyMoreFree, 1, INT_MIN, INT_MAX);
}
int UserInfo::AutoClickSpeedBuyCount() {
    return LoadInt(autoClickSpeedBuyCount_, KeysHelper::KEY_AutoClickSpeedBuyCount, 0, 0, INT_MAX);
}
int UserInfo::AutoClickSpeedFree() {
    return LoadInt(autoClickSpeedFree_, KeysHelper::KEY_AutoClickSpeedFree, 1, INT_MIN, INT_MAX);
}
int UserInfo::OfflineEarningBuyCount() {
    return LoadInt(offlineEarningBuyCount_, KeysHelper::KEY_OfflineEarningBuyCount, 0, 0, INT_MAX);
}

void UserInfo::SetGameLine(int value) {
    WriteInt(gameLine_, KeysHelper::KEY_GameLines, value);
}
void UserInfo::SetUserMergeMax(int value) {
    WriteInt(userMergeMax_, KeysHelper::KEY_MergeMaxValue, value);
}
void UserInfo::SetMergeAdBlockValue(int value) {
    WriteInt(mergeAdBlockValue_, KeysHelper::KEY_MergeAdBlockValue, value);
}
void UserInfo::SetBlockMoneyIncomeFree(int value) {
    WriteInt(blockMoneyIncomeFree_, KeysHelper::KEY_BlockMoneyMoreFree, value);
}
void UserInfo::SetAutoClickSpeedFree(int value) {
    WriteInt(autoClickSpeedFree_, KeysHelper::KEY_AutoClickSpeedFree, value);
}

// ---- lists ----

void UserInfo::LoadStringList(StoredList<std::string>& list, std::string_view key) {
    list.loaded = true;
    list.values.clear();
    std::string text = Store().GetString(key, "");
    if (text.empty()) return;
    Json parsed = Json::parse(text, nullptr, false);
    bool ok = parsed.is_array();
    if (ok) {
        for (const Json& item : parsed) ok = ok && item.is_string();
    }
    if (!ok) {
        list.damaged = true;
        list.damagedText = std::move(text);
        LogDamaged(key, "is not a JSON array of texts");
        return;
    }
    list.values.reserve(parsed.size());
    for (const Json& item : parsed) list.values.push_back(item.get<std::string>());
}

void UserInfo::LoadIntList(StoredList<int>& list, std::string_view key,
                           const std::vector<int>& defaultValue) {
    list.loaded = true;
    list.values = defaultValue;
    std::string text = Store().GetString(key, "");
    if (text.empty()) return;
    Json parsed = Json::parse(text, nullptr, false);
    bool ok = parsed.is_array();
    if (ok) {
        for (const Json& item : parsed) {
            ok = ok && item.is_number_integer();
            if (!ok) break;
            // Unsigned JSON numbers above the int range do not fit either.
            if (item.is_number_unsigned()) {
                ok = item.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
            } else {
                std::int64_t n = item.get<std::int64_t>();
                ok = n >= INT_MIN && n <= INT_MAX;
            }
        }
    }
    if (!ok) {
        list.damaged = true;
        list.damagedText = std::move(text);
        LogDamaged(key, "is not a JSON array of integers");
        return;
    }
    list.values.clear();
    list.values.reserve(parsed.size());
    for (const Json& item : parsed) list.values.push_back(static_cast<int>(item.get<std::int64_t>()));
}

// The three board lists describe the same blocks, so they load together; if their lengths differ,
// only the blocks all three describe are kept.
void UserInfo::LoadBoard() {
    if (mapBlocksKey_.loaded) return;
    LoadIntList(mapBlocksKey_, KeysHelper::KEY_MapBlocksKey, {});
    LoadIntList(mapBlocksPosX_, KeysHelper::KEY_MapBlocksPosX, {});
    LoadIntList(mapBlocksPosY_, KeysHelper::KEY_MapBlocksPosY, {});
    std::size_t common = mapBlocksKey_.values.size();
    if (mapBlocksPosX_.values.size() < common) common = mapBlocksPosX_.values.size();
    if (mapBlocksPosY_.values.size() < common) common = mapBlocksPosY_.values.size();
    struct Entry {
        StoredList<int>& list;
        std::string_view key;
    };
    Entry entries[] = {{mapBlocksKey_, KeysHelper::KEY_MapBlocksKey},
                       {mapBlocksPosX_, KeysHelper::KEY_MapBlocksPosX},
                       {mapBlocksPosY_, KeysHelper::KEY_MapBlocksPosY}};
    for (Entry& e : entries) {
        if (e.list.values.size() == common) continue;
        e.list.values.resize(common);
        if (!e.list.damaged) {
            e.list.damaged = true;
            e.list.damagedText = Store().GetString(e.key, "");
            LogDamaged(e.key, "is longer than the other board lists");
        }
    }
}

void UserInfo::LoadNotMapBlocks() {
    if (notMapBlocksKey_.loaded) return;
    const std::vector<int> empty(NotMapBlocks_Count, NotMapBlock_Empty);
    LoadIntList(notMapBlocksKey_, KeysHelper::KEY_NotMapBlocksKey, empty);
    if (notMapBlocksKey_.values.size() != static_cast<std::size_t>(NotMapBlocks_Count)) {
        // Callers index the three slots directly: keep what fits, empty the rest.
        notMapBlocksKey_.values.resize(NotMapBlocks_Count, NotMapBlock_Empty);
        notMapBlocksKey_.damaged = true;
        notMapBlocksKey_.damagedText = Store().GetString(KeysHelper::KEY_NotMapBlocksKey, "");
        LogDamaged(KeysHelper::KEY_NotMapBlocksKey, "does not hold three slots");
    }
}

void UserInfo::KeepDamaged(std::string_view key, bool& damaged, std::string& text) {
    if (!damaged) return;
    Store().SetString(StringUtils::ConnectString({key, KeysHelper::DamagedSuffix}), text);
    damaged = false;
    text.clear();
    text.shrink_to_fit();
}

void UserInfo::WriteStringList(StoredList<std::string>& list, std::string_view key) {
    KeepDamaged(key, list.damaged, list.damagedText);
    Json array = Json::array();
    for (const std::string& value : list.values) array.push_back(value);
    Store().SetString(key, array.dump());
}

void UserInfo::WriteIntList(StoredList<int>& list, std::string_view key) {
    KeepDamaged(key, list.damaged, list.damagedText);
    Json array = Json::array();
    for (int value : list.values) array.push_back(value);
    Store().SetString(key, array.dump());
}

const std::vector<std::string>& UserInfo::MapUnlockKey() {
    if (!mapUnlockKey_.loaded) LoadStringList(mapUnlockKey_, KeysHelper::KEY_MapUnlocksKey);
    return mapUnlockKey_.values;
}

const std::vector<int>& UserInfo::MapBlocksKey() {
    LoadBoard();
    return mapBlocksKey_.values;
}

const std::vector<int>& UserInfo::MapBlocksPos_X() {
    LoadBoard();
    return mapBlocksPosX_.values;
}

const std::vector<int>& UserInfo::MapBlocksPos_Y() {
    LoadBoard();
    return mapBlocksPosY_.values;
}

const std::vector<int>& UserInfo::NotMapBlocksKey() {
    LoadNotMapBlocks();
    return notMapBlocksKey_.values;
}

// ---- listeners ----

void UserInfo::RegisterCoinChange(CoinListener listener) {
    UserCoinChangeCall.push_back(std::move(listener));
    if (UserCoinChangeCall.back()) UserCoinChangeCall.back()(Coin());
}

void UserInfo::RegisterTotalCoinChange(CoinListener listener) {
    UserTotalCoinChangeCall.push_back(std::move(listener));
    if (UserTotalCoinChangeCall.back()) UserTotalCoinChangeCall.back()(TotalCoin());
}

void UserInfo::RegisterMapUnlockCall(MapUnlockListener listener) {
    MapUnlockCall.push_back(std::move(listener));
    if (MapUnlockCall.back()) MapUnlockCall.back()(MapUnlockKey());
}

namespace {
void AddAndCall(std::deque<UserInfo::Listener>& slot, UserInfo::Listener listener) {
    slot.push_back(std::move(listener));
    if (slot.back()) slot.back()();
}
}  // namespace

void UserInfo::RegisterCmnCoinBuyBlockCountChangeCall(Listener listener) {
    AddAndCall(CmnCoinBuyBlockCountChangeCall, std::move(listener));
}
void UserInfo::RegisterBlockMoreIncomeBuyCountCall(Listener listener) {
    AddAndCall(BlockMoreIncomeBuyCountCall, std::move(listener));
}
void UserInfo::RegisterAutoClickSpeedBuyCountCall(Listener listener) {
    AddAndCall(AutoClickSpeedBuyCountCall, std::move(listener));
}
void UserInfo::RegisterOfflineEarningBuyCountCall(Listener listener) {
    AddAndCall(OfflineEarningBuyCountCall, std::move(listener));
}

// ---- changes ----

bool UserInfo::CoinCost(double value) {
    if (!(Coin() >= value)) return false;
    UserCoinChange(-value, false);
    return true;
}

void UserInfo::UserCoinChange(double changeValue, bool totalCoinChange) {
    coin_ = Coin() + changeValue;
    const double coin = coin_;  // every listener hears this change's balance
    CallAll(UserCoinChangeCall, coin);
    if (totalCoinChange) {
        totalCoin_ = TotalCoin() + changeValue;
        const double total = totalCoin_;
        CallAll(UserTotalCoinChangeCall, total);
    }
    // The values now in memory, which include whatever a listener changed meanwhile.
    if (!totalCoinChange) {
        Store().SetDouble(KeysHelper::KEY_PlayerCoins, coin_);
        return;
    }
    engine::PreferenceWriteGroup group(Store());
    Store().SetDouble(KeysHelper::KEY_PlayerCoins, coin_);
    Store().SetDouble(KeysHelper::KEY_TotalCoins, totalCoin_);
}

int UserInfo::TruncateToInt(float value) {
    if (!(value > -2147483648.0f)) return std::isnan(value) ? 0 : INT_MIN;
    if (value >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(value);
}

void UserInfo::BeginMapBlocks() {
    LoadBoard();
    mapBlocksKey_.values.clear();
    mapBlocksPosX_.values.clear();
    mapBlocksPosY_.values.clear();
}

void UserInfo::AppendMapBlock(int blockValue, float x, float y) {
    mapBlocksKey_.values.push_back(blockValue);
    mapBlocksPosX_.values.push_back(TruncateToInt(x));
    mapBlocksPosY_.values.push_back(TruncateToInt(y));
}

void UserInfo::EndMapBlocks() {
    WriteIntList(mapBlocksKey_, KeysHelper::KEY_MapBlocksKey);
    WriteIntList(mapBlocksPosX_, KeysHelper::KEY_MapBlocksPosX);
    WriteIntList(mapBlocksPosY_, KeysHelper::KEY_MapBlocksPosY);
}

void UserInfo::NotMapBlocksChange(const std::array<int, 3>& blockKeys) {
    LoadNotMapBlocks();
    for (int i = 0; i < NotMapBlocks_Count; ++i) notMapBlocksKey_.values[i] = blockKeys[i];
    WriteIntList(notMapBlocksKey_, KeysHelper::KEY_NotMapBlocksKey);
}

void UserInfo::StepCounter(IntValue& v, std::string_view key, std::deque<Listener>& slot) {
    // The value was loaded by the caller's getter; an edited store cannot make it overflow.
    if (v.value < INT_MAX) v.value += 1;
    CallAll(slot);
    Store().SetInt(key, v.value);
}

void UserInfo::CmnCoinBuyBlockCountChange() {
    CmnCoinBuyBlockCount();
    StepCounter(cmnCoinBuyBlockCount_, KeysHelper::KEY_CmnCoinBuyBlockCountKey,
                CmnCoinBuyBlockCountChangeCall);
}
void UserInfo::BlockMoneyMoreAddChange() {
    BlockMoneyIncomeBuyCount();
    StepCounter(blockMoneyIncomeBuyCount_, KeysHelper::KEY_BlockMoneyMoreAddCount,
                BlockMoreIncomeBuyCountCall);
}
void UserInfo::AutoClickSpeedBuyCountAdd() {
    AutoClickSpeedBuyCount();
    StepCounter(autoClickSpeedBuyCount_, KeysHelper::KEY_AutoClickSpeedBuyCount, AutoClickSpeedBuyCountCall);
}
void UserInfo::OfflineEarningBuyCountAdd() {
    OfflineEarningBuyCount();
    StepCounter(offlineEarningBuyCount_, KeysHelper::KEY_OfflineEarningBuyCount, OfflineEarningBuyCountCall);
}

void UserInfo::MapUnlock(std::string_view unlockKey) {
    const std::vector<std::string>& keys = MapUnlockKey();
    for (const std::string& key : keys) {
        if (key == unlockKey) return;
    }
    mapUnlockKey_.values.emplace_back(unlockKey);
    CallAll(MapUnlockCall, mapUnlockKey_.values);
    WriteStringList(mapUnlockKey_, KeysHelper::KEY_MapUnlocksKey);
}

}  // namespace game
