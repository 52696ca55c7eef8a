#pragma once
// The key-value preference store: integers, floats and texts by key. Each value keeps its type;
// reading a key as another type than it holds gives the caller's default.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefType { None, Int, Float, String };

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual PrefType TypeOf(std::string_view key) = 0;
    // Every key, sorted.
    virtual std::vector<std::string> Keys() = 0;
    // Makes every write so far durable (writes already are, for the SQLite store).
    virtual void Flush() {}
};

}  // namespace engine
