/*
 * Fmt and Data each make a chunk, and Riff joins chunks into a complete file in memory, with sizes
 * and padding filled in. Numbers go in low byte first, as the format asks. Defaults give a valid
 * 16-bit mono file at 8 kHz; overriding a declared size, the block size or the magic gives the
 * broken files a decoder must cope with.
 */
#pragma once
// Builds WAV files byte by byte for the audio tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::wavbytes {

using Bytes = std::vector<std::uint8_t>;

// Bits above the low 16 are dropped, so a negative sample cast to unsigned comes out in two's
// complement: -1000 is written as 18 FC.
inline void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
inline void PutFloat(Bytes& b, float f) {
    std::uint32_t bits;
    // Copies the bit pattern; a plain conversion would turn 0.5 into 0.
    std::memcpy(&bits, &f, 4);
    Put32(b, bits);
}
inline void PutDouble(Bytes& b, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    Put32(b, static_cast<std::uint32_t>(bits));
    Put32(b, static_cast<std::uint32_t>(bits >> 32));
}

struct Chunk {
    std::string id;
    Bytes body;
    std::uint32_t declaredSize = 0;  // 0: the body's size
};

// A RIFF WAVE file of the given chunks, each padded to an even size.
inline Bytes Riff(const std::vector<Chunk>& chunks, const char* magic = "WAVE") {
    // The four zeros hold the place of the file size, which is known only once the chunks are in.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(magic[i]));
    for (const Chunk& c : chunks) {
        for (char ch : c.id) b.push_back(static_cast<std::uint8_t>(ch));
        // The pad byte added below is not part of this size.
        Put32(b, c.declaredSize ? c.declaredSize : static_cast<std::uint32_t>(c.body.size()));
        b.insert(b.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2) b.push_back(0);
    }
    // Counts what follows the first 8 bytes, the "RIFF" mark and the size itself.
    std::uint32_t riffSize = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return b;
}

struct Format {
    unsigned tag = 1;
    unsigned channels = 1;
    std::uint32_t rate = 8000;
    unsigned bits = 16;
    unsigned blockAlign = 0;  // 0: channels × bits / 8
    bool extensible = false;
};

// The body is 16 bytes long, or 40 in the extensible form.
inline Chunk Fmt(const Format& f) {
    Chunk c{"fmt ", {}};
    Put16(c.body, f.extensible ? 0xFFFE : f.tag);
    Put16(c.body, f.channels);
    Put32(c.body, f.rate);
    // Stereo at 8 bits gives 2 × 8 / 8 = 2 bytes a frame.
    unsigned align = f.blockAlign ? f.blockAlign : f.channels * f.bits / 8;
    Put32(c.body, f.rate * align);
    Put16(c.body, align);
    Put16(c.body, f.bits);
    if (f.extensible) {
        // Bytes still to come: 2 + 4 + 2 + 14.
        Put16(c.body, 22);
        Put16(c.body, f.bits);
        Put32(c.body, 0);
        Put16(c.body, f.tag);  // the sub-format identifier starts with the format tag
        for (int i = 0; i < 14; ++i) c.body.push_back(0);
    }
    return c;
}

inline Chunk Data(Bytes body) {
    return {"data", std::move(body)};
}

}  // namespace engine::wavbytes
