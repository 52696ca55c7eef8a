/*
 * Keeps at most one voice per source: Play stops the previous one, and Stop forgets it so
 * repeating is harmless.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Runtime.h"

namespace engine {

void AudioSource::Play() {
    AudioDevice& device = GetRuntime().Audio();
    if (voice_.IsValid()) device.Stop(voice_);
    voice_ = device.Play(clip, volume, loop);
}

void AudioSource::Stop() {
    if (!voice_.IsValid()) return;
    GetRuntime().Audio().Stop(voice_);
    voice_ = {};
}

}  // namespace engine
