#pragma once
// Reading WAV files into 16-bit PCM, the form sound devices take. Reads integer PCM of 8, 16, 24 and 32
// bits and floats of 32 and 64 bits, plain or in the extensible layout, mono to 8 channels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved by channel

    size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float LengthSeconds() const {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / sampleRate) : 0.0f;
    }
};

// Decodes a whole file held in memory. A data chunk cut short by the end of the file gives the whole
// frames it holds. On failure returns false, leaves `out` empty and, when `error` is given, says why.
bool DecodeWav(const std::uint8_t* data, size_t size, WavData& out, std::string* error);
bool LoadWavFile(const std::string& path, WavData& out, std::string* error);

}  // namespace engine
