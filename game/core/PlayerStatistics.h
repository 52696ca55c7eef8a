#pragma once
// The player's statistics: time played, blocks merged, videos watched to their reward and offline
// earnings collected, each kept in the preference store under its own key. Total earned and the
// highest block are the record's own "totalcoin" and "mergemaxvalue" (UserInfo).
//
// Counts are written the moment they change. Time played grows every frame, so it is kept in
// memory and written once a whole FlushSeconds has gathered, and by Flush() (the application
// pausing or ending): a process killed loses at most that much play time and nothing else.

#include <cstdint>

namespace engine {
class PreferenceStore;
}

namespace game {

class PlayerStatistics {
public:
    static constexpr double FlushSeconds = 10.0;

    // The instance of the current runtime.
    static PlayerStatistics& Instance();
    PlayerStatistics();
    explicit PlayerStatistics(engine::PreferenceStore& store);
    PlayerStatistics(const PlayerStatistics&) = delete;
    PlayerStatistics& operator=(const PlayerStatistics&) = delete;

    // Seconds of play, also the part not written yet.
    double TimePlayed();
    int BlocksMerged();
    int VideosWatched();
    double OfflineEarned();

    // A frame of play; frames of non-positive or non-finite length count nothing.
    void AddPlayTime(double seconds);
    void BlockMerged();
    void VideoWatched();
    void OfflineCollected(double coins);
    // Writes the play time not written yet.
    void Flush();

private:
    void Load();

    engine::PreferenceStore& store_;
    bool loaded_ = false;
    double timePlayed_ = 0;
    double unwritten_ = 0;
    int blocksMerged_ = 0;
    int videosWatched_ = 0;
    double offlineEarned_ = 0;
};

}  // namespace game
