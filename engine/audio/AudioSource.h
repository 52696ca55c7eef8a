#pragma once
// Plays one clip on the runtime's audio device from a scene object. The voice stops when the
// component (or its object) is destroyed, so destroying a sound's object silences it.

#include <string>

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource> {
public:
    std::string clip;  // resource path, as AudioDevice takes it
    float volume = 1.0f;
    bool loop = false;

    AudioSource() = default;
    // A copy plays nothing until told to.
    AudioSource(const AudioSource& other)
        : ComponentOf<AudioSource>(other), clip(other.clip), volume(other.volume), loop(other.loop) {}

    // Starts the clip from its beginning, stopping what this source played before.
    void Play();
    void Stop();
    AudioVoice Voice() const { return voice_; }

    void OnDestroy() override { Stop(); }

private:
    AudioVoice voice_;
};

}  // namespace engine
