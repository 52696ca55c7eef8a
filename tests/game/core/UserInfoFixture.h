/*
 * Gives each test a runtime of its own, with a preference store that notes the key of every value
 * in a shared event list just before passing it on to a store in memory. Tests put earlier values
 * in place through Seed(), which skips the notes, then work on UserInfo and compare the list with
 * the order they expect. The fixture owns the event list, the runtime owns the store, and the
 * fixture keeps only a plain pointer to it. Log lines are collected as well until the fixture is
 * destroyed.
 */
#pragma once
// A fresh runtime whose store records every write into the same event list that test listeners
// write to, so tests can see whether a listener ran before or after its value was stored, and which
// writes shared a transaction ("begin" … "commit").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "game/core/UserInfo.h"

namespace game::testing {

class RecordingStore final : public engine::PreferenceStore {
public:
    // Only a reference is kept, so the list must outlive the store.
    explicit RecordingStore(std::vector<std::string>& events) : events_(events) {}
    int GetInt(std::string_view key, int d) override { return inner_.GetInt(key, d); }
    float GetFloat(std::string_view key, float d) override { return inner_.GetFloat(key, d); }
    double GetDouble(std::string_view key, double d) override { return inner_.GetDouble(key, d); }
    std::string GetString(std::string_view key, std::string_view d) override {
        return inner_.GetString(key, d);
    }
    void SetInt(std::string_view key, int v) override {
        Record(key);
        inner_.SetInt(key, v);
    }
    void SetFloat(std::string_view key, float v) override {
        Record(key);
        inner_.SetFloat(key, v);
    }
    void SetDouble(std::string_view key, double v) override {
        Record(key);
        inner_.SetDouble(key, v);
    }
    void SetString(std::string_view key, std::string_view v) override {
        Record(key);
        inner_.SetString(key, v);
    }
    bool HasKey(std::string_view key) override { return inner_.HasKey(key); }
    // Deletions are passed on without a note, so the event list cannot show them.
    void DeleteKey(std::string_view key) override { inner_.DeleteKey(key); }
    engine::PrefType TypeOf(std::string_view key) override { return inner_.TypeOf(key); }
    std::vector<std::string> Keys() override { return inner_.Keys(); }
    // Only the outermost group is noted: two nested begins and two ends give one "begin" and one
    // "commit". The depth is counted here and the group is not passed on to the inner store.
    void BeginWriteGroup() override {
        if (groupDepth_++ == 0) events_.emplace_back("begin");
    }
    void EndWriteGroup() override {
        if (--groupDepth_ == 0) events_.emplace_back("commit");
    }

    // Puts a value in place without recording it, as an earlier run would have left it.
    engine::MemoryPreferenceStore& Seed() { return inner_; }

private:
    void Record(std::string_view key) { events_.push_back("write " + std::string(key)); }
    std::vector<std::string>& events_;
    engine::MemoryPreferenceStore inner_;
    int groupDepth_ = 0;
};

class UserInfoFixture {
public:
    UserInfoFixture() : runtime_(MakeDesc(events, store_)) {
        // The sink captures `this`, so the destructor has to put the previous one back before the
        // fixture is gone.
        previousSink_ = engine::Log::SetSink(
            [this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
    }
    ~UserInfoFixture() { engine::Log::SetSink(previousSink_); }

    UserInfo& User() { return UserInfo::GetInstance(); }
    RecordingStore& Store() { return *store_; }
    engine::MemoryPreferenceStore& Seed() { return store_->Seed(); }
    engine::Runtime& Runtime() { return runtime_; }

    std::vector<std::string> events;
    std::vector<std::string> logLines;

private:
    static engine::RuntimeDesc MakeDesc(std::vector<std::string>& events, RecordingStore*& store) {
        engine::RuntimeDesc desc;
        auto recording = std::make_unique<RecordingStore>(events);
        // The pointer is taken before the move. It stays valid because moving a unique_ptr hands
        // over ownership without moving the object.
        store = recording.get();
        desc.store = std::move(recording);
        return desc;
    }

    // Must stay declared before runtime_: MakeDesc fills it while runtime_ is being built, and an
    // initializer running later would set it back to null. The event list is declared earlier
    // still, so it outlives the store that refers to it.
    RecordingStore* store_ = nullptr;
    engine::Runtime runtime_;
    engine::Log::Sink previousSink_;
};

}  // namespace game::testing
