/*
 * Plays WAV clips on a fixed set of OpenAL sources. Load and Play both go through Find, which
 * decodes a clip on first use and keeps the result in a map. Play then takes a source and returns
 * its index with a generation number, which Stop compares to tell whether the source still belongs
 * to the caller. A null context_ marks silent running, and the methods that would reach OpenAL
 * test it first.
 */
#include "engine/platform/desktop/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

namespace engine::desktop {

OpenAlAudioDevice::OpenAlAudioDevice(std::string assetDir, const char* deviceName)
    : assetDir_(std::move(assetDir)) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        Log::Info("no sound device: the game runs silent");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Info("the sound device did not start: the game runs silent");
        return;
    }
    // Stored only once both device and context work, so a half-started device never looks
    // available.
    device_ = device;
    context_ = context;
    for (Voice& v : voices_) alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) Log::Warning("sound: not every voice could be made");
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    if (!context_) return;
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // holds. The context is then released before it is destroyed, and the device closes last.
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [path, clip] : clips_)
        if (clip.buffer) alDeleteBuffers(1, &clip.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// A failed clip is stored too, so its file is tried and its warning logged only once. The returned
// reference survives later insertions because map nodes do not move.
const OpenAlAudioDevice::Clip& OpenAlAudioDevice::Find(std::string_view clipPath) {
    auto it = clips_.find(clipPath);
    if (it != clips_.end()) return it->second;
    Clip clip;
    WavData wav;
    std::string error;
    const std::string file = ClipFilePath(assetDir_, clipPath);
    if (!LoadWavFile(file, wav, &error)) {
        Log::Warning("sound clip not loaded: " + file + " (" + error + ")");
    } else {
        clip.info = {true, wav.LengthSeconds()};
        // Without a context the clip still gets its length, but its buffer stays 0.
        if (context_) {
            // OpenAL takes mono or stereo; more channels are mixed down to mono.
            std::vector<std::int16_t> mixed;
            const std::vector<std::int16_t>* samples = &wav.samples;
            int channels = wav.channels;
            if (channels > 2) {
                const std::size_t frames = wav.FrameCount();
                mixed.resize(frames);
                for (std::size_t f = 0; f < frames; ++f) {
                    int sum = 0;
                    for (int c = 0; c < channels; ++c)
                        sum +=
                            wav.samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
                    // The average can't leave the 16-bit range: samples 1000, 2000, 3000 and -2000
                    // sum to 4000 and give 1000.
                    mixed[f] = static_cast<std::int16_t>(sum / channels);
                }
                samples = &mixed;
                channels = 1;
            }
            alGenBuffers(1, &clip.buffer);
            alBufferData(clip.buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples->data(),
                         static_cast<ALsizei>(samples->size() * sizeof(std::int16_t)), wav.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                Log::Warning("sound clip not accepted by the device: " + file);
                alDeleteBuffers(1, &clip.buffer);
                // The clip keeps its loaded mark and length, and Play treats a zero buffer as a
                // silent sound.
                clip.buffer = 0;
            }
        }
    }
    return clips_.emplace(std::string(clipPath), clip).first->second;
}

AudioClipInfo OpenAlAudioDevice::Load(std::string_view clipPath) {
    return Find(clipPath).info;
}

bool OpenAlAudioDevice::Playing(const Voice& v) const {
    // Generation 0 means the voice has never been played, so its source need not be asked.
    if (!context_ || v.generation == 0) return false;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

AudioVoice OpenAlAudioDevice::Play(std::string_view clipPath, float volume, bool loop) {
    const Clip& clip = Find(clipPath);
    if (!clip.info.loaded) return {};
    if (!context_ || !clip.buffer)
        return {0, ++silentGeneration_ == 0 ? ++silentGeneration_ : silentGeneration_};
    // A free voice, or else the one that started longest ago.
    int chosen = -1;
    for (int i = 0; i < kVoices; ++i)
        if (!Playing(voices_[static_cast<std::size_t>(i)])) {
            chosen = i;
            break;
        }
    // All voices are busy, so the lowest play number loses its sound: among 40, 12 and 33, the
    // voice with 12 is taken.
    if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < kVoices; ++i)
            if (voices_[static_cast<std::size_t>(i)].startedAt <
                voices_[static_cast<std::size_t>(chosen)].startedAt)
                chosen = i;
    }
    Voice& v = voices_[static_cast<std::size_t>(chosen)];
    // The source must be stopped first, since OpenAL rejects a new buffer on one that is playing.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(clip.buffer));
    alSourcef(v.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v.source);
    // Makes handles from earlier plays stale: once voice 3 goes from generation 5 to 6, a Stop for
    // generation 5 does nothing. On wrap-around 0 is skipped, as Playing reads it as never used.
    ++v.generation;
    if (v.generation == 0) v.generation = 1;
    v.startedAt = ++plays_;
    return {static_cast<std::uint32_t>(chosen), v.generation};
}

// The generation is left as it is, so stopping the same handle twice does no harm.
void OpenAlAudioDevice::Stop(AudioVoice voice) {
    if (!context_ || !voice.IsValid() || voice.index >= static_cast<std::uint32_t>(kVoices)) return;
    Voice& v = voices_[voice.index];
    if (v.generation != voice.generation) return;  // the voice was given to another sound since
    alSourceStop(v.source);
}

void OpenAlAudioDevice::StopAll() {
    if (!context_) return;
    for (Voice& v : voices_) alSourceStop(v.source);
}

// Gives 0 without a context, since Playing is then false for every voice.
int OpenAlAudioDevice::PlayingCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += Playing(v) ? 1 : 0;
    return n;
}

}  // namespace engine::desktop
