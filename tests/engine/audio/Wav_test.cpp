/*
 * Feeds DecodeWav files built in memory and checks the 16-bit samples, rate and channel count it
 * returns, or the error for files it must refuse. Good and bad files sit in tables, with
 * SCOPED_TRACE naming the case that failed. Between the two lies a file whose data ends early,
 * which still decodes. Only the final test goes through LoadWavFile and a path on disk.
 */
#include "engine/audio/Wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/WavBytes.h"

namespace engine {
namespace {

using namespace wavbytes;

struct GoodCase {
    const char* name;
    Bytes file;
    int rate;
    int channels;
    std::vector<std::int16_t> samples;
};

TEST(Wav, DecodesSupportedLayoutsTo16Bit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bytes pcm16, pcm8, pcm24, pcm32, f32, f64, odd;
    for (int v : {0, 1000, -1000, 32767, -32768}) Put16(pcm16, static_cast<unsigned>(v));
    // Decoded as (byte - 128) × 256: 0xFF gives 127 × 256 = 32512 and 0x81 gives 256.
    pcm8 = {0x80, 0x00, 0xFF, 0x81};  // unsigned: silence, lowest, highest, just above silence
    // Low byte first, so the third sample is 0x001234; dropping its lowest byte leaves 0x12.
    pcm24 = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x34, 0x12, 0x00};  // lowest, highest, small positive
    Put32(pcm32, 0x80000000u);
    // Only the top half survives: 0x1234.
    Put32(pcm32, 0x12345678u);
    // Scaled by 32767 and rounded: 0.5 gives 16383.5, which becomes 16384. -1 gives -32767, so
    // float input never reaches -32768, and 2 is clamped to 1 first.
    for (float f : {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, nan}) PutFloat(f32, f);
    // 0.25 × 32767 = 8191.75, rounded to 8192; -2 is clamped to -1.
    for (double d : {0.25, -2.0}) PutDouble(f64, d);
    // A decoder that forgot the pad byte would look for the next chunk one byte too early and miss
    // the format.
    odd = {0x01, 0x02, 0x03};  // odd-sized chunk, padded

