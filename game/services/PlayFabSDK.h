#pragma once
// The game's only path to the game backend: the anonymous device login, statistics uploads,
// leaderboard reads, and the account's other operations (e-mail login and registration, title and
// user data, account information, display name, avatar, contact e-mail, language, virtual currency,
// the push token, player events). Every operation is asynchronous; completions run later, on the
// main thread. Completions are optional everywhere: an absent one is skipped.
//
// Operations that need a login do nothing before it (those with a result completion report
// (false, null) at once). Failures are neither shown nor logged; the completion tells the caller.
//
// How failures are met:
// - A failed device login makes the next one wait: 0.5 s after the first failure, doubling with
//   each further failure up to 5 s. A login asked for during the pause is sent when it ends; only
//   one device login is on its way at a time.
// - A session the server no longer accepts (401) leads to one new device login, then the call is
//   sent once more; a second refusal is the call's failure. Calls refused while that login is on
//   its way wait for it; a call refused with a ticket that a login has replaced since goes again
//   with the new one at once, without another login.
// - A refused display name is sent again after the same growing pause. A name refused as taken
//   (NameNotAvailable) 5 times in a row gives way to the next name from the caller's NextName; with
//   none (or when it gives an empty name) the update stops there and its completion never runs.
// - After a 429 the client library holds every request until the server's Retry-After has passed.

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sdk {
struct PlayFabError;
}

namespace DeraZezuDOR {

struct PlayerLeaderboardEntry {
    std::string DisplayName;
    std::string PlayFabId;
    int Position = 0;  // 0-based rank on the leaderboard
    int StatValue = 0;
};

struct StatisticUpdate {
    std::string StatisticName;
    int Value = 0;
};

struct StatisticValue {
    std::string StatisticName;
    int Value = 0;
    unsigned Version = 0;
};

struct GetPlayerStatisticsResult {
    std::vector<StatisticValue> Statistics;
};

struct GetTitleDataResult {
    std::map<std::string, std::string> Data;
};

struct UserDataRecord {
    std::string Value;
    std::string LastUpdated;
    std::string Permission;
};

struct GetUserDataResult {
    std::map<std::string, UserDataRecord> Data;
    unsigned DataVersion = 0;
};

struct WriteClientPlayerEventRequest {
    std::string EventName;
    std::map<std::string, std::string> Body;
};

class PlayFabSDK {
public:
    using Call = std::function<void()>;
    using LeaderboardCall = std::function<void(std::vector<PlayerLeaderboardEntry> leaderboard)>;
    using StatisticsCall = std::function<void(bool success, const GetPlayerStatisticsResult* result)>;
    using TitleDataCall = std::function<void(bool success, const GetTitleDataResult* result)>;
    using UserDataCall = std::function<void(bool success, const GetUserDataResult* result)>;
    // Given the name refused as taken, the name to try next; empty stops the update.
    using NextName = std::function<std::string(const std::string& refused)>;

    static constexpr const char* TitleDataOverrideLabel = "title_data_override";
    static constexpr int NameRefusalsBeforeNextName = 5;
    static constexpr float FirstRetryPauseSeconds = 0.5f;
    static constexpr float LongestRetryPauseSeconds = 5.0f;

    static PlayFabSDK& GetInstance();
    PlayFabSDK();
    PlayFabSDK(const PlayFabSDK&) = delete;
    PlayFabSDK& operator=(const PlayFabSDK&) = delete;

    // ---- state ----
    bool isLogined = false;
    std::string PlayFabId;
    std::string fbToken;
    std::string userEmailAddress, userEmailPassword, userName;
    Call OnMobileLoginSuccessCall, OnMobileLoginFailureCall;
    Call OnEmailLoginSuccessCall, OnEmailLoginFailureCall;
    Call AddUserNamePasswordSuccessCall, AddUserNamePasswordFailureCall;
    std::vector<StatisticUpdate> statisticUpdate;  // the records of the upload being built
    std::vector<StatisticUpdate> statisticsPool;   // spare records, reused front first
    // Runs after every successful device login with the account id (the own-server login record).
    std::function<void(const std::string& playFabId)> OnPlayFabIdKnown;

