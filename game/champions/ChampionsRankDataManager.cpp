#include "game/champions/ChampionsRankDataManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/LoopAction.h"

namespace game {

namespace {

// Room kept in every show row's texts, so that rewriting a row with a backend name or id does not
// allocate (display names are at most 25 characters, account ids 16).
constexpr std::size_t kRowTextCapacity = 32;

DeraZezuDOR::PlayFabSDK& Backend() {
    return DeraZezuDOR::PlayFabSDK::GetInstance();
}

}  // namespace

ChampionsRankDataManager& ChampionsRankDataManager::Instance() {
    return engine::Runtime::Current().Get<ChampionsRankDataManager>();
}

ChampionsRankDataManager::ChampionsRankDataManager() {
    forwardRankShowData.resize(ForwardRankShowCount);
    aroundRankShowData.resize(AroundRankShowCount);
    for (EntryList* rows : {&forwardRankShowData, &aroundRankShowData})
        for (Entry& row : *rows) {
            row.DisplayName.reserve(kRowTextCapacity);
            row.PlayFabId.reserve(kRowTextCapacity);
            row.Position = -1;
        }
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->registLoop(LoopAction::Bind<&ChampionsRankDataManager::TimeDowning>(this));
}

// ---- listeners ----

void ChampionsRankDataManager::RegisterDataStateCall(DataStateListener call) {
    DataStateCall.push_back(std::move(call));
    if (DataStateCall.back()) DataStateCall.back()(InitCompleted());
}

void ChampionsRankDataManager::RegisterChampionsRankChangeCall(RankChangeListener call) {
    ChampionsRankChangeCall.push_back(std::move(call));
    if (userRank == -1) return;
    // This listener's first report; from now on every report is a move up or down.
    isUserRankInit = false;
    if (ChampionsRankChangeCall.back()) ChampionsRankChangeCall.back()(RANK_Init, userRank);
}

// A deque keeps every listener in place while one of them registers another.
void ChampionsRankDataManager::NotifyDataState() {
    const bool completed = InitCompleted();
    for (std::size_t i = 0; i < DataStateCall.size(); ++i)
        if (DataStateCall[i]) DataStateCall[i](completed);
}

void ChampionsRankDataManager::NotifyRankChange(int changeState, int rank) {
    for (std::size_t i = 0; i < ChampionsRankChangeCall.size(); ++i)
        if (ChampionsRankChangeCall[i]) ChampionsRankChangeCall[i](changeState, rank);
}

// ---- the panel's reads ----

const ChampionsRankDataManager::EntryList& ChampionsRankDataManager::GetForwardRankShowData() {
    AnalysisData(false, ForwardRankShowCount, forwardRankShowData, forwardRankPoolData);
    return forwardRankShowData;
}

const ChampionsRankDataManager::EntryList& ChampionsRankDataManager::GetAroundRankShowData() {
    CheckSelfRank();
    return aroundRankShowData;
}

// ---- fetches ----

bool ChampionsRankDataManager::JoinFetch(FetchState& fetch, RowsCall call) {
    if (call) fetch.calls.push_back(std::move(call));
    if (!fetch.busy) return true;
    fetch.again = true;
    return false;
}

ChampionsRankDataManager::RowsCall ChampionsRankDataManager::TakeCalls(FetchState& fetch) {
    if (fetch.calls.empty()) return nullptr;
    if (fetch.calls.size() == 1) {
        RowsCall one = std::move(fetch.calls.front());
        fetch.calls.clear();
        return one;
    }
    return [calls = std::move(fetch.calls)](const EntryList& rows) {
        for (const RowsCall& c : calls)
            if (c) c(rows);
    };
}

void ChampionsRankDataManager::GetRankForwardData(RowsCall call) {
    // Before the login the backend answers nothing at all; nothing is left waiting for it.
    if (!Backend().IsLoginIn("GetRankForwardData")) return;
    if (JoinFetch(forwardFetch_, std::move(call))) SendForwardFetch();
}

void ChampionsRankDataManager::GetRankRoundSelfData(RowsCall call) {
    if (!Backend().IsLoginIn("GetRankRoundSelfData")) return;
    if (JoinFetch(aroundFetch_, std::move(call))) SendAroundFetch();
}

void ChampionsRankDataManager::SendForwardFetch() {
    forwardFetch_.busy = true;
    forwardFetch_.again = false;
    Backend().GetLeaderboards(
        StatisticName,
        [this](EntryList rows) {
            forwardFetch_.busy = false;
            forwardFetch_.failures = 0;
            OnRankForwardData(std::move(rows), TakeCalls(forwardFetch_));
            if (forwardFetch_.again && !forwardFetch_.busy) SendForwardFetch();
        },
        [this] { RetryAfterPause(forwardFetch_.failures, [this] { SendForwardFetch(); }); }, -1, 0,
        ForwardFetchCount);
}

void ChampionsRankDataManager::SendAroundFetch() {
    aroundFetch_.busy = true;
    aroundFetch_.again = false;
    Backend().GetLeaderboardsAroundPlayer(
        StatisticName, Backend().PlayFabId,
        [this](EntryList rows) {
            aroundFetch_.busy = false;
            aroundFetch_.failures = 0;
            OnRankRoundSelfData(std::move(rows), TakeCalls(aroundFetch_));
            if (aroundFetch_.again && !aroundFetch_.busy) SendAroundFetch();
        },
        [this] { RetryAfterPause(aroundFetch_.failures, [this] { SendAroundFetch(); }); }, AroundFetchCount,
        -1);
}

void ChampionsRankDataManager::OnRankForwardData(EntryList rows, const RowsCall& call) {
    forwardRankPoolData = std::move(rows);
    PoolDataRemoveSelf(forwardRankPoolData);
    forwardCompleted = true;
    if (call) call(forwardRankPoolData);
    NotifyDataState();
}

void ChampionsRankDataManager::OnRankRoundSelfData(EntryList rows, const RowsCall& call) {
    aroundRankPoolData = std::move(rows);
    PoolDataRemoveSelf(aroundRankPoolData);
    aroundCompletd = true;
    aroundArrived_ = true;
    CheckSelfRank();
    if (call) call(aroundRankPoolData);
    NotifyDataState();
}

void ChampionsRankDataManager::RetryAfterPause(int& failures, std::function<void()> retry) {
    ++failures;
    float pause = FirstFetchRetrySeconds;
    for (int i = 1; i < failures && pause < LongestFetchRetrySeconds; ++i) pause *= 2;
    pause = std::min(pause, LongestFetchRetrySeconds);
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->Delay(pause, std::move(retry));
    else
        retry();
}

void ChampionsRankDataManager::ClearForwardRankData() {
    forwardCompleted = false;
    NotifyDataState();
}

void ChampionsRankDataManager::ClearAroundRankData() {
    aroundCompletd = false;
    NotifyDataState();
}

// ---- timers and upload ----

void ChampionsRankDataManager::TimeDowning() {
    // While an upload is on its way both countdowns stand still.
    if (dataUpdating) return;
    const float dt = engine::Runtime::Current().Clock().DeltaTime();
    updateServerTimeNow -= dt;
    if (updateServerTimeNow <= 0) UpdateServer();
    CheckSlefRankTimeNow -= dt;
    if (CheckSlefRankTimeNow <= 0) CheckSelfRank();
}

void ChampionsRankDataManager::UpdateServer() {
    if (dataUpdating) return;
    updateServerTimeNow = UpdateServerTime_Config;
    const int value = SelfStatValue();
    if (value == oldServerData) return;
    // Before the login the backend would drop the upload without a word and the manager would wait
    // for it for ever; the value stays unsent, so the next attempt after the login sends it.
    if (!Backend().IsLoginIn("UpdateServer")) return;
    dataUpdating = true;
    oldServerData = value;
    serverDataDic[StatisticName] = value;
    Backend().UpdateToServerPlayerStatistics(
        &serverDataDic,
        [this] {
            dataUpdating = false;
            uploadFailures_ = 0;
            // Around first, then forward: the listeners hear false twice, the fetches run side by side.
            ClearAroundRankData();
            GetRankRoundSelfData(nullptr);
            ClearForwardRankData();
            GetRankForwardData(nullptr);
        },
        [this] {
            dataUpdating = false;
            // Sends again, after a pause that grows while the backend keeps failing, only when the
            // total has moved meanwhile; otherwise the next attempt is the regular one.
            RetryAfterPause(uploadFailures_, [this] {
                if (!dataUpdating && SelfStatValue() != oldServerData) UpdateServer();
            });
        });
}

// ---- the player's rank ----

void ChampionsRankDataManager::CheckSelfRank() {
    const int oldRank = userRank;
    CheckSlefRankTimeNow = CheckSlefRankTime;
    userRank = -1;
    AnalysisData(true, AroundRankShowCount, aroundRankShowData, aroundRankPoolData);
    for (int i = 0; i < AroundRankShowCount; ++i) {
        if (DataIsSelf(aroundRankShowData[static_cast<std::size_t>(i)].PlayFabId)) {
            userRank = aroundRankShowData[static_cast<std::size_t>(i)].Position;
            break;
        }
    }
    // Without an account id (no login yet) the player's row cannot be recognised, and before the
    // first rows around the player have arrived any place would be a guess: nothing to report.
    if (userRank == -1) return;
    if (!aroundArrived_) {
        userRank = -1;
        return;
    }
    if (isUserRankInit) {
        isUserRankInit = false;
        NotifyRankChange(RANK_Init, userRank);
    } else if (userRank < oldRank) {
        NotifyRankChange(RANK_Upper, userRank);
    } else if (userRank > oldRank) {
        NotifyRankChange(RANK_Down, userRank);
    }
}

void ChampionsRankDataManager::BlankRows(EntryList& rows, int count) {
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        rows[i].DisplayName.clear();
        rows[i].PlayFabId.clear();
        rows[i].Position = -1;
    }
}

