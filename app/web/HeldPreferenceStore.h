#pragma once
// The page's store while this tab holds the saved game: every call goes through to the store
// underneath until LetGo(), from when on writes are dropped, so a tab that has handed the game to
// another tab can never write over the progress made there. Reads still answer from the store.

#include <memory>

#include "engine/store/PreferenceStore.h"

namespace quorbital::web {

class HeldPreferenceStore final : public engine::PreferenceStore {
public:
    explicit HeldPreferenceStore(std::unique_ptr<engine::PreferenceStore> store) : store_(std::move(store)) {}

    // Stops every later write from reaching the store underneath.
    void LetGo() { held_ = false; }
    bool Held() const { return held_; }

    int GetInt(std::string_view key, int defaultValue = 0) override {
        return store_->GetInt(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override {
        return store_->GetFloat(key, defaultValue);
    }
    double GetDouble(std::string_view key, double defaultValue = 0.0) override {
        return store_->GetDouble(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override {
        return store_->GetString(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override {
        if (held_) store_->SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        if (held_) store_->SetFloat(key, value);
    }
    void SetDouble(std::string_view key, double value) override {
        if (held_) store_->SetDouble(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        if (held_) store_->SetString(key, value);
    }
    bool HasKey(std::string_view key) override { return store_->HasKey(key); }
    void DeleteKey(std::string_view key) override {
        if (held_) store_->DeleteKey(key);
    }
    engine::PrefType TypeOf(std::string_view key) override { return store_->TypeOf(key); }
    std::vector<std::string> Keys() override { return store_->Keys(); }
    void Flush() override { store_->Flush(); }
    // Groups go through either way: a group is never open between frames, when the tab lets go, and
    // ending one only sends what was written while the game was held.
    void BeginWriteGroup() override { store_->BeginWriteGroup(); }
    void EndWriteGroup() override { store_->EndWriteGroup(); }

private:
    std::unique_ptr<engine::PreferenceStore> store_;
    bool held_ = true;
};

}  // namespace quorbital::web