    // ---- operations ----
    // Sets the client's title id to the product's when it has none.
    void Init();
    // Where the backend is: a base URL such as "http://127.0.0.1:8780"; empty: the vendor's host.
    void SetBackendUrl(const std::string& baseUrl);

    void LoginWithMobile(Call onSuccess, Call onFailure);
    void SetUserEmailAccount(const std::string& email, const std::string& password);
    void SetPlayFabUserInfo(const std::string& email, const std::string& password, const std::string& name);
    void LoginWithEmail(Call onSuccess, Call onFailure);
    void RegisterPlayFabUser();
    void AddUserNamePasswordLogin(Call addSuccess, Call addFailure);

    void UpdateToServerPlayerStatistics(const std::map<std::string, int>* keyValues, Call successCall,
                                        Call failedCall);
    void GetPlayerStatisticsFromServer(StatisticsCall complete);
    // version -1: the current version (none is sent).
    void GetLeaderboards(const std::string& leaderboardType, LeaderboardCall successCall, Call failedCall,
                         int version, int startPos, int maxCount);
    void GetLeaderboardsAroundPlayer(const std::string& leaderboardType, const std::string& playfabId,
                                     LeaderboardCall successCall, Call failedCall, int maxCount, int version);

    void GetTitleData(TitleDataCall completeCall);
    void UpdataUserData(const std::map<std::string, std::string>* userData);
    void GetUserData(UserDataCall complete);
    void GetOtherUserData(const std::string& playfabId, UserDataCall complete);
    void GetUserAccountInfo();
    void GetOtherUserAccountInfo(const std::string& otherUserId);

    void UpdateUserDisplayName(const std::string& disName, Call call, NextName nextName = nullptr);
    void UpdateUserAvatarUrl(const std::string& avatarUrl);
    void AddOrUpdateUserContactEmail(const std::string& contactEmail);
    void UpdateUserLanguage(const std::string& userLanguage);
    void AddUserVirtualCurrency(const std::string& vcurrencyType, int changeValue);
    void ReduceUserVirtualCurrency(const std::string& vcurrencyType, int changeValue);

    void RegisterPushToken(const std::string& firebaseToken);
    bool PushTokenCanPost() const { return !fbToken.empty() && !PlayFabId.empty(); }

    void LogEvent(const std::string& eventName, const std::string& bodyType, int bodyValue);
    void LogEvent(const std::string& eventName, const std::string& bodyType, const std::string& bodyValue);
    void LogEvent(const WriteClientPlayerEventRequest& eventRequest);

    bool IsSelf(const std::string& targetId) const { return !PlayFabId.empty() && targetId == PlayFabId; }
    bool IsLoginIn(const std::string& /*funName*/) const { return isLogined; }
    std::string GetDeviceId() const;

    // ---- for the start-up screen and tests ----
    // Device logins that failed since the last success.
    int LoginFailuresInARow() const { return loginFailures_; }
    bool LoginPending() const { return loginInFlight_ || loginScheduled_; }
    // The pause before the next retry after that many failures in a row.
    static float RetryPauseSeconds(int failuresInARow);

private:
    using DataCall = std::function<void(const nlohmann::json& data)>;
    using ErrorCall = std::function<void(const sdk::PlayFabError& error)>;
    struct Timed {
        double at;
        Call run;
    };
    void SendDeviceLogin();
    void SendDisplayName(const std::string& name, Call call, NextName nextName, int takenRefusals,
                         int failures);
    // A call that needs the session (or, for the profile service, the entity token): a 401 leads to
    // one new device login and one more try.
    void SendWithSession(const char* path, const nlohmann::json& body, DataCall onSuccess,
                         ErrorCall onFailure, bool entity = false, bool renewed = false);
    void RenewSession(Call retry, Call fail);
    void After(double seconds, Call run);
    void Poll();

    int loginFailures_ = 0;
    double lastLoginFailureAt_ = 0;
    bool loginInFlight_ = false;
    bool loginScheduled_ = false;
    bool renewing_ = false;
    std::vector<std::pair<Call, Call>> renewWaiters_;  // (retry, fail) of calls refused with 401
    std::vector<Timed> timed_;
    std::vector<Timed> due_;
};

}  // namespace DeraZezuDOR
