/*
 * Holds the tables of block shapes, locks and row prices, and turns the player's purchase counts
 * into prices and effects. The price and value getters take a count from UserInfo and pass it to a
 * formula, keeping no result except the cached powers of 1.17. What changes during a run is
 * reached through State(), which belongs to the current engine::Runtime, so a runtime must exist
 * before anything that uses it is called.
 */
#include "game/core/GameZone.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/KeysHelper.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"

namespace game {

namespace {
using engine::Vector2;
using engine::Vector3;
}  // namespace

// The answer is settled once and then kept in the state: a stored 0 or 1 wins, and a missing or
// different number falls back to what the system last asked for.
bool GameZone::ReduceMotion() {
    GameZoneState& state = State();
    if (state.ReduceMotion < 0) {
        engine::PreferenceStore& store = engine::Runtime::Current().Store();
        const int stored = store.GetInt(KeysHelper::KEY_ReduceMotion, -1);
        state.ReduceMotion = stored == 0 || stored == 1 ? stored : (state.systemReduceMotion ? 1 : 0);
    }
    return state.ReduceMotion == 1;
}

// The state makes the choice count at once; the stored number makes it outlast a later
// ApplySystemReduceMotion, which clears only the state.
void GameZone::SetReduceMotion(bool enable) {
    State().ReduceMotion = enable ? 1 : 0;
    engine::Runtime::Current().Store().SetInt(KeysHelper::KEY_ReduceMotion, enable ? 1 : 0);
}

void GameZone::ApplySystemReduceMotion(bool reduce) {
    GameZoneState& state = State();
    state.systemReduceMotion = reduce;
    state.ReduceMotion = -1;  // read again: a stored choice still wins
}

// Each offset puts the pivot at the middle of the shape's bounding box, with cells 0.19 apart: x
// is -0.095 times (columns - 1), and z the same for rows. Value 16 spans 3 columns and 2 rows,
// hence -0.19 and -0.095. A changed shape therefore needs a new offset. The base cell (0, 0) is
// implied and not listed.
const std::map<int, BlockData> GameZone::blockDatas = {
    {1, {1, Vector3{0, 0, 0}, {}}},
    {2, {2, Vector3{-0.095f, 0, 0}, {Vector2{1, 0}}}},
    {4, {4, Vector3{-0.19f, 0, 0}, {Vector2{1, 0}, Vector2{2, 0}}}},
    {8, {8, Vector3{-0.095f, 0, -0.095f}, {Vector2{0, 1}, Vector2{1, 0}}}},
    {16, {16, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{2, 0}, Vector2{1, 1}}}},
    {32, {32, Vector3{-0.095f, 0, -0.19f}, {Vector2{0, 1}, Vector2{0, 2}, Vector2{1, 2}}}},
    {64, {64, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{1, 1}, Vector2{2, 1}}}},
    {128, {128, Vector3{-0.095f, 0, -0.095f}, {Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}}},
    {256, {256, Vector3{-0.095f, 0, -0.19f}, {Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 2}}}},
    {512, {512, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{2, 0}, Vector2{2, 1}}}},
    {1024, {1024, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{2, 0}, Vector2{2, 1}}}},
    {2048, {2048, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{2, 0}, Vector2{2, 1}}}},
    {4096, {4096, Vector3{-0.19f, 0, -0.095f}, {Vector2{1, 0}, Vector2{2, 0}, Vector2{2, 1}}}},
};

const std::vector<std::pair<std::string, MapLockData>> GameZone::MapLockDatas = {
    {"Lock_0", {UnlockType::Ad, 0.0f, Vector2{5, 1}, 2, 3}},
    {"Lock_1", {UnlockType::Ad, 0.0f, Vector2{0, 3}, 2, 3}},
    {"Lock_2", {UnlockType::Money, 45000.0f, Vector2{5, 4}, 2, 2}},
    {"Lock_3", {UnlockType::Money, 120000.0f, Vector2{2, 3}, 3, 3}},
    {"Lock_4", {UnlockType::Money, 5000.0f, Vector2{2, 1}, 3, 2}},
};

// Only the last two rows, indices 6 and 7, have a price, so a lookup must cope with a missing row.
const std::map<int, int> GameZone::UnlockGameLineCost = {
    {6, 5000000},
    {7, 10000000},
};

const MapLockData* GameZone::FindMapLockData(std::string_view key) {
    for (const auto& [lockKey, data] : MapLockDatas) {
        if (lockKey == key) return &data;
    }
    return nullptr;
}

const BlockData* GameZone::FindBlockData(int value) {
    auto it = blockDatas.find(value);
    return it == blockDatas.end() ? nullptr : &it->second;
}

GameZoneState& GameZone::State() {
    return engine::Runtime::Current().Get<GameZoneState>();
}

void GameZone::InitMaterial(BlockMaterial baseMat, BlockMaterial disableMat) {
    GameZoneState& state = State();
    state.baseMat = std::move(baseMat);
    state.disableMat = std::move(disableMat);
}

const BlockMaterial& GameZone::GetMaterial(int key) {
    GameZoneState& state = State();
    return key == Key_ModelBaseMat ? state.baseMat : state.disableMat;
}

void GameZone::ShowISRewardVideo(RewardVideoCall call) {
    // Copied so a handler that replaces itself while it runs stays alive until it returns.
    RewardVideoHandler handler = State().rewardVideoHandler;
    if (!handler) return;
    // Every video watched to its reward counts in the statistics, whatever it was for.
    handler([call = std::move(call)](bool rewarded) {
        // Counted before call runs, and even when call is empty.
        if (rewarded) PlayerStatistics::Instance().VideoWatched();
        if (call) call(rewarded);
    });
}

