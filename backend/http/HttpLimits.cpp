/*
 * Overlays the HTTP limits from the settings file on the built-in defaults. LoadHttpLimits finds
 * the "Http" object and passes each key to Count or Milliseconds, which return the current default
 * for an absent key and throw for a bad value. The loader adds the file's path to that error, so
 * no partly read set reaches the caller.
 */
#include "backend/http/HttpLimits.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace backend {

namespace {

// Both bounds are inclusive. A value written as 10.0 is a floating-point number in JSON and is
// refused.
int64_t Count(const nlohmann::json& http, const char* key, int64_t fallback, int64_t min, int64_t max) {
    if (!http.contains(key)) return fallback;
    const nlohmann::json& value = http[key];
    // The type is tested first, so get() is not reached for a string or null.
    if (!value.is_number_integer() || value.get<int64_t>() < min || value.get<int64_t>() > max)
        throw std::runtime_error(std::string("Http.") + key + " must be a whole number from " +
                                 std::to_string(min) + " to " + std::to_string(max));
    return value.get<int64_t>();
}

int64_t Milliseconds(const nlohmann::json& http, const char* key, int64_t fallback) {
    if (!http.contains(key)) return fallback;
    const nlohmann::json& value = http[key];
    if (!value.is_number() || !(value.get<double>() > 0) || value.get<double>() > 86400)
        throw std::runtime_error(std::string("Http.") + key +
                                 " must be a number of seconds above 0, up to 86400");
    // Rounds to whole milliseconds but never down to 0: 1.5 gives 1500, while 0.0001 would round
    // to 0 and becomes 1.
    return std::max<int64_t>(1, std::llround(value.get<double>() * 1000));
}

}  // namespace

HttpLimits LoadHttpLimits(const std::string& dir) {
    HttpLimits limits;
    std::string path = dir + "/settings.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return limits;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) throw std::runtime_error(path + ": not a JSON object");
    // Without an "Http" object the rest of the file does not matter here.
    if (!j.contains("Http")) return limits;
    const nlohmann::json& http = j["Http"];
    if (!http.is_object()) throw std::runtime_error(path + ": Http must be an object");
    try {
        limits.maxHeaderBytes = static_cast<size_t>(
            Count(http, "MaxHeaderBytes", static_cast<int64_t>(limits.maxHeaderBytes), 1024, 1 << 20));
        // The upper bounds given to Count fit an int, so these casts lose nothing.
        limits.maxHeaderLines =
            static_cast<int>(Count(http, "MaxHeaderLines", limits.maxHeaderLines, 1, 10000));
        limits.requestTimeoutMs = Milliseconds(http, "RequestTimeoutSeconds", limits.requestTimeoutMs);
        limits.idleTimeoutMs = Milliseconds(http, "IdleTimeoutSeconds", limits.idleTimeoutMs);
        limits.sendTimeoutMs = Milliseconds(http, "SendTimeoutSeconds", limits.sendTimeoutMs);
        limits.maxConnections =
            static_cast<int>(Count(http, "MaxConnections", limits.maxConnections, 1, 1000000));
        limits.maxConnectionsPerAddress = static_cast<int>(
            Count(http, "MaxConnectionsPerAddress", limits.maxConnectionsPerAddress, 1, 1000000));
        limits.maxRequestsInFlight =
            static_cast<int>(Count(http, "MaxRequestsInFlight", limits.maxRequestsInFlight, 1, 1000));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return limits;
}

}  // namespace backend
