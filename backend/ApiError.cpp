/*
 * Maps an error name to the numeric code and HTTP status that the envelope carries, using one
 * constant table. Building an ApiError looks its name up at once, so by the time it is thrown the
 * code and status are filled in. HttpStatusText is separate: it turns a status number into its
 * short text and does not consult the table.
 */
#include "backend/ApiError.h"

namespace backend {

namespace {

struct ErrorInfo {
    const char* name;
    int code;
    int http;
};

// Names and numbers as the client API publishes them. The HTTP status is 400 except where the
// API answers otherwise: missing or bad credentials (401), rate limits (429), no such route (404).
// NotFound and InternalServerError are our own: the API lists no number for them.
const ErrorInfo kErrors[] = {
    {"InvalidParams", 1000, 400},
    {"AccountNotFound", 1001, 400},
    {"AccountBanned", 1002, 403},
    {"InvalidTitleId", 1004, 400},
    {"InvalidEmailAddress", 1005, 400},
    {"EmailAddressNotAvailable", 1006, 400},
    {"InvalidUsername", 1007, 400},
    {"InvalidPassword", 1008, 400},
    {"UsernameNotAvailable", 1009, 400},
    {"AccountAlreadyLinked", 1011, 400},
    {"InvalidVirtualCurrency", 1051, 400},
    {"NameNotAvailable", 1058, 400},
    {"DuplicateUsername", 1065, 400},
    {"NotAuthenticated", 1074, 401},
    {"APINotEnabledForGameClientAccess", 1082, 400},
    {"NotAuthorized", 1089, 401},
    {"InvalidSessionTicket", 1100, 401},
    {"ConcurrentEditError", 1133, 409},
    {"InvalidEmailOrPassword", 1142, 400},
    {"InvalidContentType", 1144, 400},
    {"StatisticVersionClosedForWrites", 1197, 400},
    {"StatisticVersionInvalid", 1198, 400},
    {"APIClientRequestRateLimitExceeded", 1199, 429},
    {"StatisticCountLimitExceeded", 1203, 400},
    {"NoWritePermissionsForEvent", 1207, 400},
    {"InvalidEventField", 1216, 400},
    {"ProfaneDisplayName", 1234, 400},
    {"DuplicateStatisticName", 1253, 400},
    {"LeaderboardVersionNotAvailable", 1277, 400},
    {"RequestViewConstraintParamsNotAllowed", 1303, 400},
    {"StatisticValueAggregationOverflow", 1308, 400},
    {"EntityTokenMissing", 1334, 401},
    {"EntityTokenInvalid", 1335, 401},
    {"EntityTokenExpired", 1336, 401},
    {"EntityTokenRevoked", 1337, 401},
    {"EntityProfileVersionMismatch", 1352, 400},
    {"NotFound", 1000, 404},
    {"InternalServerError", 1000, 500},
};

}  // namespace

// A linear scan that compares text, so names are case-sensitive and the first matching row wins.
// On false both outputs stay untouched, and a caller must not read them unless it set them before.
bool LookUpError(const std::string& name, int* errorCode, int* httpStatus) {
    for (const ErrorInfo& info : kErrors) {
        if (name == info.name) {
            *errorCode = info.code;
            *httpStatus = info.http;
            return true;
        }
    }
    return false;
}

// The texts are written without spaces, and a status not listed here yields "Error" instead of
// null.
const char* HttpStatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 409:
            return "Conflict";
        case 413:
            return "PayloadTooLarge";
        case 429:
            return "TooManyRequests";
        case 500:
            return "InternalServerError";
        default:
            return "Error";
    }
}

// The parameter is called errorName so that `name` in the body means the member; errorName itself
// has been moved from by then.
ApiError::ApiError(std::string errorName, const std::string& message, nlohmann::json errorDetails)
    : std::runtime_error(message), name(std::move(errorName)), details(std::move(errorDetails)) {
    // errorCode and httpStatus have no initial value, so one of these two lookups must succeed.
    // The fallback depends on the InternalServerError row staying in the table: an unknown name
    // ends up with code 1000 and status 500, while the caller's message and details are kept.
    if (!LookUpError(name, &errorCode, &httpStatus)) {
        name = "InternalServerError";
        LookUpError(name, &errorCode, &httpStatus);
    }
}

}  // namespace backend