    const std::vector<GoodCase> cases = {
        {"16-bit mono", Riff({Fmt({}), Data(pcm16)}), 8000, 1, {0, 1000, -1000, 32767, -32768}},
        {"8-bit stereo is unsigned",
         Riff({Fmt({.channels = 2, .rate = 22050, .bits = 8}), Data(pcm8)}),
         22050,
         2,
         {0, -32768, 32512, 256}},
        {"24-bit keeps the top 16 bits",
         Riff({Fmt({.bits = 24}), Data(pcm24)}),
         8000,
         1,
         {-32768, 32767, 0x12}},
        {"32-bit integer", Riff({Fmt({.bits = 32}), Data(pcm32)}), 8000, 1, {-32768, 0x1234}},
        {"32-bit float, clamped, NaN as silence",
         Riff({Fmt({.tag = 3, .bits = 32}), Data(f32)}),
         8000,
         1,
         {0, 32767, -32767, 16384, 32767, 0}},
        {"64-bit float", Riff({Fmt({.tag = 3, .bits = 64}), Data(f64)}), 8000, 1, {8192, -32767}},
        {"extensible layout",
         Riff({Fmt({.rate = 44100, .extensible = true}), Data(pcm16)}),
         44100,
         1,
         {0, 1000, -1000, 32767, -32768}},
        {"other chunks, odd-sized, before and between",
         Riff({{"LIST", odd}, Fmt({}), {"fact", {4, 0, 0, 0}}, Data(pcm16)}),
         8000,
         1,
         {0, 1000, -1000, 32767, -32768}},
        {"data before the format", Riff({Data(pcm16), Fmt({})}), 8000, 1, {0, 1000, -1000, 32767, -32768}},
        {"no samples", Riff({Fmt({}), Data({})}), 8000, 1, {}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        WavData wav;
        std::string error;
        ASSERT_TRUE(DecodeWav(c.file.data(), c.file.size(), wav, &error)) << error;
        EXPECT_EQ(wav.sampleRate, c.rate);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.samples, c.samples);
    }
}

TEST(Wav, DataCutShortGivesTheWholeFramesPresent) {
    Bytes samples;
    // 10 samples make 20 bytes, or 5 stereo frames of 4 bytes.
    for (int i = 0; i < 10; ++i) Put16(samples, static_cast<unsigned>(i));
    // Stereo: 5 frames declared as 1000 bytes (as streaming writers leave it), then a stray byte.
    Bytes file = Riff({Fmt({.channels = 2, .rate = 4}), {"data", samples, 1000}});
    // 21 bytes now follow the data header; the last one is no whole frame and must be left out.
    file.push_back(0x7f);
    WavData wav;
    // The error text is optional: null is accepted for it.
    ASSERT_TRUE(DecodeWav(file.data(), file.size(), wav, nullptr));
    EXPECT_EQ(wav.FrameCount(), 5u);
    // 5 frames at 4 frames a second.
    EXPECT_FLOAT_EQ(wav.LengthSeconds(), 1.25f);
}

TEST(Wav, RejectsWhatItCannotPlay) {
    Bytes pcm16 = {0, 0, 1, 0};
    Chunk shortFmt = Fmt({});
    // Two bytes short of the 16 a plain format needs, which cuts off the bits per sample.
    shortFmt.body.resize(14);
    Chunk shortExtensible = Fmt({.extensible = true});
    // The full extensible body has 40 bytes; at 30 it ends inside the sub-format identifier.
    shortExtensible.body.resize(30);
    Bytes cutFmt = Riff({Fmt({})});
    // Unlike the resized chunks above, this one still declares 16 bytes while only 10 are left in
    // the file.
    cutFmt.resize(cutFmt.size() - 6);
    struct Case {
        const char* name;
        Bytes file;
    };
    // The 12-bit case sets its block size by hand, because 1 × 12 / 8 would round down to 1. The
    // last case claims 4 bytes a frame where 16-bit mono has 2.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"RIFF but not WAVE", Riff({Fmt({}), Data(pcm16)}, "AVI ")},
        {"no format chunk", Riff({Data(pcm16)})},
        {"no data chunk", Riff({Fmt({})})},
        {"format chunk too short", Riff({shortFmt, Data(pcm16)})},
        {"format chunk cut by the end of the file", cutFmt},
        {"extensible format chunk too short", Riff({shortExtensible, Data(pcm16)})},
        {"compressed (ADPCM)", Riff({Fmt({.tag = 2, .bits = 4, .blockAlign = 256}), Data(pcm16)})},
        {"no channels", Riff({Fmt({.channels = 0}), Data(pcm16)})},
        {"too many channels", Riff({Fmt({.channels = 9}), Data(pcm16)})},
        {"sample rate zero", Riff({Fmt({.rate = 0}), Data(pcm16)})},
        {"12-bit samples", Riff({Fmt({.bits = 12, .blockAlign = 2}), Data(pcm16)})},
        {"16-bit float", Riff({Fmt({.tag = 3, .bits = 16}), Data(pcm16)})},
        {"frame size disagrees with the format", Riff({Fmt({.blockAlign = 4}), Data(pcm16)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavData wav;
        // A leftover from an earlier decode; a failed one must not let it pass for a result.
        wav.channels = 3;  // must be cleared
        std::string error;
        EXPECT_FALSE(DecodeWav(c.file.data(), c.file.size(), wav, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(wav.channels, 0);
        EXPECT_TRUE(wav.samples.empty());
    }
}

TEST(Wav, LoadWavFileNamesTheFileOnFailure) {
    WavData wav;
    std::string error;
    EXPECT_FALSE(LoadWavFile("/nonexistent/click.wav", wav, &error));
    // The message must contain the path, so that a log line tells which file failed.
    EXPECT_NE(error.find("/nonexistent/click.wav"), std::string::npos);
}

}  // namespace
}  // namespace engine
