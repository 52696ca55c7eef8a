/*
 * Checks how clip names become file paths and how the recording audio and haptics devices log what
 * they are asked to do. The RecordingAudioTest fixture writes a real half-second WAV into a
 * temporary folder, which gives the device a true length to read. The tests then call the devices
 * and compare the voices they return with the calls, counts and clip names they kept.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/WavBytes.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace wavbytes;

// The folder and the clip are joined by a single slash, whichever side brings one, and ".wav" is
// added only when the last part of the path has no extension. An empty folder adds no leading
// slash.
TEST(ClipFilePath, ResourcePathsToFiles) {
    struct Case {
        const char* dir;
        const char* clip;
        const char* expected;
    };
    const Case cases[] = {
        {"/a", "audio/UIBtnClick", "/a/audio/UIBtnClick.wav"},
        {"/a/", "audio/BlockClick", "/a/audio/BlockClick.wav"},
        {"/a", "/audio/x", "/a/audio/x.wav"},
        {"/a", "audio/x.wav", "/a/audio/x.wav"},
        {"/a", "audio/x.ogg", "/a/audio/x.ogg"},
        {"/a", "audio.v2/x", "/a/audio.v2/x.wav"},  // a dot in a folder name is no extension
        {"", "audio/x", "audio/x.wav"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipFilePath(c.dir, c.clip), c.expected) << c.clip;
}

class RecordingAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place with the name it picked.
        char pattern[] = "/tmp/quorbital-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "audio");
        // 4000 samples of 2 bytes; 4000 / 8000 Hz = 0.5 s, the length the load test expects.
        Bytes samples(4000 * 2, 0);  // half a second of 16-bit mono at 8 kHz
        Bytes wav = Riff({Fmt({}), Data(samples)});
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a test reads it.
        std::ofstream(dir / "audio" / "click.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(RecordingAudioTest, ClipLengthsComeFromTheAssetFilesAndAreLoadedOnce) {
    RecordingAudioDevice audio(dir.string());
    AudioClipInfo click = audio.Load("audio/click");
    EXPECT_TRUE(click.loaded);
    EXPECT_FLOAT_EQ(click.lengthSeconds, 0.5f);
    EXPECT_FALSE(audio.Load("audio/missing").loaded);

    // Later loads answer from the first: the file is not read again, a missing one not looked for again.
    fs::rename(dir / "audio" / "click.wav", dir / "audio" / "missing.wav");
    // The file is gone from this name by now, so only a remembered result can succeed.
    EXPECT_TRUE(audio.Load("audio/click").loaded);
    // A file with this name now exists, yet the earlier failure is what counts.
    EXPECT_FALSE(audio.Load("audio/missing").loaded);

    // Gives a clip a length without any file behind it.
    audio.AddClip("audio/scripted", 2.0f);
    EXPECT_FLOAT_EQ(audio.Load("audio/scripted").lengthSeconds, 2.0f);
}

TEST_F(RecordingAudioTest, RecordsPlaysAndStops) {
    RecordingAudioDevice audio(dir.string());
    AudioVoice a = audio.Play("audio/click");
    AudioVoice b = audio.Play("audio/click", 0.25f, true);
    // The failed play returns an invalid voice and doesn't count as playing, but its name is still
    // recorded, so a test can see that the sound was asked for.
    AudioVoice none = audio.Play("audio/missing");
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
    EXPECT_NE(a, b) << "overlapping plays are separate voices";
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(audio.PlayingCount(), 2);
    EXPECT_EQ(audio.PlayedClips(), (std::vector<std::string>{"audio/click", "audio/click", "audio/missing"}));
    const auto& second = audio.Calls()[1];
    EXPECT_EQ(second.kind, RecordingAudioDevice::Call::Kind::Play);
    EXPECT_EQ(second.volume, 0.25f);
    EXPECT_TRUE(second.loop);
    EXPECT_EQ(second.voice, b);

    audio.Stop(a);
    // Neither this nor the invalid voice below may lower the count again: it goes from 2 to 1, not
    // to 0 or below.
    audio.Stop(a);     // already stopped
    audio.Stop(none);  // never played
    EXPECT_EQ(audio.PlayingCount(), 1);
    audio.StopAll();
    EXPECT_EQ(audio.PlayingCount(), 0);
    EXPECT_EQ(audio.Calls().back().kind, RecordingAudioDevice::Call::Kind::StopAll);
}

TEST_F(RecordingAudioTest, AHeadlessRunOfManyCallsKeepsOnlyTheLatestOnes) {
    RecordingAudioDevice audio(dir.string());
    // None of these voices was ever started, but the calls are recorded all the same, which is
    // enough to overflow the list.
    for (int i = 0; i < 100000; ++i) audio.Stop({static_cast<std::uint32_t>(i), 1});
    AudioVoice last = audio.Play("audio/click");
    const auto& calls = audio.Calls();
    // A range instead of one size: at least the latest 4096 calls stay, and the list never ends
    // above 8192, so old entries may be dropped in batches.
    ASSERT_GE(calls.size(), 4096u);
    ASSERT_LE(calls.size(), 8192u);
    EXPECT_EQ(calls.back().kind, RecordingAudioDevice::Call::Kind::Play);
    EXPECT_EQ(calls.back().voice, last);
    // The ones before it are the latest stops, in order.
    const auto& before = calls[calls.size() - 2];
    EXPECT_EQ(before.kind, RecordingAudioDevice::Call::Kind::Stop);
    EXPECT_EQ(before.voice, (AudioVoice{99999, 1}));
    EXPECT_EQ(calls[calls.size() - 3].voice, (AudioVoice{99998, 1}));
    EXPECT_EQ(audio.PlayingCount(), 1);

    // The haptics likewise keep the latest impacts, and count them all.
    RecordingHaptics haptics;
    for (int i = 0; i < 100000; ++i) haptics.LightImpact();
    haptics.MediumImpact();
    EXPECT_LE(haptics.Impacts().size(), 8192u);
    EXPECT_GE(haptics.Impacts().size(), 4096u);
    EXPECT_EQ(haptics.Impacts().back(), HapticImpact::Medium);
    // Far more than the list can hold, so the totals must be kept apart from the list of impacts.
    EXPECT_EQ(haptics.Count(HapticImpact::Light), 100000);
    EXPECT_EQ(haptics.Count(HapticImpact::Medium), 1);
}

TEST(RuntimeAudio, RecordersAreTheHeadlessDefaults) {
    Runtime runtime;
    // The cast gives null if the runtime made some other device, which the assertions below catch
    // before the pointers are used.
    auto* audio = dynamic_cast<RecordingAudioDevice*>(&runtime.Audio());
    auto* haptics = dynamic_cast<RecordingHaptics*>(&runtime.GetHaptics());
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(haptics, nullptr);
    EXPECT_TRUE(audio->IsAvailable());
    haptics->Prepare();
    haptics->LightImpact();
    haptics->LightImpact();
    haptics->MediumImpact();
    EXPECT_EQ(haptics->PrepareCount(), 1);
    EXPECT_EQ(haptics->Count(HapticImpact::Light), 2);
    EXPECT_EQ(haptics->Count(HapticImpact::Medium), 1);
    EXPECT_EQ(haptics->Impacts().back(), HapticImpact::Medium);
}

}  // namespace
}  // namespace engine
