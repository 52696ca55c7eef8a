#pragma once
// A preference store held in memory, for tests and for runs that must leave nothing behind.

#include <map>
#include <variant>

#include "engine/store/PreferenceStore.h"

namespace engine {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    double GetDouble(std::string_view key, double defaultValue = 0.0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override { Put(key, value); }
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    void SetDouble(std::string_view key, double value) override { Put(key, value); }
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key) override;
    PrefType TypeOf(std::string_view key) override;
    std::vector<std::string> Keys() override;

private:
    using Value = std::variant<int, float, double, std::string>;
    // A key already there keeps its node: writing it again allocates nothing.
    template <class T>
    void Put(std::string_view key, T value) {
        auto it = values_.find(key);
        if (it != values_.end())
            it->second = value;
        else
            values_.emplace(std::string(key), value);
    }
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
