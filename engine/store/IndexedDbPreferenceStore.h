#pragma once
// The browser's preference store: a RecordPreferenceStore kept in an IndexedDB database (one object
// store, "prefs", of binary keys and values). Opening and loading are asynchronous: the store starts
// loading when made, and the game must not read it before IsLoaded() (the web main waits for it
// before starting the session). Each transaction is committed as soon as it is sent, so hiding or
// closing the page finds nothing waiting in the game.
//
// Records that do not read are set aside whole into a database of their own
// ("NAME-damaged-YYYYMMDD-HHMMSS") and the store starts fresh with what reads. A database that cannot
// be opened at all (storage switched off, a newer game's format) is left untouched; the store then
// works in memory only and says so once in the log.

#include <memory>
#include <string>

#include "engine/store/RecordPreferenceStore.h"

namespace engine {

struct IndexedDbPreferenceStoreDesc {
    std::string databaseName;  // "quorbital" when empty
};

class IndexedDbPreferenceStore final : public PreferenceStore {
public:
    explicit IndexedDbPreferenceStore(IndexedDbPreferenceStoreDesc desc = {});
    ~IndexedDbPreferenceStore() override;
    IndexedDbPreferenceStore(const IndexedDbPreferenceStore&) = delete;
    IndexedDbPreferenceStore& operator=(const IndexedDbPreferenceStore&) = delete;

    // True once the database's records are in (or opening it failed and the store runs in memory).
    bool IsLoaded() const;
    // Whether writes reach the database (false: it could not be opened; memory only).
    bool IsPersistent() const;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    double GetDouble(std::string_view key, double defaultValue = 0.0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    PrefType TypeOf(std::string_view key) override;
    std::vector<std::string> Keys() override;
    void BeginWriteGroup() override;
    void EndWriteGroup() override;

    struct Bridge;  // the database's side, in JavaScript (IndexedDbPreferenceStore.js)

private:
    std::unique_ptr<Bridge> bridge_;
};

}  // namespace engine
