#pragma once
// The player's place on the champions leaderboard. The player's total earned coins go up to the
// backend as the statistic "champions" (an attempt every 30 seconds, sent only when the value
// changed); after each accepted upload two lists come back: the top of the leaderboard (the
// forward rows) and the rows around the player (the around rows). The player's own, possibly stale,
// row is taken out of each list, and the player is put back at the place the live local total earns
// among the fetched rows, so the rank shown follows the earnings between uploads. Every other row
// is a real backend player.
//
// Two listener lists feed the HUD: the data state (true once both lists have arrived since the last
// upload) and the rank changes (the first report, then up or down). The show lists always hold the
// same three row objects each; every rebuild rewrites them in place, so a caller holding one sees
// the new content, and a rebuild allocates nothing.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/services/PlayFabSDK.h"

namespace game {

class ChampionsRankDataManager {
public:
    using Entry = DeraZezuDOR::PlayerLeaderboardEntry;
    using EntryList = std::vector<Entry>;
    using DataStateListener = std::function<void(bool completed)>;
    using RankChangeListener = std::function<void(int changeState, int rank)>;
    using RowsCall = std::function<void(const EntryList& rows)>;

    static constexpr float UpdateServerTime_Config = 30;  // seconds between upload attempts
    static constexpr float CheckSlefRankTime = 3;         // seconds between self-rank checks
    static constexpr int ForwardRankShowCount = 3;
    static constexpr int AroundRankShowCount = 3;
    // Rank change kinds: up (a smaller position), down (a larger one), the first report.
    static constexpr int RANK_Upper = 1;
    static constexpr int RANK_Down = 0;
    static constexpr int RANK_Init = -1;
    static constexpr const char* StatisticName = "champions";
    static constexpr int ForwardFetchCount = 3;
    static constexpr int AroundFetchCount = 10;
    // A fetch or an upload that failed is tried again after this pause, doubled with each failure in a
    // row up to the longest, so a backend that is down is not asked every frame.
    static constexpr float FirstFetchRetrySeconds = 0.5f;
    static constexpr float LongestFetchRetrySeconds = 5.0f;

    static ChampionsRankDataManager& Instance();
    // Registers the per-frame tick with the scheduler of the run (when there is one).
    ChampionsRankDataManager();
    ChampionsRankDataManager(const ChampionsRankDataManager&) = delete;
    ChampionsRankDataManager& operator=(const ChampionsRankDataManager&) = delete;

    float updateServerTimeNow = UpdateServerTime_Config;
    int oldServerData = -1;  // the last value handed to the backend
    std::map<std::string, int> serverDataDic{{StatisticName, 0}};
    float CheckSlefRankTimeNow = CheckSlefRankTime;
    bool dataUpdating = false;
    bool forwardCompleted = false;
    bool aroundCompletd = false;
    std::deque<DataStateListener> DataStateCall;
    std::deque<RankChangeListener> ChampionsRankChangeCall;
    int userRank = -1;  // the player's 0-based position; -1: none yet
    bool isUserRankInit = true;
    EntryList forwardRankPoolData;
    EntryList forwardRankShowData;
    EntryList aroundRankPoolData;
    EntryList aroundRankShowData;

    bool InitCompleted() const { return forwardCompleted && aroundCompletd; }
    // Both call the new listener at once: the data state with InitCompleted(), the rank listener with
    // (RANK_Init, rank) only when a rank is known (which makes every later report an up or down one).
    void RegisterDataStateCall(DataStateListener call);
    void RegisterChampionsRankChangeCall(RankChangeListener call);

    // The panel's reads: the top block rebuilt from the last rows and the live total; the block
    // around the player by a full self-rank check (which may report a rank change).
    const EntryList& GetForwardRankShowData();
    const EntryList& GetAroundRankShowData();

    // One fetch of each list is on its way at a time (its retries included): a fetch asked for
    // meanwhile joins it, its call runs with the rows that arrive, and the list is fetched once more
    // after them so that it reflects what changed since the first was sent.
    void GetRankForwardData(RowsCall call);
    void GetRankRoundSelfData(RowsCall call);
    // What a fetch does with the rows the backend sent.
    void OnRankForwardData(EntryList rows, const RowsCall& call);
    void OnRankRoundSelfData(EntryList rows, const RowsCall& call);
    void ClearForwardRankData();
    void ClearAroundRankData();

    void TimeDowning();
    void CheckSelfRank();
    void UpdateServer();

    // Rewrites the first resultDataCount rows of resultData from poolData (best first) with the player
    // placed by the live total; with forceSetSelf the player is always among them.
    void AnalysisData(bool forceSetSelf, int resultDataCount, EntryList& resultData,
                      const EntryList& poolData);
    bool DataIsSelf(const std::string& id) const;
    void SetSelfRankData(Entry& target, int position) const;
    static void CloneData(const Entry& baseTarget, Entry& cloneTarget, bool positionAdd);
    // Takes the player's own row out; the rows from it on move up one place.
    void PoolDataRemoveSelf(EntryList& targetPoolData) const;

    // The player's statistic: the total earned coins toward zero, at most 2^31 - 1.
    static int SelfStatValue();
    static int StatValueOf(double totalCoin);

private:
    void NotifyDataState();
    void NotifyRankChange(int changeState, int rank);
    void RetryAfterPause(int& failures, std::function<void()> retry);
    static void BlankRows(EntryList& rows, int count);

    struct FetchState {
        bool busy = false;   // sent, or waiting for its retry
        bool again = false;  // asked for again while busy
        int failures = 0;    // in a row
        std::vector<RowsCall> calls;
    };
    // Adds the call; true when a fetch has to be sent (none is busy).
    static bool JoinFetch(FetchState& fetch, RowsCall call);
    // The calls that waited for the rows, as one.
    static RowsCall TakeCalls(FetchState& fetch);
    void SendForwardFetch();
    void SendAroundFetch();

    FetchState forwardFetch_;
    FetchState aroundFetch_;
    int uploadFailures_ = 0;
    bool aroundArrived_ = false;  // the rows around the player have come at least once
};

}  // namespace game
