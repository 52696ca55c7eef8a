#pragma once
// A preference store kept in a key-value table outside the process: the browser's IndexedDB, which
// the game can only reach asynchronously. Reads come from an in-memory copy filled once by Load; every
// write goes to the copy and is sent through to the table at once (each its own transaction), so a
// closed tab loses at most the writes the browser had not yet committed. The writes of a write group
// go as one transaction at the group's end.
//
// Each record is a key and a value, both byte strings. A value is its type letter and its contents:
// "i" and a decimal integer, "f" and the 8 hex digits of a 32-bit float's bits, "d" and the 16 of a
// 64-bit double's, "s" and the text's bytes as they are.
//
// A table holding records that do not read (another program's data, a hand edit, damage) is set
// aside whole, as it was, for a person to look at; the store starts fresh with the entries that do
// read, with one log line. Nothing that reads is lost.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/PreferenceStore.h"

namespace engine {

struct PreferenceRecord {
    std::string key;
    std::string value;
};

// The table the store writes through to. Writes collect until Commit, which sends them as one
// transaction, all or none; transactions reach the table in the order they are committed.
class PreferenceRecords {
public:
    virtual ~PreferenceRecords() = default;
    virtual void Put(std::string_view key, std::string_view value) = 0;
    virtual void Remove(std::string_view key) = 0;
    virtual void Commit() = 0;
    // Copies every record as the table holds it to a copy apart (named with the moment), then empties
    // the table. Ordered with the writes like a transaction.
    virtual void SetAside(std::string_view reason) = 0;
};

class RecordPreferenceStore final : public PreferenceStore {
public:
    explicit RecordPreferenceStore(PreferenceRecords& records) : records_(records) {}

    // The table's records as loaded; `unreadable` counts entries the loader found that are not byte
    // strings at all. Writes made before the load are kept over the loaded values (the table receives
    // them after the load as well). A second load does nothing.
    void Load(const std::vector<PreferenceRecord>& loaded, int unreadable = 0);
    bool IsLoaded() const { return loaded_; }
    // Whether the load found records that do not read, and set the table aside.
    bool SetAsideAtLoad() const { return setAside_; }

    int GetInt(std::string_view key, int defaultValue = 0) override {
        return values_.GetInt(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override {
        return values_.GetFloat(key, defaultValue);
    }
    double GetDouble(std::string_view key, double defaultValue = 0.0) override {
        return values_.GetDouble(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override {
        return values_.GetString(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override { return values_.HasKey(key); }
    void DeleteKey(std::string_view key) override;
    PrefType TypeOf(std::string_view key) override { return values_.TypeOf(key); }
    std::vector<std::string> Keys() override { return values_.Keys(); }
    // Every write outside a group is already sent, and a group is never open between frames, when a
    // page can be hidden: there is nothing to flush here (the table's own side commits at once).
    void BeginWriteGroup() override { ++groupDepth_; }
    void EndWriteGroup() override;

    // The record value for each type (see above); ReadValue puts a value that reads into `into` under
    // `key` and answers false, leaving it untouched, for one that does not.
    static std::string IntValue(int value);
    static std::string FloatValue(float value);
    static std::string DoubleValue(double value);
    static std::string StringValue(std::string_view value);
    static bool ReadValue(std::string_view key, std::string_view value, MemoryPreferenceStore& into);

private:
    void Wrote(std::string_view key, const std::string* value);
    void CommitUnlessGrouped();

    PreferenceRecords& records_;
    MemoryPreferenceStore values_;
    // Writes made before the load, to lay over the loaded values; null value: deleted.
    std::vector<std::pair<std::string, std::optional<std::string>>> early_;
    bool loaded_ = false;
    bool setAside_ = false;
    int groupDepth_ = 0;
    bool groupWrote_ = false;
};

}  // namespace engine
