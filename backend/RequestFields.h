#pragma once
// Reads the fields of a request object with the API's rules: a null field counts as absent,
// numbers must be whole and in range, and every problem is collected per field so the error's
// errorDetails can list them all at once.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace backend {

// A whole number from a JSON number (integral floats included); false for anything else.
bool JsonToInteger(const nlohmann::json& value, int64_t* out);

class RequestFields {
public:
    explicit RequestFields(const nlohmann::json& object) : object_(object) {}

    bool Has(const char* name) const;
    std::optional<std::string> String(const char* name);
    std::string RequiredString(const char* name);
    std::optional<bool> Bool(const char* name);
    std::optional<int64_t> Integer(const char* name, int64_t min, int64_t max);
    int64_t RequiredInteger(const char* name, int64_t min, int64_t max);
    const nlohmann::json* Array(const char* name);
    const nlohmann::json* Object(const char* name);

    void Fail(const std::string& field, const std::string& message);
    // Throws InvalidParams listing every failed field, if any.
    void ThrowIfFailed() const;

private:
    const nlohmann::json* Get(const char* name) const;

    const nlohmann::json& object_;
    nlohmann::json details_ = nlohmann::json::object();
};

// Whether a JSON text nests no deeper than `limit`, counted outside strings; stops early past the
// limit, so a deeply nested body never reaches the (recursive) parser or writer.
bool JsonDepthWithin(const std::string& text, int limit);

}  // namespace backend
