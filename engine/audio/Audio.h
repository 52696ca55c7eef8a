#pragma once
// Playing sound clips and haptic impacts. One interface each, with a back end chosen when the Runtime
// is built: the desktop device, or the recorders below for headless runs and tests.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One playing instance of a clip. Stale once stopped; stopping a stale voice does nothing.
struct AudioVoice {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no voice

    bool IsValid() const { return generation != 0; }
    bool operator==(const AudioVoice&) const = default;
};

struct AudioClipInfo {
    bool loaded = false;
    float lengthSeconds = 0.0f;
};

// The file behind a clip's resource path: "audio/UIBtnClick" is <assetDir>/audio/UIBtnClick.wav; a path
// that already names a file extension is kept as it is.
std::string ClipFilePath(std::string_view assetDir, std::string_view clipPath);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // False when nothing can be heard (no sound device, as on CI or under Xvfb). That is normal, not an
    // error: every call below still works, silently.
    virtual bool IsAvailable() const = 0;
    // Loads a clip by resource path, once; later calls answer from the first load (a clip that failed to
    // load is not looked for again).
    virtual AudioClipInfo Load(std::string_view clipPath) = 0;
    // Plays a clip from its start at a volume from 0 to 1, loading it first when needed. Any number of
    // voices may play at once. An invalid voice when the clip cannot be loaded.
    virtual AudioVoice Play(std::string_view clipPath, float volume = 1.0f, bool loop = false) = 0;
    virtual void Stop(AudioVoice voice) = 0;
    virtual void StopAll() = 0;
};

enum class HapticImpact { Light, Medium };

class Haptics {
public:
    virtual ~Haptics() = default;
    // Readies the haptics interface; called once at start. Impacts before it may do nothing.
    virtual void Prepare() = 0;
    virtual void LightImpact() = 0;
    virtual void MediumImpact() = 0;
};

// The headless audio device: remembers the calls made, the latest kKeptCalls at least (a headless
// run may play for days, so older calls are dropped in batches). Clip lengths come from the WAV
// files under the asset folder when one is given, or from clips a test adds.
class RecordingAudioDevice final : public AudioDevice {
public:
    struct Call {
        enum class Kind { Load, Play, Stop, StopAll };
        Kind kind;
        std::string_view clip;  // Load and Play; the device keeps the text
        float volume = 0.0f;    // Play
        bool loop = false;      // Play
        AudioVoice voice;       // Play (the voice given out) and Stop
    };

    static constexpr std::size_t kKeptCalls = 4096;

    explicit RecordingAudioDevice(std::string assetDir = {}) : assetDir_(std::move(assetDir)) {}

    bool IsAvailable() const override { return available_; }
    AudioClipInfo Load(std::string_view clipPath) override;
    AudioVoice Play(std::string_view clipPath, float volume = 1.0f, bool loop = false) override;
    void Stop(AudioVoice voice) override;
    void StopAll() override;

    void SetAvailable(bool available) { available_ = available; }
    // Makes a clip loadable without a file.
    void AddClip(std::string clipPath, float lengthSeconds);
    // The calls kept, oldest first: every call while there were up to kKeptCalls, later between
    // kKeptCalls and twice that many, the latest.
    const std::vector<Call>& Calls() const { return calls_; }
    // The clips of the Play calls kept, in order.
    std::vector<std::string> PlayedClips() const;
    // Voices played and not stopped (no time passes here, so a clip never ends by itself).
    int PlayingCount() const { return static_cast<int>(playing_.size()); }
    void ClearCalls() { calls_.clear(); }

private:
    // The clip's entry, made on first use.
    std::map<std::string, AudioClipInfo, std::less<>>::iterator Find(std::string_view clipPath);
    void Record(Call call);

    std::string assetDir_;
    bool available_ = true;
    std::map<std::string, AudioClipInfo, std::less<>> clips_;
    std::vector<Call> calls_;
    std::vector<AudioVoice> playing_;
    std::uint32_t nextVoice_ = 0;
};

// The headless haptics: counts what was asked for, and keeps the latest impacts in order (at least
// kKeptImpacts; older ones are dropped in batches, so a run of days stays small).
class RecordingHaptics final : public Haptics {
public:
    static constexpr std::size_t kKeptImpacts = 4096;

    void Prepare() override { ++prepareCount_; }
    void LightImpact() override { Record(HapticImpact::Light); }
    void MediumImpact() override { Record(HapticImpact::Medium); }

    int PrepareCount() const { return prepareCount_; }
    const std::vector<HapticImpact>& Impacts() const { return impacts_; }
    // Impacts of that kind since the start or the last Clear, the dropped ones included.
    int Count(HapticImpact kind) const { return kind == HapticImpact::Light ? light_ : medium_; }
    void Clear() {
        impacts_.clear();
        light_ = medium_ = 0;
    }

private:
    void Record(HapticImpact kind);

    int prepareCount_ = 0;
    int light_ = 0, medium_ = 0;
    std::vector<HapticImpact> impacts_;
};

}  // namespace engine
