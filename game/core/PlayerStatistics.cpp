/*
 * Gathers four running figures in memory over the preference store. The first getter or adder call
 * loads them together, so callers need no set-up and a later call does not go back to the stored
 * figures. Merges, videos and offline coins go to the store as they change, while play time waits
 * in unwritten_ until enough has gathered or Flush is called.
 */
#include "game/core/PlayerStatistics.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/KeysHelper.h"

namespace game {

namespace {

// A stored figure the game cannot use (negative, not finite, the wrong kind) starts again at 0.
double ReadAmount(engine::PreferenceStore& store, std::string_view key) {
    // SaveRecord::Apply stores a whole JSON number such as 120 as an integer, so an amount must be
    // readable from either stored type.
    if (store.TypeOf(key) == engine::PrefType::Int) return std::max(0, store.GetInt(key, 0));
    if (store.TypeOf(key) != engine::PrefType::Float) return 0;
    const double v = store.GetDouble(key, 0);
    return std::isfinite(v) && v > 0 ? v : 0;
}

int ReadCount(engine::PreferenceStore& store, std::string_view key) {
    if (store.TypeOf(key) != engine::PrefType::Int) return 0;
    return std::max(0, store.GetInt(key, 0));
}

}  // namespace

PlayerStatistics& PlayerStatistics::Instance() {
    return engine::Runtime::Current().Get<PlayerStatistics>();
}

PlayerStatistics::PlayerStatistics() : store_(engine::Runtime::Current().Store()) {}
PlayerStatistics::PlayerStatistics(engine::PreferenceStore& store) : store_(store) {}

void PlayerStatistics::Load() {
    // Loading again would put back the stored play time and lose the seconds still waiting in
    // unwritten_.
    if (loaded_) return;
    loaded_ = true;
    timePlayed_ = ReadAmount(store_, KeysHelper::KEY_StatTimePlayed);
    blocksMerged_ = ReadCount(store_, KeysHelper::KEY_StatBlocksMerged);
    videosWatched_ = ReadCount(store_, KeysHelper::KEY_StatVideosWatched);
    offlineEarned_ = ReadAmount(store_, KeysHelper::KEY_StatOfflineEarned);
}

double PlayerStatistics::TimePlayed() {
    Load();
    return timePlayed_;
}
int PlayerStatistics::BlocksMerged() {
    Load();
    return blocksMerged_;
}
int PlayerStatistics::VideosWatched() {
    Load();
    return videosWatched_;
}
double PlayerStatistics::OfflineEarned() {
    Load();
    return offlineEarned_;
}

void PlayerStatistics::AddPlayTime(double seconds) {
    // The negated test also turns away NaN, which would spoil the sum for good.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    Load();
    timePlayed_ += seconds;
    unwritten_ += seconds;
    // Frames that bring unwritten_ from 9.99 to 10.01 trigger a write of the whole total, and the
    // gathering starts again at 0.
    if (unwritten_ >= FlushSeconds) Flush();
}

void PlayerStatistics::Flush() {
    if (!loaded_ || unwritten_ <= 0) return;
    unwritten_ = 0;
    store_.SetDouble(KeysHelper::KEY_StatTimePlayed, timePlayed_);
}

void PlayerStatistics::BlockMerged() {
    Load();
    // At INT_MAX the count stays put, since adding one would overflow.
    if (blocksMerged_ < INT_MAX) ++blocksMerged_;
    store_.SetInt(KeysHelper::KEY_StatBlocksMerged, blocksMerged_);
}

void PlayerStatistics::VideoWatched() {
    Load();
    if (videosWatched_ < INT_MAX) ++videosWatched_;
    store_.SetInt(KeysHelper::KEY_StatVideosWatched, videosWatched_);
}

void PlayerStatistics::OfflineCollected(double coins) {
    if (!(coins > 0) || !std::isfinite(coins)) return;
    Load();
    offlineEarned_ += coins;
    store_.SetDouble(KeysHelper::KEY_StatOfflineEarned, offlineEarned_);
}

}  // namespace game
