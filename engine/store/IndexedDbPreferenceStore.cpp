/*
 * Connects a RecordPreferenceStore to the browser's database through a set of JavaScript
 * functions. The public getters and setters forward to that store, and the store reaches the
 * database through the Bridge it was given as its PreferenceRecords. The constructor registers the
 * Bridge under a number and asks for the database to be opened. The answer arrives in
 * quorbital_idb_loaded, which finds the Bridge by that number, fetches the records and hands them
 * to the store.
 */
#include "engine/store/IndexedDbPreferenceStore.h"

#include <map>

#include "engine/core/Log.h"

// The JavaScript side (IndexedDbPreferenceStore.js). A store is named to it by a number, never by a
// pointer, so a load that finishes after the store is gone finds nothing to call.
extern "C" {
void quorbital_idb_open(int id, const char* name);
void quorbital_idb_put(int id, const char* key, int keyLength, const char* value, int valueLength);
void quorbital_idb_remove(int id, const char* key, int keyLength);
void quorbital_idb_commit(int id);
void quorbital_idb_set_aside(int id);
void quorbital_idb_close(int id);
int quorbital_idb_record_length(int id, int index, int part);
void quorbital_idb_record_copy(int id, int index, int part, char* into);
}

namespace engine {

// The store member keeps hold of *this, so a Bridge has to stay at one address; it lives on the
// heap behind bridge_ and is not copied or moved.
struct IndexedDbPreferenceStore::Bridge final : PreferenceRecords {
    int id = 0;
    bool loaded = false;
    // True until an open fails, so writes made before the load has finished are still passed on to
    // JavaScript.
    bool persistent = true;
    RecordPreferenceStore store{*this};

    void Put(std::string_view key, std::string_view value) override {
        if (persistent)
            quorbital_idb_put(id, key.data(), static_cast<int>(key.size()), value.data(),
                              static_cast<int>(value.size()));
    }
    void Remove(std::string_view key) override {
        if (persistent) quorbital_idb_remove(id, key.data(), static_cast<int>(key.size()));
    }
    void Commit() override {
        if (persistent) quorbital_idb_commit(id);
    }
    // The argument is dropped: JavaScript is told only which store is meant.
    void SetAside(std::string_view) override {
        if (persistent) quorbital_idb_set_aside(id);
    }
};

namespace {

// Holds plain pointers and owns nothing; each entry must leave before its Bridge is freed. Being a
// local static, the map exists by the first call, whatever the order of static initialization.
std::map<int, IndexedDbPreferenceStore::Bridge*>& Bridges() {
    static std::map<int, IndexedDbPreferenceStore::Bridge*> bridges;
    return bridges;
}

// Asks for the length first, then has JavaScript fill a buffer of exactly that size. The length is
// explicit, so zero bytes inside a part survive; an empty part needs no copy.
std::string RecordPart(int id, int index, int part) {
    std::string bytes(static_cast<std::size_t>(quorbital_idb_record_length(id, index, part)), '\0');
    if (!bytes.empty()) quorbital_idb_record_copy(id, index, part, bytes.data());
    return bytes;
}

}  // namespace

}  // namespace engine

// Called by the JavaScript side when the database is loaded (opened = 1) or cannot be opened (0).
// `count` records wait to be fetched one part at a time; `unreadable` entries were not byte strings.
extern "C" __attribute__((used)) void quorbital_idb_loaded(int id, int opened, int count, int unreadable) {
    auto it = engine::Bridges().find(id);
    if (it == engine::Bridges().end()) return;
    engine::IndexedDbPreferenceStore::Bridge& bridge = *it->second;
    std::vector<engine::PreferenceRecord> records;
    if (!opened) {
        // Cleared before Load below, so anything the store writes from then on stays in memory.
        bridge.persistent = false;
        engine::Log::Error(
            "preference store: the browser's storage cannot be opened; this tab's progress is not kept");
    } else {
        records.reserve(static_cast<std::size_t>(count));
        // Braced initializers run left to right, so part 0 of a record is fetched before part 1.
        for (int i = 0; i < count; ++i)
            records.push_back({engine::RecordPart(id, i, 0), engine::RecordPart(id, i, 1)});
    }
    // Set after a failed open too, so code waiting for IsLoaded does not wait forever; the store
    // is then loaded with no records.
    bridge.loaded = true;
    bridge.store.Load(records, unreadable);
}

namespace engine {

IndexedDbPreferenceStore::IndexedDbPreferenceStore(IndexedDbPreferenceStoreDesc desc)
    : bridge_(std::make_unique<Bridge>()) {
    // Numbers start at 1 and are not handed out again, so a late answer for a closed store cannot
    // reach a newer one.
    static int nextId = 0;
    bridge_->id = ++nextId;
    // Registered before the open call, so an answer finds the Bridge however early it comes.
    Bridges()[bridge_->id] = bridge_.get();
    const std::string name = desc.databaseName.empty() ? "quorbital" : desc.databaseName;
    quorbital_idb_open(bridge_->id, name.c_str());
}

IndexedDbPreferenceStore::~IndexedDbPreferenceStore() {
    // Unregistered before closing, while the Bridge is still alive: bridge_ is freed only after
    // this body ends.
    Bridges().erase(bridge_->id);
    quorbital_idb_close(bridge_->id);
}

bool IndexedDbPreferenceStore::IsLoaded() const {
    return bridge_->loaded;
}
// Also true while the open is still pending, so the answer is final only once IsLoaded is true.
bool IndexedDbPreferenceStore::IsPersistent() const {
    return bridge_->persistent;
}
int IndexedDbPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    return bridge_->store.GetInt(key, defaultValue);
}
float IndexedDbPreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    return bridge_->store.GetFloat(key, defaultValue);
}
double IndexedDbPreferenceStore::GetDouble(std::string_view key, double defaultValue) {
    return bridge_->store.GetDouble(key, defaultValue);
}
std::string IndexedDbPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    return bridge_->store.GetString(key, defaultValue);
}
void IndexedDbPreferenceStore::SetInt(std::string_view key, int value) {
    bridge_->store.SetInt(key, value);
}
void IndexedDbPreferenceStore::SetFloat(std::string_view key, float value) {
    bridge_->store.SetFloat(key, value);
}
void IndexedDbPreferenceStore::SetDouble(std::string_view key, double value) {
    bridge_->store.SetDouble(key, value);
}
void IndexedDbPreferenceStore::SetString(std::string_view key, std::string_view value) {
    bridge_->store.SetString(key, value);
}
bool IndexedDbPreferenceStore::HasKey(std::string_view key) {
    return bridge_->store.HasKey(key);
}
void IndexedDbPreferenceStore::DeleteKey(std::string_view key) {
    bridge_->store.DeleteKey(key);
}
PrefType IndexedDbPreferenceStore::TypeOf(std::string_view key) {
    return bridge_->store.TypeOf(key);
}
std::vector<std::string> IndexedDbPreferenceStore::Keys() {
    return bridge_->store.Keys();
}
void IndexedDbPreferenceStore::BeginWriteGroup() {
    bridge_->store.BeginWriteGroup();
}
void IndexedDbPreferenceStore::EndWriteGroup() {
    bridge_->store.EndWriteGroup();
}

}  // namespace engine
