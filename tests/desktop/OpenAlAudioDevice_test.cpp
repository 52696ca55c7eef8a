// The OpenAL device on OpenAL Soft's null back end (ALSOFT_DRIVERS=null, set by ./test): a real
// device that plays into nothing. Clips are written by the test.
#include "engine/platform/desktop/OpenAlAudioDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace engine::desktop {
namespace {

// Writes the low `bytes` bytes of `v`, least significant first, whatever the host's own byte
// order. The rate 22050 (0x5622) in four bytes goes out as 22 56 00 00.
void WriteLe(std::FILE* f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// A 16-bit PCM WAV of `frames` frames.
void WriteWav(const std::string& path, int channels, int rate, int frames) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from the function it stands in, so this helper has to return void.
    ASSERT_NE(f, nullptr);
    // Two bytes per sample: 2205 mono frames make 4410 bytes, 44100 stereo frames 176400.
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    std::fputs("RIFF", f);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data chunk's header, then the samples. For the 4410-byte clip that is 4446.
    WriteLe(f, 36 + data, 4);
    std::fputs("WAVEfmt ", f);
    WriteLe(f, 16, 4);
    // Format tag 1 is uncompressed PCM.
    WriteLe(f, 1, 2);
    WriteLe(f, static_cast<std::uint32_t>(channels), 2);
    WriteLe(f, static_cast<std::uint32_t>(rate), 4);
    WriteLe(f, static_cast<std::uint32_t>(rate * channels * 2), 4);
    WriteLe(f, static_cast<std::uint32_t>(channels * 2), 2);
    WriteLe(f, 16, 2);
    std::fputs("data", f);
    WriteLe(f, data, 4);
    // A ramp that wraps within 0 to 16383, so the clip is not silence: sample 168 is 16296 and
    // sample 169 wraps to 9.
    for (int i = 0; i < frames * channels; ++i) WriteLe(f, static_cast<std::uint32_t>((i * 97) & 0x3FFF), 2);
    std::fclose(f);
}

class OpenAlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quorbital-audio-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string audio = dir_ + "/audio";
        ASSERT_EQ(std::system(("mkdir -p " + audio).c_str()), 0);
        WriteWav(audio + "/Click.wav", 1, 22050, 2205);     // 0.1 s mono
        WriteWav(audio + "/Loop.wav", 2, 44100, 44100);     // 1 s stereo
        WriteWav(audio + "/Surround.wav", 6, 48000, 4800);  // 0.1 s, six channels
    }
    // Each test's device is local to its body, so it is already destroyed when its clips are
    // deleted.
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string dir_;
};

TEST_F(OpenAlAudioDeviceTest, LoadsClipsOnceWithTheirLengths) {
    OpenAlAudioDevice device(dir_);
    struct Case {
        const char* clip;
        bool loaded;
        float seconds;
    };
    // A clip is found with or without the ".wav" ending, and a missing one reports a length of 0.
    // Lengths are frames over rate: 4800 / 48000 is 0.1 s however many channels there are.
    const Case cases[] = {
        {"audio/Click", true, 0.1f},
        {"audio/Loop.wav", true, 1.0f},
        {"audio/Surround", true, 0.1f},  // mixed down, still loads
        {"audio/Missing", false, 0.0f},
    };
    for (const Case& c : cases) {
        AudioClipInfo info = device.Load(c.clip);
        EXPECT_EQ(info.loaded, c.loaded) << c.clip;
        EXPECT_NEAR(info.lengthSeconds, c.seconds, 1e-3) << c.clip;
    }
}

TEST_F(OpenAlAudioDeviceTest, VoicesPlayStopAndGoStale) {
    OpenAlAudioDevice device(dir_);
    if (!device.IsAvailable()) GTEST_SKIP() << "no OpenAL device here (run with ALSOFT_DRIVERS=null)";
    EXPECT_FALSE(device.Play("audio/Missing").IsValid());

    // Looping keeps this voice counted until something stops it, while the click ends by itself
    // after 0.1 s.
    AudioVoice loop = device.Play("audio/Loop", 0.5f, true);
    AudioVoice click = device.Play("audio/Click");
    ASSERT_TRUE(loop.IsValid());
    ASSERT_TRUE(click.IsValid());
    EXPECT_NE(loop, click);
    EXPECT_EQ(device.PlayingCount(), 2);

    device.Stop(loop);
    EXPECT_EQ(device.PlayingCount(), 1);
    // The stopped voice's source is reused; the old handle must not stop the new sound.
    AudioVoice again = device.Play("audio/Loop", 1.0f, true);
    device.Stop(loop);
    EXPECT_EQ(device.PlayingCount(), 2) << "a stale voice stopped another sound";
    device.StopAll();
    EXPECT_EQ(device.PlayingCount(), 0);
    (void)again;
}

TEST_F(OpenAlAudioDeviceTest, AllVoicesBusyTakesTheOldest) {
    OpenAlAudioDevice device(dir_);
    if (!device.IsAvailable()) GTEST_SKIP() << "no OpenAL device here (run with ALSOFT_DRIVERS=null)";
    std::vector<AudioVoice> voices;
    // The voices all loop, so none comes free by itself and the next Play has to take one over.
    for (int i = 0; i < OpenAlAudioDevice::kVoices; ++i) voices.push_back(device.Play("audio/Loop", 1, true));
    AudioVoice extra = device.Play("audio/Loop", 1, true);
    ASSERT_TRUE(extra.IsValid());
    // The extra sound sits in the slot of the first voice started, and the count stays at the
    // limit.
    EXPECT_EQ(extra.index, voices.front().index);
    EXPECT_EQ(device.PlayingCount(), OpenAlAudioDevice::kVoices);
    device.Stop(voices.front());  // stale now: the extra sound keeps playing
    EXPECT_EQ(device.PlayingCount(), OpenAlAudioDevice::kVoices);
}

TEST_F(OpenAlAudioDeviceTest, WithoutADeviceEverythingWorksSilently) {
    // A device name that cannot be opened leaves loading and handles working as usual: a clip that
    // exists gives a valid voice, a missing one an invalid voice.
    OpenAlAudioDevice device(dir_, "no such sound device");
    EXPECT_FALSE(device.IsAvailable());
    EXPECT_TRUE(device.Load("audio/Click").loaded);
    AudioVoice v = device.Play("audio/Click");
    EXPECT_TRUE(v.IsValid());
    device.Stop(v);
    device.StopAll();
    EXPECT_FALSE(device.Play("audio/Missing").IsValid());
}

}  // namespace
}  // namespace engine::desktop
