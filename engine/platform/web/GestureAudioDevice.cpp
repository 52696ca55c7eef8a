/*
 * Passes audio calls on to an OpenAL device once Start() has created it; until then loads are
 * answered by lengths_, plays return an empty voice and stops do nothing.
 */
#include "engine/platform/web/GestureAudioDevice.h"

#include "engine/platform/desktop/OpenAlAudioDevice.h"

namespace engine::web {

// lengths_ reads the member because the parameter has already been moved from; this needs
// assetDir_ declared before lengths_ in the class.
GestureAudioDevice::GestureAudioDevice(std::string assetDir)
    : assetDir_(std::move(assetDir)), lengths_(assetDir_) {}

GestureAudioDevice::~GestureAudioDevice() = default;

void GestureAudioDevice::Start() {
    if (device_) return;
    device_ = std::make_unique<desktop::OpenAlAudioDevice>(assetDir_);
}

bool GestureAudioDevice::IsAvailable() const {
    return device_ && device_->IsAvailable();
}

AudioClipInfo GestureAudioDevice::Load(std::string_view clipPath) {
    if (device_) return device_->Load(clipPath);
    AudioClipInfo info = lengths_.Load(clipPath);
    lengths_.ClearCalls();
    return info;
}

AudioVoice GestureAudioDevice::Play(std::string_view clipPath, float volume, bool loop) {
    // Sound asked for before the first gesture is not heard (the browser would not play it).
    return device_ ? device_->Play(clipPath, volume, loop) : AudioVoice{};
}

void GestureAudioDevice::Stop(AudioVoice voice) {
    if (device_) device_->Stop(voice);
}

void GestureAudioDevice::StopAll() {
    if (device_) device_->StopAll();
}

}  // namespace engine::web
