#pragma once
// Sound in a browser: a page may start sound only from a user's gesture, so the OpenAL device (an
// AudioContext underneath) is opened by Start(), called from the first press or touch. Until then
// every call works silently: clips report their lengths from the files, plays give no voice.

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine::web {

class GestureAudioDevice final : public AudioDevice {
public:
    explicit GestureAudioDevice(std::string assetDir);
    ~GestureAudioDevice() override;

    // Opens the sound device; only the first call does anything.
    void Start();
    bool Started() const { return device_ != nullptr; }

    bool IsAvailable() const override;
    AudioClipInfo Load(std::string_view clipPath) override;
    AudioVoice Play(std::string_view clipPath, float volume = 1.0f, bool loop = false) override;
    void Stop(AudioVoice voice) override;
    void StopAll() override;

private:
    std::string assetDir_;
    std::unique_ptr<AudioDevice> device_;
    RecordingAudioDevice lengths_;  // clip lengths before the device is open
};

}  // namespace engine::web