std::string GameZone::GetDay() {
    const std::int64_t ms = engine::WallClock::Current().NowUtcMilliseconds();
    // ms / 1000 rounds towards zero; the extra -1 keeps a moment just before 1970 on the previous
    // day.
    const engine::CivilDate date = engine::CivilFromSeconds(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    return GameUtils::DayKey(date.year, date.month, date.day);
}

// ---- formulas (all in 32-bit floats) ----

float GameZone::CalculateValue(float initValue, float onceAddValue, int count) {
    const float raw = static_cast<float>(count) * onceAddValue + initValue;
    return NumberExpand::RoundToOneDecimal(raw);
}

int GameZone::Calculate106Pow(int initValue, int count) {
    // The exact power of the float 1.06, rounded once to single precision.
    const float power = static_cast<float>(std::pow(static_cast<double>(1.06f), static_cast<double>(count)));
    return NumberExpand::ToIntMaxKeepOne(power * static_cast<float>(initValue));
}

// The power is cached, not the price, so upgrades with the same count share an entry whatever
// their initValue. A count of 2 gives about 1.3689, and an initValue of 100 then passes about
// 136.89 to ToIntMaxKeepOne.
int GameZone::Calculate117Pow(int initValue, int count) {
    std::map<int, float>& cache = State().Pow117Value;
    auto it = cache.find(count);
    if (it == cache.end()) {
        const float power =
            static_cast<float>(std::pow(static_cast<double>(1.17f), static_cast<double>(count)));
        it = cache.emplace(count, power).first;
    }
    return NumberExpand::ToIntMaxKeepOne(it->second * static_cast<float>(initValue));
}

int GameZone::GetCmnMoneyBuyBlockCost() {
    const int n = UserInfo::GetInstance().CmnCoinBuyBlockCount();
    if (n == 0) return 0;  // the first block is free
    if (n == 1) return 5;
    // The curve starts with the third block: n = 2 gives the power 0 and so 100 before
    // ToIntMaxKeepOne, n = 3 gives 106.
    return Calculate106Pow(CoinBuyBlockCmn_Cost_Init, n - 2);
}

float GameZone::GetBlockIncomeValue() {
    return CalculateValue(BlockMoreIncome_Value_Init, BlockMoreIncome_Value_OnceAdd,
                          UserInfo::GetInstance().BlockMoneyIncomeBuyCount());
}

float GameZone::GetBlockIncomeNextValue() {
    const int n = UserInfo::GetInstance().BlockMoneyIncomeBuyCount();
    // At INT_MAX the count stays put, as n + 1 would overflow.
    return CalculateValue(BlockMoreIncome_Value_Init, BlockMoreIncome_Value_OnceAdd, n < INT_MAX ? n + 1 : n);
}

int GameZone::GetBlockIncomeCost() {
    return Calculate117Pow(BlockMoreIncome_Cost_Init, UserInfo::GetInstance().BlockMoneyIncomeBuyCount());
}

int GameZone::GetAutoClickValue() {
    const int n = UserInfo::GetInstance().AutoClickSpeedBuyCount();
    // 60 / 1.2 and 60 / 2.4 come out just below 50 and 25 in floats: one upgrade gives 64, seven 39.
    const float space = AutoClickSpace_Change_ValueBase /
                        (static_cast<float>(n) * AutoClickSpace_Change_OnceAdd + AutoClickSpace_Change_Init);
    // The cast drops the fraction. With no upgrade 60 / 1 + 15 gives 75; as n grows the quotient
    // sinks to 0 and the result to the floor of 15.
    return static_cast<int>(space) + AutoClickSpace_Value_Min;
}

// Gives the divisor GetAutoClickValue would use after one more purchase, not the value it would
// return: with n = 0 this is 1.2, while that method would then give 64.
float GameZone::GetAutoClickNextValue() {
    const int n = UserInfo::GetInstance().AutoClickSpeedBuyCount();
    return CalculateValue(AutoClickSpace_Change_Init, AutoClickSpace_Change_OnceAdd, n < INT_MAX ? n + 1 : n);
}

int GameZone::GetAutoClickCost() {
    return Calculate117Pow(AutoClick_Cost_Init, UserInfo::GetInstance().AutoClickSpeedBuyCount());
}

int GameZone::OfflineEarningFor(int count) {
    // In 64 bits and saturated: an edited store may hold a huge count.
    const std::int64_t n = count;
    // The two slopes meet at the split, since 5 x 200 is 1000: a count of 5 gives 1000 and 6 gives
    // 2000. The cap takes hold from a count of 2147488.
    std::int64_t value =
        n <= OfflineEarning_BuyCount_Split
            ? OfflineEarning_Init + n * OfflineEarning_OnceAdd_Min
            : OfflineEarning_Value_Split + (n - OfflineEarning_BuyCount_Split) * OfflineEarning_OnceAdd_Max;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int GameZone::GetOfflineEarningValue() {
    return OfflineEarningFor(UserInfo::GetInstance().OfflineEarningBuyCount());
}

int GameZone::GetOfflineEarningNextValue() {
    const int n = UserInfo::GetInstance().OfflineEarningBuyCount();
    return OfflineEarningFor(n < INT_MAX ? n + 1 : n);
}

int GameZone::GetOfflineEarningCost() {
    return Calculate117Pow(OfflineEarning_Cost_Init, UserInfo::GetInstance().OfflineEarningBuyCount());
}

}  // namespace game