void ChampionsRankDataManager::AnalysisData(bool forceSetSelf, int resultDataCount, EntryList& resultData,
                                            const EntryList& poolData) {
    const int n = std::min(resultDataCount, static_cast<int>(resultData.size()));
    BlankRows(resultData, n);
    if (n <= 0) return;
    const int poolCount = static_cast<int>(poolData.size());
    const int self = SelfStatValue();
    auto R = [&](int i) -> Entry& { return resultData[static_cast<std::size_t>(i)]; };
    auto P = [&](int i) -> const Entry& { return poolData[static_cast<std::size_t>(i)]; };

    // The first row the player beats; a row of equal value stays ahead.
    int k = -1;
    for (int i = 0; i < poolCount; ++i)
        if (P(i).StatValue < self) {
            k = i;
            break;
        }

    if (k == 0) {
        // Ahead of every row: the player first, the rows after one place lower.
        SetSelfRankData(R(0), P(0).Position);
        for (int j = 0; j + 1 < n && j < poolCount; ++j) CloneData(P(j), R(j + 1), true);
        return;
    }
    if (k > 0) {
        // The row just above, the player, then the rows the player passed, one place lower.
        CloneData(P(k - 1), R(0), false);
        if (n > 1) SetSelfRankData(R(1), P(k - 1).Position + 1);
        for (int t = 0; t < n - 2 && k + t < poolCount; ++t) CloneData(P(k + t), R(2 + t), true);
        return;
    }
    // Every row is at or above the player: the last rows, then (when there is room) the player.
    const int s = forceSetSelf ? n - 2 : n - 1;
    int copied = 0;
    int lastPosition = -1;
    for (int i = poolCount - 1 - s; i <= poolCount - 1; ++i) {
        if (i < 0) continue;
        CloneData(P(i), R(copied), false);
        lastPosition = P(i).Position;
        ++copied;
    }
    if (copied <= n - 1) SetSelfRankData(R(copied), lastPosition + 1);
}

