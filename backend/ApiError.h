#pragma once
// The API's error envelope. Handlers throw ApiError; the dispatcher turns it into
// {"code","status","error","errorCode","errorMessage","errorDetails"?}.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace backend {

struct ApiError : std::runtime_error {
    // `name` must be one of the names known to ErrorCodeOf (an unknown one becomes InternalServerError).
    ApiError(std::string name, const std::string& message, nlohmann::json details = nullptr);

    std::string name;
    int errorCode;
    int httpStatus;
    nlohmann::json details;     // field -> [messages], or null
    int retryAfterSeconds = 0;  // set for TooManyRequests
};

// The numeric code and HTTP status of an error name; false when the name is unknown.
bool LookUpError(const std::string& name, int* errorCode, int* httpStatus);
const char* HttpStatusText(int status);

}  // namespace backend
