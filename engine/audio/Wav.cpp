/*
 * Decodes WAV data into interleaved 16-bit samples, whatever supported sample format it came in.
 * LoadWavFile reads the whole file into memory and passes it to DecodeWav, which first walks the
 * chunks to find the format and the data, then checks the format, and only then converts sample by
 * sample. On failure the output is left empty, and the reason is written if the caller gave a
 * string for it.
 */
#include "engine/audio/Wav.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr std::uint32_t kMaxSampleRate = 768000;

// WAV numbers are little-endian; building them byte by byte works at any alignment and on any
// machine.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int16_t FromFloat(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    // Scaling by 32767 keeps 1.0 within 16 bits, and the clamp above keeps louder input from
    // overflowing. For example 0.5 becomes 16384.
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

// Reads one sample of `bytes` bytes at p as 16 bits.
std::int16_t Sample(const std::uint8_t* p, int bytes, bool isFloat) {
    if (isFloat) {
        if (bytes == 4) {
            float f;
            std::uint32_t bits = U32(p);
            std::memcpy(&f, &bits, sizeof f);
            return FromFloat(f);
        }
        std::uint64_t bits = static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4))
                                                                      << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return FromFloat(d);
    }
    switch (bytes) {
        case 1:
            // Moves the midpoint 128 to 0: byte 0 gives -32768 and byte 255 gives 32512.
            return static_cast<std::int16_t>((p[0] - 128) * 256);  // 8-bit WAV is unsigned
        case 2:
            return static_cast<std::int16_t>(U16(p));
        case 3:
            return static_cast<std::int16_t>(U16(p + 1));  // the top 16 of 24 bits
        default:
            // Only 32-bit integers get here, as DecodeWav has checked the size; the low two bytes
            // are dropped.
            return static_cast<std::int16_t>(U16(p + 2));
    }
}

// Returns false so that a caller can clear the output, set the reason and leave in one statement.
bool Fail(std::string* error, const char* why, WavData& out) {
    out = WavData{};
    if (error) *error = why;
    return false;
}

}  // namespace

bool DecodeWav(const std::uint8_t* data, size_t size, WavData& out, std::string* error) {
    out = WavData{};
    // The size test comes first, so the comparisons never read past the end of short or empty
    // input.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV file", out);

    const std::uint8_t* fmt = nullptr;
    size_t fmtSize = 0;
    const std::uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    // The RIFF size field is often wrong in files written by streaming tools, so chunks are read up to
    // the end of the data actually present.
    size_t at = 12;
    while (at + 8 <= size) {
        const std::uint8_t* id = data + at;
        size_t chunkSize = U32(data + at + 4);
        size_t bodyAt = at + 8;
        size_t available = size - bodyAt;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize > available) return Fail(error, "format chunk cut short", out);
            fmt = data + bodyAt;
            fmtSize = chunkSize;
        } else if (std::memcmp(id, "data", 4) == 0 && !samples) {
            samples = data + bodyAt;
            // A data chunk that claims more than is present is cut to what is there, while a
            // format chunk cut short is an error.
            sampleBytes = chunkSize < available ? chunkSize : available;
        }
        // Stopping here also keeps the next position from overflowing on a huge chunk size. A
        // 5-byte chunk that does not reach the end advances by 6.
        if (chunkSize >= available) break;
        at = bodyAt + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
    }
    if (!fmt) return Fail(error, "no format chunk", out);
    if (!samples) return Fail(error, "no data chunk", out);
    // The fields read below take up the first 16 bytes.
    if (fmtSize < 16) return Fail(error, "format chunk too short", out);

    std::uint16_t format = U16(fmt);
    int channels = U16(fmt + 2);
    std::uint32_t sampleRate = U32(fmt + 4);
    int blockAlign = U16(fmt + 12);
    int bits = U16(fmt + 14);
    if (format == kFormatExtensible) {
        if (fmtSize < 40) return Fail(error, "extensible format chunk too short", out);
        format = U16(fmt + 24);  // the first two bytes of the sub-format identifier
    }
    bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat) return Fail(error, "compressed WAV data is not supported", out);
    if (channels < 1 || channels > kMaxChannels) return Fail(error, "unsupported channel count", out);
    if (sampleRate < 1 || sampleRate > kMaxSampleRate) return Fail(error, "unsupported sample rate", out);
    bool bitsOk =
        isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return Fail(error, "unsupported sample size", out);
    int bytesPerSample = bits / 8;
    // Requires tightly packed samples, which the conversion loop relies on when it steps by one
    // sample size. It also rules out a zero divisor below. 16-bit stereo must give 4.
    if (blockAlign != bytesPerSample * channels)
        return Fail(error, "frame size does not match the format", out);

    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames, so 4 samples.
    size_t frames = sampleBytes / static_cast<size_t>(blockAlign);
    out.sampleRate = static_cast<int>(sampleRate);
    out.channels = channels;
    out.samples.resize(frames * static_cast<size_t>(channels));
    const std::uint8_t* p = samples;
    for (std::int16_t& s : out.samples) {
        s = Sample(p, bytesPerSample, isFloat);
        p += bytesPerSample;
    }
    return true;
}

bool LoadWavFile(const std::string& path, WavData& out, std::string* error) {
    out = WavData{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    // An empty file arrives here with size 0 and is rejected as not being a WAV file.
    if (!DecodeWav(bytes.data(), bytes.size(), out, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace engine
