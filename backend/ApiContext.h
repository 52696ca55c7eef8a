#pragma once
// What every operation family of the client API shares: the store, the options, the title's
// files, and the request being handled. Internal to the backend; callers use Api.h.
//
// Errors: an operation reports an expected failure (bad field, unknown account, taken name, rate
// limit) by throwing ApiError from wherever it finds it, however deep. Api::Handle is the one
// place that catches: ApiError becomes the error envelope, any other exception becomes
// InternalServerError with one log line. Nothing thrown ever leaves Api::Handle, so to the HTTP
// layer a failure is a value like any answer. Programmer errors are not thrown: they assert.
#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/Api.h"
#include "backend/ApiError.h"
#include "backend/PasswordHashGate.h"
#include "backend/RequestFields.h"
#include "backend/SessionCache.h"
#include "backend/TitleSettings.h"
#include "backend/store/Store.h"

namespace backend {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

inline constexpr const char* kEntityType = "title_player_account";

// Which credential an operation needs.
enum class Auth { None, Session, Entity };

// One request while an operation handles it.
struct ApiCall {
    const ApiRequest& request;
    RequestFields fields;
    std::string playerId;  // set once authenticated
    std::string entityId;  // the caller's entity, set once authenticated
};

struct ApiContext {
    ApiContext(Store& s, ApiOptions o);

    Store& store;
    ApiOptions options;
    TitleDataFile titleData;
    EventLog events;
    SessionCache sessions;
    PasswordHashGate passwordHashes;

    std::atomic<int64_t> passwordIterationsDone{0};

    int64_t Now() const { return options.now(); }
    // The account with this id; throws AccountNotFound.
    AccountRecord Account(const std::string& id);

    // Adds `amount` to the counter `key` in the current fixed window of `windowSeconds` and
    // returns its value (0 only reads it).
    int64_t Count(const std::string& key, int windowSeconds, int64_t amount);
    // Throws APIClientRequestRateLimitExceeded with a Retry-After up to the end of the window.
    [[noreturn]] void Refuse(int windowSeconds, const std::string& message);
    // A turn to hash a password for a caller at `address`; throws APIClientRequestRateLimitExceeded
    // (Retry-After: 1) when that address or the server has as many hashes running as it may.
    PasswordHashGate::Turn HashTurn(const std::string& address);
};

// Text checks shared by the families.
size_t CodePoints(const std::string& text);
// C0 controls, DEL and the C1 controls.
bool HasControl(const std::string& text);
std::string Trim(const std::string& text);

}  // namespace backend
