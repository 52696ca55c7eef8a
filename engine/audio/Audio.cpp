/*
 * Maps clip paths to files and implements the headless audio and haptics recorders. Load and Play
 * both go through Find, which settles once whether a clip exists, and then log the call through
 * Record. Nothing is sounded: a voice is just a number kept in a list until it is stopped.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/audio/Wav.h"

namespace engine {

std::string ClipFilePath(std::string_view assetDir, std::string_view clipPath) {
    std::string path(assetDir);
    if (!path.empty() && path.back() != '/') path += '/';
    while (!clipPath.empty() && clipPath.front() == '/') clipPath.remove_prefix(1);
    path += clipPath;
    // The dot is looked for in the last path part only, so "v1.2/click" still becomes
    // "v1.2/click.wav".
    size_t slash = clipPath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? clipPath : clipPath.substr(slash + 1);
    if (name.find('.') == std::string_view::npos) path += ".wav";
    return path;
}

AudioClipInfo RecordingAudioDevice::Load(std::string_view clipPath) {
    auto clip = Find(clipPath);
    // The log gets the map's own key, not the caller's text, which may be gone later. Map keys
    // stay in place as other clips are added.
    Record({Call::Kind::Load, clip->first});
    return clip->second;
}

std::map<std::string, AudioClipInfo, std::less<>>::iterator RecordingAudioDevice::Find(
    std::string_view clipPath) {
    auto it = clips_.find(clipPath);
    if (it != clips_.end()) return it;
    AudioClipInfo info;
    WavData wav;
    if (!assetDir_.empty() && LoadWavFile(ClipFilePath(assetDir_, clipPath), wav, nullptr)) {
        info = {true, wav.LengthSeconds()};
    }
    // A failed load is stored too, so the file is not tried again.
    return clips_.emplace(std::string(clipPath), info).first;
}

AudioVoice RecordingAudioDevice::Play(std::string_view clipPath, float volume, bool loop) {
    AudioVoice voice;
    auto clip = Find(clipPath);
    if (clip->second.loaded) {
        voice = {nextVoice_++, 1};
        playing_.push_back(voice);
    }
    // A clip that could not be loaded is logged as well, with an invalid voice.
    Record({Call::Kind::Play, clip->first, volume, loop, voice});
    return voice;
}

void RecordingAudioDevice::Stop(AudioVoice voice) {
    Record({Call::Kind::Stop, {}, 0.0f, false, voice});
    playing_.erase(std::remove(playing_.begin(), playing_.end(), voice), playing_.end());
}

void RecordingAudioDevice::StopAll() {
    Record({Call::Kind::StopAll});
    playing_.clear();
}

void RecordingAudioDevice::Record(Call call) {
    // Room for the most ever kept, at once: a long run then never grows the record.
    if (calls_.capacity() < 2 * kKeptCalls) calls_.reserve(2 * kKeptCalls);
    // At 8192 calls the oldest 4096 go at once, leaving 4097 after the push; dropping one per call
    // would shift the whole list every time.
    if (calls_.size() >= 2 * kKeptCalls)
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kKeptCalls));
    calls_.push_back(std::move(call));
}

void RecordingAudioDevice::AddClip(std::string clipPath, float lengthSeconds) {
    // Replaces any existing entry, so a clip that failed to load earlier becomes playable.
    clips_[std::move(clipPath)] = {true, lengthSeconds};
}

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
    std::vector<std::string> clips;
    for (const Call& c : calls_)
        if (c.kind == Call::Kind::Play) clips.emplace_back(c.clip);
    return clips;
}

void RecordingHaptics::Record(HapticImpact kind) {
    // Counted apart from the list, so the totals stay right when old impacts are dropped.
    ++(kind == HapticImpact::Light ? light_ : medium_);
    if (impacts_.capacity() < 2 * kKeptImpacts) impacts_.reserve(2 * kKeptImpacts);
    if (impacts_.size() >= 2 * kKeptImpacts)
        impacts_.erase(impacts_.begin(), impacts_.begin() + static_cast<std::ptrdiff_t>(kKeptImpacts));
    impacts_.push_back(kind);
}

}  // namespace engine
