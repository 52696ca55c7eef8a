/*
 * Holds the player's record in memory, reading values from the preference store when they are
 * first asked for. A stored value that cannot be used reads as its default and leaves a damaged
 * mark, and KeepDamaged acts on that mark just before the key is overwritten. Changes with
 * listeners run in a fixed order: load, change in memory, call the listeners, keep the damaged
 * value aside, write. Listeners may change the record again, so the write takes what is in memory
 * after they have run. The three board lists are loaded as one and rewritten through
 * BeginMapBlocks, AppendMapBlock and EndMapBlocks.
 */
#include "game/core/UserInfo.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/DamagedValues.h"
#include "game/core/GameZone.h"
#include "game/core/IntListText.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/StringUtils.h"

namespace game {

namespace {

using Json = nlohmann::json;

// Passes the same arguments to the listeners that are switched on, in the order they were
// registered.
template <class Slot, class... Args>
void CallAll(Slot& slot, const Args&... args) {
    // Listeners added during the walk already had their call at registration.
    const std::size_t count = slot.size();
    // The walk goes by index because a listener may register another one meanwhile, and appending
    // would invalidate iterators. With two entries at the start, a third added during the walk is
    // not reached.
    for (std::size_t i = 0; i < count; ++i) {
        if (slot[i].on && slot[i].call) slot[i].call(args...);
    }
}

// Only reports the damage. The copy the message speaks of is made later, when KeepDamaged runs
// before the key's next write.
void LogDamaged(std::string_view key, std::string_view what) {
    engine::Log::Warning(StringUtils::ConnectString(
        {"UserInfo: stored \"", key, "\" ", what, "; kept under \"", key, KeysHelper::DamagedSuffix, "\""}));
}

std::int64_t NowUtcMilliseconds() {
    // An instance built on a store of its own may live without a runtime, and then the system
    // clock supplies the time.
    if (engine::Runtime::HasCurrent()) return engine::WallClock::Current().NowUtcMilliseconds();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UserInfo& UserInfo::GetInstance() {
    return engine::Runtime::Current().Get<UserInfo>();
}

UserInfo::UserInfo() : UserInfo(engine::Runtime::Current().Store()) {}

UserInfo::UserInfo(engine::PreferenceStore& store) : store_(store) {}

// ---- scalar values ----

// A real number of either width reads as itself and an integer converts exactly. Anything else (a
// text, a value that is not finite, a negative one where none can be) reads as the default and is
// kept aside before it is overwritten.
double UserInfo::LoadCoins(std::string_view key, double defaultValue, bool negativeAllowed, bool& damaged) {
    double stored = defaultValue;
    const char* problem = nullptr;
    // A missing key is no damage: the default is returned with no mark and no warning.
    switch (Store().TypeOf(key)) {
        case engine::PrefType::None:
            break;
        case engine::PrefType::Float:
            stored = Store().GetDouble(key, defaultValue);
            if (!std::isfinite(stored))
                problem = "is not a finite number";
            else if (!negativeAllowed && stored < 0.0)
                problem = "is negative";
            break;
        case engine::PrefType::Int:
            // A record import stores whole amounts as integers, so this type is as valid as a
            // real.
            stored = Store().GetInt(key, 0);
            if (!negativeAllowed && stored < 0.0) problem = "is negative";
            break;
        case engine::PrefType::String:
            problem = "is a text, not a number";
            break;
    }
    if (problem) {
        // The mark is only set here, never cleared, and the store is left as it is, so the
        // unusable value is still there when KeepDamaged comes to copy it.
        damaged = true;
        LogDamaged(key, problem);
        return defaultValue;
    }
    return stored;
}

double UserInfo::Coin() {
    // The value -1.0 in coin_ stands for "not read yet". A negative balance is accepted from the
    // store, unlike a negative total.
    if (coin_ == -1.0) coin_ = LoadCoins(KeysHelper::KEY_PlayerCoins, Coin_Defult, true, coinDamaged_);
    return coin_;
}

// Spending never lowers the total, so a negative one can only come from an edited store.
double UserInfo::TotalCoin() {
    if (totalCoin_ == -1.0)
        totalCoin_ = LoadCoins(KeysHelper::KEY_TotalCoins, TotalCoin_Defult, false, totalCoinDamaged_);
    return totalCoin_;
}

// An integer in range reads as itself, and so does a real number that is exactly one. Anything else
// reads as the default and is kept aside before it is overwritten.
int UserInfo::LoadInt(IntValue& v, std::string_view key, int defaultValue, int minValue, int maxValue) {
    // A value equal to notRead has not been loaded; any other is returned without touching the
    // store.
    if (v.value != v.notRead) return v.value;
    int value = defaultValue;
    const char* problem = nullptr;
    switch (Store().TypeOf(key)) {
        case engine::PrefType::None:
            break;
        case engine::PrefType::Int: {
            int stored = Store().GetInt(key, defaultValue);
            if (stored >= minValue && stored <= maxValue)
                value = stored;
            else
                problem = "is out of range";
            break;
        }
        case engine::PrefType::Float: {
            double stored = Store().GetDouble(key, defaultValue);
            // The checks come before the cast because casting a double outside the int range is
            // undefined. A stored 7.0 reads as 7, while 7.5 gives the default and is marked as
            // damaged.
            if (std::isfinite(stored) && stored == std::trunc(stored) && stored >= minValue &&
                stored <= maxValue)
                value = static_cast<int>(stored);
            else
                problem = "is not a whole number in range";
            break;
        }
        case engine::PrefType::String:
            problem = "is a text, not a number";
            break;
    }
    if (problem) {
        v.damaged = true;
        LogDamaged(key, problem);
    }
    // The default is remembered like a good value, but it is not written. The store keeps the
    // damaged one until the next change of this key.
    v.value = value;
    return v.value;
}

void UserInfo::WriteInt(IntValue& v, std::string_view key, int value) {
    // Must come before SetInt, which replaces the very value that is to be kept.
    KeepDamaged(key, v.damaged);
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
    GameLine();  // an unusable stored value is found, and kept aside, before it is replaced
    WriteInt(gameLine_, KeysHelper::KEY_GameLines, value);
}
// This setter and its neighbours call no listeners. The counters that have listeners change
// through StepCounter instead.
void UserInfo::SetUserMergeMax(int value) {
    UserMergeMax();
    WriteInt(userMergeMax_, KeysHelper::KEY_MergeMaxValue, value);
}
void UserInfo::SetMergeAdBlockValue(int value) {
    MergeAdBlockValue();
    WriteInt(mergeAdBlockValue_, KeysHelper::KEY_MergeAdBlockValue, value);
}
void UserInfo::SetBlockMoneyIncomeFree(int value) {
    BlockMoneyIncomeFree();
    WriteInt(blockMoneyIncomeFree_, KeysHelper::KEY_BlockMoneyMoreFree, value);
}
void UserInfo::SetAutoClickSpeedFree(int value) {
    AutoClickSpeedFree();
    WriteInt(autoClickSpeedFree_, KeysHelper::KEY_AutoClickSpeedFree, value);
}

// ---- lists ----

void UserInfo::LoadStringList(StoredList<std::string>& list, std::string_view key) {
    // Set before anything can fail, so a damaged text is parsed and reported once and not on each
    // call of the getter.
    list.loaded = true;
    list.values.clear();
    std::string text = Store().GetString(key, "");
    // A missing key gives the empty text too. Both mean an empty list and are not damage.
    if (text.empty()) return;
    Json parsed = Json::parse(text, nullptr, false);
    // A text that does not parse gives a discarded value, which is no array, so it fails here
    // without an exception.
    bool ok = parsed.is_array();
    if (ok) {
        // One wrong entry rejects the whole list: ["a", 3] leaves it empty rather than holding "a"
        // alone.
        for (const Json& item : parsed) ok = ok && item.is_string();
    }
    if (!ok) {
        list.damaged = true;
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
    // Parsed into a list of its own because ParseIntArray may leave half a result on failure, and
    // then the default must stay untouched.
    std::vector<int> parsed;
    if (!ParseIntArray(text, parsed)) {
        list.damaged = true;
        LogDamaged(key, "is not a JSON array of integers");
        return;
    }
    list.values = std::move(parsed);
}

// The three board lists describe the same blocks, so they load together; if their lengths differ,
// only the blocks all three describe are kept.
void UserInfo::LoadBoard() {
    // The first list's flag speaks for all three, so none of them may be loaded anywhere else.
    if (mapBlocksKey_.loaded) return;
    LoadIntList(mapBlocksKey_, KeysHelper::KEY_MapBlocksKey, {});
    LoadIntList(mapBlocksPosX_, KeysHelper::KEY_MapBlocksPosX, {});
    LoadIntList(mapBlocksPosY_, KeysHelper::KEY_MapBlocksPosY, {});
    // Lengths of 5, 5 and 4 give a common length of 4: the first two lists lose their last entry
    // and are marked, the third stays as it is. An unreadable list is empty, which makes the
    // common length 0 and empties the others as well.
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
        // Only memory is cut. The full texts stay in the store, and the mark has them kept aside
        // when the board is next written.
        e.list.values.resize(common);
        if (!e.list.damaged) {
            e.list.damaged = true;
            LogDamaged(e.key, "is longer than the other board lists");
        }
    }
}

void UserInfo::LoadNotMapBlocks() {
    if (notMapBlocksKey_.loaded) return;
    // With nothing stored, or a text that cannot be read, the slots start out empty but are still
    // the full number.
    const std::vector<int> empty(NotMapBlocks_Count, NotMapBlock_Empty);
    LoadIntList(notMapBlocksKey_, KeysHelper::KEY_NotMapBlocksKey, empty);
    if (notMapBlocksKey_.values.size() != static_cast<std::size_t>(NotMapBlocks_Count)) {
        // Callers index the three slots directly: keep what fits, empty the rest.
        notMapBlocksKey_.values.resize(NotMapBlocks_Count, NotMapBlock_Empty);
        notMapBlocksKey_.damaged = true;
        LogDamaged(KeysHelper::KEY_NotMapBlocksKey, "does not hold three slots");
    }
}

// The store still holds the value as it was found: only this class writes these keys, and it has not
// written this one since.
void UserInfo::KeepDamaged(std::string_view key, bool& damaged) {
    // The mark is cleared first, so only the first write after the damage makes a copy. Later
    // writes would otherwise put values written since then in its place.
    if (!damaged) return;
    damaged = false;
    DamagedValues::KeepAside(Store(), key, NowUtcMilliseconds());
}

void UserInfo::WriteStringList(StoredList<std::string>& list, std::string_view key) {
    KeepDamaged(key, list.damaged);
    // Starting from an array makes an empty list "[]". A plain Json value would be written as
    // "null", which the next load would take for damage.
    Json array = Json::array();
    for (const std::string& value : list.values) array.push_back(value);
    Store().SetString(key, array.dump());
}

// Rewrites the whole list from memory, so the caller must have loaded it or the stored entries
// would be lost.
void UserInfo::WriteIntList(StoredList<int>& list, std::string_view key) {
    KeepDamaged(key, list.damaged);
    Json array = Json::array();
    for (int value : list.values) array.push_back(value);
    Store().SetString(key, array.dump());
}

const std::vector<std::string>& UserInfo::MapUnlockKey() {
    if (!mapUnlockKey_.loaded) LoadStringList(mapUnlockKey_, KeysHelper::KEY_MapUnlocksKey);
    return mapUnlockKey_.values;
}

// Whichever of the three board getters is called first loads and trims all the lists, so an index
// valid in one is valid in the others. The reference is to the live list and sees later changes.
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

UserInfo::ListenerToken UserInfo::RegisterCoinChange(CoinListener listener) {
    // A new listener is called at once with the current balance, which is read from the store if
    // nobody has asked for it yet. Later calls come from UserCoinChange.
    Entry<CoinListener>& entry = UserCoinChangeCall.emplace_back(Entry<CoinListener>{std::move(listener)});
    ListenerToken token = TokenFor(entry);
    if (entry.call) entry.call(Coin());
    return token;
}

UserInfo::ListenerToken UserInfo::RegisterTotalCoinChange(CoinListener listener) {
    Entry<CoinListener>& entry =
        UserTotalCoinChangeCall.emplace_back(Entry<CoinListener>{std::move(listener)});
    ListenerToken token = TokenFor(entry);
    if (entry.call) entry.call(TotalCoin());
    return token;
}

UserInfo::ListenerToken UserInfo::RegisterMapUnlockCall(MapUnlockListener listener) {
    Entry<MapUnlockListener>& entry =
        MapUnlockCall.emplace_back(Entry<MapUnlockListener>{std::move(listener)});
    ListenerToken token = TokenFor(entry);
    if (entry.call) entry.call(MapUnlockKey());
    return token;
}

UserInfo::ListenerToken UserInfo::AddAndCall(std::deque<Entry<Listener>>& slot, Listener listener) {
    // Appending to a deque does not move its other elements, so entry stays valid even if the
    // listener registers another one in the same slot during its first call.
    Entry<Listener>& entry = slot.emplace_back(Entry<Listener>{std::move(listener)});
    ListenerToken token = TokenFor(entry);
    if (entry.call) entry.call();
    return token;
}

UserInfo::ListenerToken UserInfo::RegisterCmnCoinBuyBlockCountChangeCall(Listener listener) {
    return AddAndCall(CmnCoinBuyBlockCountChangeCall, std::move(listener));
}
UserInfo::ListenerToken UserInfo::RegisterBlockMoreIncomeBuyCountCall(Listener listener) {
    return AddAndCall(BlockMoreIncomeBuyCountCall, std::move(listener));
}
UserInfo::ListenerToken UserInfo::RegisterAutoClickSpeedBuyCountCall(Listener listener) {
    return AddAndCall(AutoClickSpeedBuyCountCall, std::move(listener));
}
UserInfo::ListenerToken UserInfo::RegisterOfflineEarningBuyCountCall(Listener listener) {
    return AddAndCall(OfflineEarningBuyCountCall, std::move(listener));
}

// ---- changes ----

bool UserInfo::CoinCost(double value) {
    // A price equal to the balance is accepted and leaves 0. The negated comparison also refuses a
    // price that is not a number.
    if (!(Coin() >= value)) return false;
    UserCoinChange(-value, false);
    return true;
}

// A reward of 10 on a balance of 50 and a total of 200 gives 60 and 210. A cost of 30 passed on by
// CoinCost gives 20 and leaves the total at 200.
void UserInfo::UserCoinChange(double changeValue, bool totalCoinChange) {
    // Coin() loads the balance if needed, so a damaged stored value is noticed before the write at
    // the end.
    coin_ = Coin() + changeValue;
    const double coin = coin_;  // every listener hears this change's balance
    CallAll(UserCoinChangeCall, coin);
    if (totalCoinChange) {
        // Read only after the balance listeners have run, so anything they added to the total is
        // included.
        totalCoin_ = TotalCoin() + changeValue;
        const double total = totalCoin_;
        CallAll(UserTotalCoinChangeCall, total);
    }
    // The values now in memory, which include whatever a listener changed meanwhile.
    KeepDamaged(KeysHelper::KEY_PlayerCoins, coinDamaged_);
    if (!totalCoinChange) {
        Store().SetDouble(KeysHelper::KEY_PlayerCoins, coin_);
        return;
    }
    KeepDamaged(KeysHelper::KEY_TotalCoins, totalCoinDamaged_);
    // Groups the two writes, so that the balance and the total of one change go to the store
    // together.
    engine::PreferenceWriteGroup group(Store());
    Store().SetDouble(KeysHelper::KEY_PlayerCoins, coin_);
    Store().SetDouble(KeysHelper::KEY_TotalCoins, totalCoin_);
}

// Drops the fraction and holds the result within the int range, because a plain cast of a float
// outside it is undefined: 3.9 gives 3, -1.5 gives -1 and 3e9 gives INT_MAX.
int UserInfo::TruncateToInt(float value) {
    // The negated comparison is true for NaN as well as for values at or below the lower limit, so
    // the two are told apart here.
    if (!(value > -2147483648.0f)) return std::isnan(value) ? 0 : INT_MIN;
    if (value >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(value);
}

// Starts a rewrite of the board. The old lists are loaded first so that damage in them is found
// and marked; a load after the blocks were appended would throw the new ones away.
void UserInfo::BeginMapBlocks() {
    LoadBoard();
    mapBlocksKey_.values.clear();
    mapBlocksPosX_.values.clear();
    mapBlocksPosY_.values.clear();
}

// Adds one entry to each list, which keeps their lengths equal. Nothing reaches the store until
// EndMapBlocks.
void UserInfo::AppendMapBlock(int blockValue, float x, float y) {
    mapBlocksKey_.values.push_back(blockValue);
    mapBlocksPosX_.values.push_back(TruncateToInt(x));
    mapBlocksPosY_.values.push_back(TruncateToInt(y));
}

void UserInfo::EndMapBlocks() {
    // Each list carries its own damaged mark, so only the texts found unusable are copied aside.
    WriteIntList(mapBlocksKey_, KeysHelper::KEY_MapBlocksKey);
    WriteIntList(mapBlocksPosX_, KeysHelper::KEY_MapBlocksPosX);
    WriteIntList(mapBlocksPosY_, KeysHelper::KEY_MapBlocksPosY);
}

void UserInfo::NotMapBlocksChange(const std::array<int, 3>& blockKeys) {
    // Loading finds any damage in the stored slots and also gives the list its full length, which
    // the indexed assignment below needs.
    LoadNotMapBlocks();
    for (int i = 0; i < NotMapBlocks_Count; ++i) notMapBlocksKey_.values[i] = blockKeys[i];
    WriteIntList(notMapBlocksKey_, KeysHelper::KEY_NotMapBlocksKey);
}

// Listeners run after the count has risen in memory, so a getter they call returns the new value,
// while the store still holds the old one.
void UserInfo::StepCounter(IntValue& v, std::string_view key, std::deque<Entry<Listener>>& slot) {
    // The value was loaded by the caller's getter; an edited store cannot make it overflow.
    if (v.value < INT_MAX) v.value += 1;
    CallAll(slot);
    KeepDamaged(key, v.damaged);
    // Writes the count as it stands after the listeners. If one of them steps the same counter
    // from 5 to 6, that inner call stores 6 and this one stores 6 again, not 5.
    Store().SetInt(key, v.value);
}

void UserInfo::CmnCoinBuyBlockCountChange() {
    // Called for its loading alone. Without it StepCounter would add one to the marker for "not
    // read".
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
        // An area already unlocked changes nothing: no listener is called and nothing is written.
        if (key == unlockKey) return;
    }
    mapUnlockKey_.values.emplace_back(unlockKey);
    // Listeners get the whole list with the new area at its end, before it is stored.
    CallAll(MapUnlockCall, mapUnlockKey_.values);
    WriteStringList(mapUnlockKey_, KeysHelper::KEY_MapUnlocksKey);
}

// For a board whose texts are readable but whose blocks do not fit. It marks the three lists and
// leaves their values in memory alone; the stored texts are copied aside at the next EndMapBlocks.
void UserInfo::MapBlocksDamaged() {
    LoadBoard();
    mapBlocksKey_.damaged = mapBlocksPosX_.damaged = mapBlocksPosY_.damaged = true;
    engine::Log::Warning(StringUtils::ConnectString(
        {"UserInfo: the stored board holds blocks that do not fit on it; kept under \"",
         KeysHelper::KEY_MapBlocksKey, KeysHelper::DamagedSuffix, "\" with its positions"}));
}

void UserInfo::NotMapBlocksDamaged() {
    LoadNotMapBlocks();
    if (notMapBlocksKey_.damaged) return;  // already found and logged
    // Only the mark is set. The slots keep their values until NotMapBlocksChange replaces them,
    // and that write keeps the old text aside.
    notMapBlocksKey_.damaged = true;
    LogDamaged(KeysHelper::KEY_NotMapBlocksKey, "holds a value that is no block");
}

}  // namespace game
