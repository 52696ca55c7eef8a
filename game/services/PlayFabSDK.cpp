/*
 * Turns game requests into JSON calls on the shared PlayFabClient and turns the answers into plain
 * result structs for the callers. Logins go out without authentication and store the tickets they
 * receive in that client, where SendWithSession picks them up for the operations that need an
 * account. Device logins and display name updates that fail share one growing pause, timed by
 * After and carried out by Poll once per frame. Some logins keep their completions in member
 * slots, while the other operations carry theirs inside the closures of the request. The isLogined
 * flag gates most operations, so a login must have succeeded before they send anything.
 */
#include "game/services/PlayFabSDK.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Runtime.h"
#include "game/services/PhoneInfo.h"
#include "game/services/SDKConfig.h"
#include "sdk/playfab/PlayFabClient.h"

namespace DeraZezuDOR {

using nlohmann::json;
using sdk::PlayFabClient;
using sdk::PlayFabError;

namespace {

// Reads a value of the expected kind, or the default when the answer lacks it or has another kind.
std::string Text(const json& object, const char* key) {
    // On a json value that is not an object, find gives end(), so such input also yields the
    // default.
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Values outside the int range are clamped instead of wrapped: 3000000000 becomes 2147483647. A
// number with a fraction part, such as 3.0, is not an integer kind and gives 0.
int Int32(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return 0;
    const long long v = it->get<long long>();
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A missing or mistyped "Leaderboard" gives an empty list, which the success completion receives
// like a leaderboard without entries.
std::vector<PlayerLeaderboardEntry> ReadLeaderboard(const json& data) {
    std::vector<PlayerLeaderboardEntry> rows;
    auto it = data.find("Leaderboard");
    if (it == data.end() || !it->is_array()) return rows;
    rows.reserve(it->size());
    for (const json& row : *it) {
        // Skipped rows leave no gap, so an index in the result can differ from the index in the
        // answer; the rank is in Position.
        if (!row.is_object()) continue;
        rows.push_back({Text(row, "DisplayName"), Text(row, "PlayFabId"), Int32(row, "Position"),
                        Int32(row, "StatValue")});
    }
    return rows;
}

// Stores what a login answer carries in the client, from where later calls read it. An answer
// without a session ticket leaves the old one in place. The entity token sits one level deeper, as
// an "EntityToken" string inside an "EntityToken" object.
void TakeCredentials(const json& data) {
    PlayFabClient& client = PlayFabClient::Instance();
    std::string ticket = Text(data, "SessionTicket");
    if (!ticket.empty()) client.sessionTicket = std::move(ticket);
    if (auto et = data.find("EntityToken"); et != data.end() && et->is_object())
        client.entityToken = Text(*et, "EntityToken");
}

// Empties the slot before running its call, so each stored completion runs at most once. Clearing
// it afterwards would wipe a new completion that the call itself may have put there, for example
// by starting another login.
void RunAndClear(PlayFabSDK::Call& slot) {
    PlayFabSDK::Call call = std::move(slot);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    slot = nullptr;
    if (call) call();
}

// Shared by the first login and the renewal, so both identify themselves by the same device id.
// With CreateAccount set, a device the server does not know gets a new account instead of an
// error.
json DeviceLoginBody() {
    return {{"AndroidDeviceId", PhoneInfo::GetDeviceId()}, {"CreateAccount", true}};
}

}  // namespace

PlayFabSDK& PlayFabSDK::GetInstance() {
    return engine::Runtime::Current().Get<PlayFabSDK>();
}

// Registers Poll with the runtime; without it nothing passed to After would ever run. The callback
// holds this object's address, so the object has to outlive the polling.
PlayFabSDK::PlayFabSDK() {
    timed_.reserve(8);
    due_.reserve(8);
    engine::Runtime::Current().AddFramePoll([this] { Poll(); });
}

// Doubles the first pause once for each failure after the first, then caps it: 1 to 5 failures
// give 0.5, 1, 2, 4 and 5 seconds, the last one cut down from 8. The loop ends as soon as the cap
// is reached, so a large count neither overflows nor costs time.
float PlayFabSDK::RetryPauseSeconds(int failuresInARow) {
    if (failuresInARow <= 0) return 0;
    float pause = FirstRetryPauseSeconds;
    for (int i = 1; i < failuresInARow && pause < LongestRetryPauseSeconds; ++i) pause *= 2;
    return std::min(pause, LongestRetryPauseSeconds);
}

// Stores an absolute due time on the runtime clock. The call runs from Poll and not from here, so
// even a pause of 0 seconds returns to the caller first.
void PlayFabSDK::After(double seconds, Call run) {
    timed_.push_back({engine::Runtime::Current().Clock().Time() + seconds, std::move(run)});
}

// Runs the timers that are due in two steps: first it takes them out of timed_, then it calls
// them. A call may add to timed_ through After, which could reallocate the vector during the scan
// if both happened in one loop. Timers due in the same frame run in the order they were set, not
// in order of due time.
void PlayFabSDK::Poll() {
    if (timed_.empty()) return;
    const double now = engine::Runtime::Current().Clock().Time();
    due_.clear();
    for (size_t i = 0; i < timed_.size();) {
        // The index stays put after an erase, because the next timer has moved into this position.
        if (timed_[i].at <= now) {
            due_.push_back(std::move(timed_[i]));
            timed_.erase(timed_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // What runs may set timers of its own; they wait for a later frame.
    std::vector<Timed> running;
    // Running from a local vector keeps due_ free of entries while foreign code executes.
    running.swap(due_);
    for (Timed& t : running)
        if (t.run) t.run();
    // Destroys the finished closures and what they captured, then hands the allocated storage back
    // to due_ for later frames.
    running.clear();
    due_.swap(running);
}

// A title id set before this call is kept.
void PlayFabSDK::Init() {
    PlayFabClient& client = PlayFabClient::Instance();
    if (client.titleId.empty()) client.titleId = std::string(game::SDKConfig::PLAYFAB_TITLEID);
}

void PlayFabSDK::SetBackendUrl(const std::string& baseUrl) {
    PlayFabClient::Instance().SetBaseUrl(baseUrl);
}

std::string PlayFabSDK::GetDeviceId() const {
    return PhoneInfo::GetDeviceId();
}

// ---- device login ----

void PlayFabSDK::LoginWithMobile(Call onSuccess, Call onFailure) {
    if (isLogined) return;
    if (onSuccess) OnMobileLoginSuccessCall = std::move(onSuccess);
    if (onFailure) OnMobileLoginFailureCall = std::move(onFailure);
    if (loginInFlight_ || loginScheduled_) return;  // the login on its way answers for this one too
    const double now = engine::Runtime::Current().Clock().Time();
    // The pause counts from the last failure, not from this request. With three failures, the last
    // at 10 s, a request at 11 s waits 10 + 2 - 11 = 1 s; one at 13 s gives a negative wait and is
    // sent at once.
    const double wait =
        loginFailures_ > 0 ? lastLoginFailureAt_ + RetryPauseSeconds(loginFailures_) - now : 0;
    if (wait > 0) {
        loginScheduled_ = true;
        After(wait, [this] {
            loginScheduled_ = false;
            // Another login, such as the e-mail one, may have succeeded during the pause.
            if (!isLogined) SendDeviceLogin();
        });
        return;
    }
    SendDeviceLogin();
}

// Sends the login and settles the state before any completion runs, so a completion can call back
// into this class. A failure completion that asks for a login again finds the new count and time
// in place and gets a scheduled login instead of an immediate one.
void PlayFabSDK::SendDeviceLogin() {
    loginInFlight_ = true;
    // Shared by refused requests and by answers that lack an account id or ticket, so both
    // lengthen the pause.
    auto failed = [this] {
        loginInFlight_ = false;
        ++loginFailures_;
        lastLoginFailureAt_ = engine::Runtime::Current().Clock().Time();
        RunAndClear(OnMobileLoginFailureCall);
    };
    PlayFabClient::Instance().Call(
        "Client/LoginWithAndroidDeviceID", PlayFabClient::Auth::None, DeviceLoginBody(),
        [this, failed](const json& data) {
            std::string id = Text(data, "PlayFabId");
            if (id.empty() || Text(data, "SessionTicket").empty()) return failed();  // no account: no login
            loginInFlight_ = false;
            loginFailures_ = 0;
            // Tickets and flag are set before the completions, which may send calls that need the
            // session right away.
            TakeCredentials(data);
            isLogined = true;
            PlayFabId = std::move(id);
            RunAndClear(OnMobileLoginSuccessCall);
            if (OnPlayFabIdKnown) OnPlayFabIdKnown(PlayFabId);
        },
        [failed](const PlayFabError&) { failed(); });
}

// Gets a new ticket for calls refused with 401, then runs the retry of each waiter, or its fail
// when the login fails. It leaves loginFailures_ and the login slots alone, so a renewal neither
// waits for the retry pause nor lengthens it.
void PlayFabSDK::RenewSession(Call retry, Call fail) {
    renewWaiters_.emplace_back(std::move(retry), std::move(fail));
    if (renewing_) return;  // one new login answers every call refused meanwhile
    renewing_ = true;
    auto finish = [this](bool ok) {
        // The flag is reset and the list taken over before any waiter runs. A waiter that leads to
        // another RenewSession then starts a new login and adds to a fresh list, not to the one
        // being walked.
        renewing_ = false;
        std::vector<std::pair<Call, Call>> waiters;
        waiters.swap(renewWaiters_);
        for (auto& [retryCall, failCall] : waiters) {
            Call& next = ok ? retryCall : failCall;
            if (next) next();
        }
    };
    PlayFabClient::Instance().Call(
        "Client/LoginWithAndroidDeviceID", PlayFabClient::Auth::None, DeviceLoginBody(),
        [finish](const json& data) {
            if (Text(data, "SessionTicket").empty()) return finish(false);
            TakeCredentials(data);
            finish(true);
        },
        [finish](const PlayFabError&) { finish(false); });
}

// Two calls sent with ticket T1 show the cases. The first 401 finds T1 still current and starts a
// renewal. If the second 401 arrives during it, T1 is still current and the call joins the
// waiters; if it arrives after T2 was stored, the tickets differ and the call is resent at once.
// The resend passes renewed as true, which ends the chain at a second 401. The closures keep path
// as a bare pointer, so it must outlive the request, as a string literal does.
void PlayFabSDK::SendWithSession(const char* path, const json& body, DataCall onSuccess, ErrorCall onFailure,
                                 bool entity, bool renewed) {
    PlayFabClient& client = PlayFabClient::Instance();
    // Copied at sending time, since a login may replace the client's ticket before the answer
    // arrives.
    std::string sentWith = entity ? client.entityToken : client.sessionTicket;
    client.Call(path, entity ? PlayFabClient::Auth::Entity : PlayFabClient::Auth::Session, body, onSuccess,
                [this, path, body, onSuccess, onFailure, entity, renewed,
                 sentWith = std::move(sentWith)](const PlayFabError& error) {
                    // A session that was never there (an event sent before the login) is not renewed.
                    if (error.httpCode == 401 && !renewed && isLogined) {
                        const PlayFabClient& now = PlayFabClient::Instance();
                        if ((entity ? now.entityToken : now.sessionTicket) != sentWith) {
                            // Refused with a ticket a login has replaced since: the call goes again with the
                            // new one, and no other login is needed.
                            SendWithSession(path, body, onSuccess, onFailure, entity, true);
                            return;
                        }
                        // If the renewal fails, the caller receives the error of its own refused
                        // call, not that of the login.
                        RenewSession(
                            [this, path, body, onSuccess, onFailure, entity] {
                                SendWithSession(path, body, onSuccess, onFailure, entity, true);
                            },
                            [onFailure, error] {
                                if (onFailure) onFailure(error);
                            });
                        return;
                    }
                    if (onFailure) onFailure(error);
                });
}

// ---- e-mail flows ----

void PlayFabSDK::SetUserEmailAccount(const std::string& email, const std::string& password) {
    userEmailAddress = email;
    userEmailPassword = password;
}

void PlayFabSDK::SetPlayFabUserInfo(const std::string& email, const std::string& password,
                                    const std::string& name) {
    userEmailAddress = email;
    userEmailPassword = password;
    userName = name;
}

// Uses the address and password stored beforehand. Unlike the device login it takes over both
// completions even when absent, and it neither observes nor changes the retry pause.
void PlayFabSDK::LoginWithEmail(Call onSuccess, Call onFailure) {
    OnEmailLoginSuccessCall = std::move(onSuccess);
    OnEmailLoginFailureCall = std::move(onFailure);
    json body = {{"Email", userEmailAddress}, {"Password", userEmailPassword}};
    PlayFabClient::Instance().Call(
        "Client/LoginWithEmailAddress", PlayFabClient::Auth::None, body,
        [this](const json& data) {
            TakeCredentials(data);
            isLogined = true;
            RunAndClear(OnEmailLoginSuccessCall);
        },
        [this](const PlayFabError&) { RunAndClear(OnEmailLoginFailureCall); });
}

// A successful registration also counts as a login, since its answer is read for tickets too. A
// failure changes nothing here.
void PlayFabSDK::RegisterPlayFabUser() {
    json body = {{"Email", userEmailAddress}, {"Password", userEmailPassword}, {"Username", userName}};
    PlayFabClient::Instance().Call(
        "Client/RegisterPlayFabUser", PlayFabClient::Auth::None, body,
        [this](const json& data) {
            TakeCredentials(data);
            isLogined = true;
        },
        nullptr);
}

// There is no login check here: a 401 before any login is not renewed, so it goes straight to the
// failure completion.
void PlayFabSDK::AddUserNamePasswordLogin(Call addSuccess, Call addFailure) {
    AddUserNamePasswordSuccessCall = std::move(addSuccess);
    AddUserNamePasswordFailureCall = std::move(addFailure);
    json body = {{"Email", userEmailAddress}, {"Password", userEmailPassword}, {"Username", userName}};
    SendWithSession(
        "Client/AddUsernamePassword", body,
        [this](const json&) { RunAndClear(AddUserNamePasswordSuccessCall); },
        [this](const PlayFabError&) { RunAndClear(AddUserNamePasswordFailureCall); });
}

// ---- statistics and leaderboards ----

void PlayFabSDK::UpdateToServerPlayerStatistics(const std::map<std::string, int>* keyValues, Call successCall,
                                                Call failedCall) {
    if (!keyValues || !isLogined) return;
    // The records of the last upload go back to the pool, in order, and are drawn front first.
    for (StatisticUpdate& record : statisticUpdate) statisticsPool.push_back(std::move(record));
    statisticUpdate.clear();
    for (const auto& [key, value] : *keyValues) {
        StatisticUpdate record;
        if (!statisticsPool.empty()) {
            record = std::move(statisticsPool.front());
            statisticsPool.erase(statisticsPool.begin());
        }
        // A recycled record still holds its old contents, so both fields are overwritten.
        record.StatisticName = key;
        record.Value = value;
        statisticUpdate.push_back(std::move(record));
    }
    // The request gets its own copies, so statisticUpdate can be rebuilt by the next upload while
    // this one is on its way.
    json statistics = json::array();
    for (const StatisticUpdate& record : statisticUpdate)
        statistics.push_back({{"StatisticName", record.StatisticName}, {"Value", record.Value}});
    SendWithSession(
        "Client/UpdatePlayerStatistics", json{{"Statistics", statistics}},
        [successCall](const json&) {
            if (successCall) successCall();
        },
        [failedCall](const PlayFabError&) {
            if (failedCall) failedCall();
        });
}

// The result handed to the completion is a local of the answer handler: the pointer is valid only
// during the call, and a caller that needs the data later must copy it.
void PlayFabSDK::GetPlayerStatisticsFromServer(StatisticsCall complete) {
    if (!isLogined) {
        if (complete) complete(false, nullptr);
        return;
    }
    SendWithSession(
        "Client/GetPlayerStatistics", json::object(),
        [complete](const json& data) {
            GetPlayerStatisticsResult result;
            if (auto it = data.find("Statistics"); it != data.end() && it->is_array())
                for (const json& s : *it)
                    if (s.is_object())
                        result.Statistics.push_back(
                            {Text(s, "StatisticName"), Int32(s, "Value"),
                             static_cast<unsigned>(std::max(0, Int32(s, "Version")))});
            if (complete) complete(true, &result);
        },
        [complete](const PlayFabError&) {
            if (complete) complete(false, nullptr);
        });
}

void PlayFabSDK::GetLeaderboards(const std::string& leaderboardType, LeaderboardCall successCall,
                                 Call failedCall, int version, int startPos, int maxCount) {
    if (!isLogined) return;
    json body = {
        {"StatisticName", leaderboardType}, {"StartPosition", startPos}, {"MaxResultsCount", maxCount}};
    // The field is left out for -1 instead of being sent as a number.
    if (version != -1) body["Version"] = version;
    SendWithSession(
        "Client/GetLeaderboard", body,
        [successCall](const json& data) {
            if (successCall) successCall(ReadLeaderboard(data));
        },
        [failedCall](const PlayFabError&) {
            if (failedCall) failedCall();
        });
}

// The trailing integers come in another order than in GetLeaderboards: here maxCount precedes
// version. The compiler would accept them swapped.
void PlayFabSDK::GetLeaderboardsAroundPlayer(const std::string& leaderboardType, const std::string& playfabId,
                                             LeaderboardCall successCall, Call failedCall, int maxCount,
                                             int version) {
    if (!isLogined) return;
    json body = {{"StatisticName", leaderboardType}, {"PlayFabId", playfabId}, {"MaxResultsCount", maxCount}};
    if (version != -1) body["Version"] = version;
    SendWithSession(
        "Client/GetLeaderboardAroundPlayer", body,
        [successCall](const json& data) {
            if (successCall) successCall(ReadLeaderboard(data));
        },
        [failedCall](const PlayFabError&) {
            if (failedCall) failedCall();
        });
}

// ---- title and user data, account ----

void PlayFabSDK::GetTitleData(TitleDataCall completeCall) {
    if (!isLogined) {
        if (completeCall) completeCall(false, nullptr);
        return;
    }
    SendWithSession(
        "Client/GetTitleData", json{{"OverrideLabel", TitleDataOverrideLabel}},
        [completeCall](const json& data) {
            GetTitleDataResult result;
            if (auto it = data.find("Data"); it != data.end() && it->is_object())
                for (auto& [key, value] : it->items())
                    if (value.is_string()) result.Data[key] = value.get<std::string>();
            if (completeCall) completeCall(true, &result);
        },
        nullptr);
}

// The entries are copied into the request, so the map need not outlive this call.
void PlayFabSDK::UpdataUserData(const std::map<std::string, std::string>* userData) {
    if (!isLogined || !userData || userData->empty()) return;
    json data = json::object();
    for (const auto& [key, value] : *userData) data[key] = value;
    SendWithSession("Client/UpdateUserData", json{{"Data", data}}, nullptr, nullptr);
}

// Asks for the own record by PlayFabId, which the device login fills in.
void PlayFabSDK::GetUserData(UserDataCall complete) {
    GetOtherUserData(PlayFabId, std::move(complete));
}

void PlayFabSDK::GetOtherUserData(const std::string& playfabId, UserDataCall complete) {
    if (!isLogined) {
        if (complete) complete(false, nullptr);
        return;
    }
    SendWithSession(
        "Client/GetUserData", json{{"PlayFabId", playfabId}},
        [complete](const json& data) {
            GetUserDataResult result;
            if (auto it = data.find("Data"); it != data.end() && it->is_object())
                for (auto& [key, record] : it->items())
                    if (record.is_object())
                        result.Data[key] = {Text(record, "Value"), Text(record, "LastUpdated"),
                                            Text(record, "Permission")};
            // Negative versions become 0 before the cast, which would otherwise turn -1 into a
            // huge unsigned number.
            result.DataVersion = static_cast<unsigned>(std::max(0, Int32(data, "DataVersion")));
            if (complete) complete(true, &result);
        },
        nullptr);
}

void PlayFabSDK::GetUserAccountInfo() {
    GetOtherUserAccountInfo(PlayFabId);
}

void PlayFabSDK::GetOtherUserAccountInfo(const std::string& otherUserId) {
    if (!isLogined) return;
    SendWithSession("Client/GetAccountInfo", json{{"PlayFabId", otherUserId}}, nullptr, nullptr);
}

// ---- profile ----

void PlayFabSDK::UpdateUserDisplayName(const std::string& disName, Call call, NextName nextName) {
    if (!isLogined) return;
    SendDisplayName(disName, std::move(call), std::move(nextName), 0, 0);
}

// Sends one try and, on failure, schedules the next with updated counts. takenRefusals counts
// consecutive NameNotAvailable answers for this name, and another error resets it; failures counts
// every refusal and sets the pause. Five taken answers in a row give pauses of 0.5, 1, 2 and 4 s
// with the same name, then 5 s before the name from nextName. The new name starts at 0 refusals
// but keeps the long pause.
void PlayFabSDK::SendDisplayName(const std::string& name, Call call, NextName nextName, int takenRefusals,
                                 int failures) {
    SendWithSession(
        "Client/UpdateUserTitleDisplayName", json{{"DisplayName", name}},
        [call](const json&) {
            if (call) call();
        },
        [this, name, call, nextName, takenRefusals, failures](const PlayFabError& error) {
            std::string next = name;
            int taken = error.error == "NameNotAvailable" ? takenRefusals + 1 : 0;
            if (taken >= NameRefusalsBeforeNextName) {
                // nextName receives the name just refused, so it can derive a different one from
                // it.
                next = nextName ? nextName(name) : std::string();
                if (next.empty()) return;  // nobody to ask for another name: the update ends here
                taken = 0;
            }
            const int failed = failures + 1;
            After(RetryPauseSeconds(failed), [this, next, call, nextName, taken, failed] {
                SendDisplayName(next, call, nextName, taken, failed);
            });
        });
}

void PlayFabSDK::UpdateUserAvatarUrl(const std::string& avatarUrl) {
    if (!isLogined) return;
    SendWithSession("Client/UpdateAvatarUrl", json{{"ImageUrl", avatarUrl}}, nullptr, nullptr);
}

void PlayFabSDK::AddOrUpdateUserContactEmail(const std::string& contactEmail) {
    if (!isLogined) return;
    SendWithSession("Client/AddOrUpdateContactEmail", json{{"EmailAddress", contactEmail}}, nullptr, nullptr);
}

void PlayFabSDK::UpdateUserLanguage(const std::string& userLanguage) {
    if (!isLogined) return;
    // The final true selects the entity token instead of the session ticket, as the profile
    // service requires.
    SendWithSession("Profile/SetProfileLanguage", json{{"Language", userLanguage}}, nullptr, nullptr, true);
}

void PlayFabSDK::AddUserVirtualCurrency(const std::string& vcurrencyType, int changeValue) {
    // An amount of 0 is still sent, whereas ReduceUserVirtualCurrency sends nothing for 0 or less.
    if (!isLogined) return;
    // A negative amount would take currency away through the add call: it adds nothing instead.
    const int amount = changeValue < 0 ? 0 : changeValue;
    SendWithSession("Client/AddUserVirtualCurrency",
                    json{{"VirtualCurrency", vcurrencyType}, {"Amount", amount}}, nullptr, nullptr);
}

// changeValue is the size of the reduction: 5 takes 5 away.
void PlayFabSDK::ReduceUserVirtualCurrency(const std::string& vcurrencyType, int changeValue) {
    if (!isLogined || changeValue <= 0) return;
    SendWithSession("Client/SubtractUserVirtualCurrency",
                    json{{"VirtualCurrency", vcurrencyType}, {"Amount", changeValue}}, nullptr, nullptr);
}

// ---- push token and events ----

void PlayFabSDK::RegisterPushToken(const std::string& firebaseToken) {
    if (isLogined) return;
    fbToken = firebaseToken;
}

// Event bodies hold strings only, so 42 is sent as "42".
void PlayFabSDK::LogEvent(const std::string& eventName, const std::string& bodyType, int bodyValue) {
    LogEvent(eventName, bodyType, std::to_string(bodyValue));
}

void PlayFabSDK::LogEvent(const std::string& eventName, const std::string& bodyType,
                          const std::string& bodyValue) {
    if (!isLogined) return;
    LogEvent(WriteClientPlayerEventRequest{eventName, {{bodyType, bodyValue}}});
}

// The overload the others end in. It has no login check of its own, so a direct caller can send an
// event before the login. An empty Body is sent as an empty object, not as null.
void PlayFabSDK::LogEvent(const WriteClientPlayerEventRequest& eventRequest) {
    json body = json::object();
    for (const auto& [key, value] : eventRequest.Body) body[key] = value;
    SendWithSession("Client/WritePlayerEvent", json{{"EventName", eventRequest.EventName}, {"Body", body}},
                    nullptr, nullptr);
}

}  // namespace DeraZezuDOR
