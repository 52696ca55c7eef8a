/*
 * Turns the loosely typed members of a JSON object into checked C++ values. The readers go through
 * Get, which folds null into absent, and record a problem with Fail instead of throwing, so a
 * caller can read several fields and then call ThrowIfFailed once. Until that call has passed, an
 * empty or zero result may only stand for a failure. JsonDepthWithin is separate and scans raw
 * text before it is parsed.
 */
#include "backend/RequestFields.h"

#include <cmath>

#include "backend/ApiError.h"

namespace backend {

bool JsonToInteger(const nlohmann::json& value, int64_t* out) {
    // The library's is_number_integer is also true for unsigned values, so those are kept out here
    // and get their own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        *out = value.get<int64_t>();
        return true;
    }
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return false;
        *out = static_cast<int64_t>(u);
        return true;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Above 2^53 a double no longer holds every whole number, so larger ones are refused. 3.0
        // gives 3; 3.5 fails the floor test.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return false;
        *out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

const nlohmann::json* RequestFields::Get(const char* name) const {
    auto found = object_.find(name);
    if (found == object_.end() || found->is_null()) return nullptr;
    return &*found;
}

bool RequestFields::Has(const char* name) const {
    return Get(name) != nullptr;
}

void RequestFields::Fail(const std::string& field, const std::string& message) {
    details_[field].push_back(message);
}

void RequestFields::ThrowIfFailed() const {
    if (details_.empty()) return;
    std::string message = "Invalid input parameters";
    throw ApiError("InvalidParams", message, details_);
}

std::optional<std::string> RequestFields::String(const char* name) {
    const nlohmann::json* value = Get(name);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        Fail(name, std::string("The ") + name + " field must be a string.");
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::string RequestFields::RequiredString(const char* name) {
    // Only absence is handled here. A wrong type is left to String, so each case adds just one
    // message.
    if (!Has(name)) {
        Fail(name, std::string("The ") + name + " field is required.");
        return std::string();
    }
    return String(name).value_or(std::string());
}

std::optional<bool> RequestFields::Bool(const char* name) {
    const nlohmann::json* value = Get(name);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        Fail(name, std::string("The ") + name + " field must be true or false.");
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<int64_t> RequestFields::Integer(const char* name, int64_t min, int64_t max) {
    const nlohmann::json* value = Get(name);
    if (!value) return std::nullopt;
    int64_t number = 0;
    if (!JsonToInteger(*value, &number)) {
        Fail(name, std::string("The ") + name + " field must be a whole number.");
        return std::nullopt;
    }
    if (number < min || number > max) {
        Fail(name, std::string("The field ") + name + " must be between " + std::to_string(min) + " and " +
                       std::to_string(max) + ".");
        return std::nullopt;
    }
    return number;
}

int64_t RequestFields::RequiredInteger(const char* name, int64_t min, int64_t max) {
    if (!Has(name)) {
        Fail(name, std::string("The ") + name + " field is required.");
        return 0;
    }
    return Integer(name, min, max).value_or(0);
}

const nlohmann::json* RequestFields::Array(const char* name) {
    const nlohmann::json* value = Get(name);
    // Null comes back both for an absent field, which records nothing, and for a wrong type, which
    // does; ThrowIfFailed tells them apart.
    if (value && !value->is_array()) {
        Fail(name, std::string("The ") + name + " field must be a list.");
        return nullptr;
    }
    return value;
}

const nlohmann::json* RequestFields::Object(const char* name) {
    const nlohmann::json* value = Get(name);
    if (value && !value->is_object()) {
        Fail(name, std::string("The ") + name + " field must be an object.");
        return nullptr;
    }
    return value;
}

bool JsonDepthWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 2, "[[1]]" passes and "[[[" fails at its third bracket.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace backend
