#pragma once
// Sound through OpenAL. Clips are decoded once into buffers; voices come from a fixed pool of
// sources, so playing allocates nothing once a clip is loaded. Without a sound device (CI, Xvfb,
// a machine with no audio) the device says so in one log line and every call works silently.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/Audio.h"

namespace engine::desktop {

class OpenAlAudioDevice final : public AudioDevice {
public:
    static constexpr int kVoices = 32;

    // deviceName null: the system's default device.
    explicit OpenAlAudioDevice(std::string assetDir, const char* deviceName = nullptr);
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    bool IsAvailable() const override { return context_ != nullptr; }
    AudioClipInfo Load(std::string_view clipPath) override;
    AudioVoice Play(std::string_view clipPath, float volume = 1.0f, bool loop = false) override;
    void Stop(AudioVoice voice) override;
    void StopAll() override;

    // Voices whose sources are still playing (for tests and diagnostics).
    int PlayingCount() const;

private:
    struct Clip {
        AudioClipInfo info;
        unsigned buffer = 0;
    };
    struct Voice {
        unsigned source = 0;
        std::uint32_t generation = 0;
        std::uint64_t startedAt = 0;  // play order, to take the oldest voice when all are busy
    };
    const Clip& Find(std::string_view clipPath);
    bool Playing(const Voice& v) const;

    std::string assetDir_;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::map<std::string, Clip, std::less<>> clips_;
    std::array<Voice, kVoices> voices_{};
    std::uint64_t plays_ = 0;
    std::uint32_t silentGeneration_ = 0;
};

}  // namespace engine::desktop
