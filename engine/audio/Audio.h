#pragma once
// Playing sound clips and haptic impacts. (Filled in by the audio work.)

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

class Haptics {
public:
    virtual ~Haptics() = default;
};

}  // namespace engine
