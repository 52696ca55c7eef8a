#pragma once
// The key-value preference store: integers, real numbers and texts by key. Each value keeps its type;
// reading a key as another type than it holds gives the caller's default.
//
// Real numbers come in two widths. A value written with SetFloat keeps 32 bits, one written with
// SetDouble keeps 64; both are of type Float, and either reads through either getter: GetDouble gives a
// 32-bit value back exactly, GetFloat rounds a 64-bit one to the nearest float.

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
    virtual double GetDouble(std::string_view key, double defaultValue = 0.0) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetDouble(std::string_view key, double value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual PrefType TypeOf(std::string_view key) = 0;
    // Every key, sorted.
    virtual std::vector<std::string> Keys() = 0;
    // Makes every write so far durable (writes already are, for the SQLite store).
    virtual void Flush() {}

    // Writes between BeginWriteGroup and the matching EndWriteGroup reach the file together: a process
    // killed meanwhile leaves all of them or none. Groups nest; the outermost end commits. Reads see
    // every write at once, inside a group too. Prefer WriteGroup, which cannot forget the end.
    virtual void BeginWriteGroup() {}
    virtual void EndWriteGroup() {}
};

// Holds a write group open for its own lifetime.
class PreferenceWriteGroup {
public:
    explicit PreferenceWriteGroup(PreferenceStore& store) : store_(store) { store_.BeginWriteGroup(); }
    ~PreferenceWriteGroup() { store_.EndWriteGroup(); }
    PreferenceWriteGroup(const PreferenceWriteGroup&) = delete;
    PreferenceWriteGroup& operator=(const PreferenceWriteGroup&) = delete;

private:
    PreferenceStore& store_;
};

}  // namespace engine