bool ChampionsRankDataManager::DataIsSelf(const std::string& id) const {
    return Backend().IsSelf(id);
}

void ChampionsRankDataManager::SetSelfRankData(Entry& target, int position) const {
    target.PlayFabId = Backend().PlayFabId;
    target.StatValue = SelfStatValue();
    target.Position = position;
}

void ChampionsRankDataManager::CloneData(const Entry& baseTarget, Entry& cloneTarget, bool positionAdd) {
    cloneTarget.DisplayName = baseTarget.DisplayName;
    cloneTarget.PlayFabId = baseTarget.PlayFabId;
    cloneTarget.StatValue = baseTarget.StatValue;
    cloneTarget.Position = positionAdd ? baseTarget.Position + 1 : baseTarget.Position;
}

void ChampionsRankDataManager::PoolDataRemoveSelf(EntryList& targetPoolData) const {
    bool seen = false;
    int lastSelf = -1;
    for (std::size_t i = 0; i < targetPoolData.size(); ++i) {
        const bool self = DataIsSelf(targetPoolData[i].PlayFabId);
        if (self) {
            seen = true;
            lastSelf = static_cast<int>(i);
        }
        if (seen) targetPoolData[i].Position -= 1;
    }
    if (lastSelf >= 0) targetPoolData.erase(targetPoolData.begin() + lastSelf);
}

// ---- the player's statistic ----

int ChampionsRankDataManager::StatValueOf(double totalCoin) {
    if (std::isnan(totalCoin)) return 0;
    if (totalCoin >= 2147483647.0) return INT_MAX;
    if (totalCoin <= -2147483648.0) return INT_MIN;
    return static_cast<int>(totalCoin);  // toward zero
}

int ChampionsRankDataManager::SelfStatValue() {
    return StatValueOf(UserInfo::GetInstance().TotalCoin());
}

}  // namespace game
