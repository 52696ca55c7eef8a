/*
 * Typed reads, text writes, erasing and listing over one map from key to a variant value. A read
 * gives back the caller's default both when the key is absent and when the stored type is one the
 * getter does not accept, so a type mismatch raises no error. Reads leave the map as it was.
 */
#include "engine/store/MemoryPreferenceStore.h"

namespace engine {

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // An int is read only from an int: a key that holds the float 3.0 gives the default, not 3.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    // A number written with SetDouble is found here too, rounded to float precision; GetDouble
    // accepts both types likewise.
    if (const double* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
    return defaultValue;
}

double MemoryPreferenceStore::GetDouble(std::string_view key, double defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    if (const double* d = std::get_if<double>(&it->second)) return *d;
    return defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // Lookups use the view directly, as the map compares with std::less<>; a std::string key
        // is built only for a new entry.
        values_.emplace(std::string(key), std::string(value));
        return;
    }
    // A text written over a text reuses its room.
    if (std::string* text = std::get_if<std::string>(&it->second))
        text->assign(value);
    else
        it->second = std::string(value);
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

PrefType MemoryPreferenceStore::TypeOf(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return PrefType::None;
    switch (it->second.index()) {
        // The cases are positions in Value (int, float, double, string) and must follow any change
        // to that list.
        case 0:
            return PrefType::Int;
        case 1:
        case 2:
            return PrefType::Float;
        default:
            return PrefType::String;
    }
}

std::vector<std::string> MemoryPreferenceStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    // The map is ordered, so the keys come out sorted.
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

}  // namespace engine
