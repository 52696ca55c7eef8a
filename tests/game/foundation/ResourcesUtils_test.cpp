/*
 * Checks the resource cache against temporary files and a recording audio device, all reached
 * through one runtime per test. The first Load of a path settles its answer, including a null one,
 * and later calls return the same pointer without going back to the source. An entry is tied to
 * the type it was first loaded as. The cached entries go away with the runtime.
 */
#include "game/foundation/ResourcesUtils.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/engine/resources/TempAssets.h"

namespace game {
namespace {

class ResourcesUtilsTest : public ::testing::Test {
protected:
    ResourcesUtilsTest() {
        assets.Write("UserInfo.txt", "Ann\nBob\n");
        assets.Write("data/table.json", R"({"rows": [1, 2]})");
        assets.Write("prefabs/coin.json", R"({"children": [{"name": "Face"}]})");
        auto device = std::make_unique<engine::RecordingAudioDevice>();
        device->AddClip("audio/click", 0.25f);
        // The raw pointer must be taken before the device is moved into the description. The
        // runtime then owns the device, so this pointer is usable only while that runtime lives.
        audio = device.get();
        engine::RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        desc.audio = std::move(device);
        runtime = std::make_unique<engine::Runtime>(std::move(desc));
        previousSink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    }
    // Puts back the sink that SetSink returned. The destructor body runs before the members are
    // destroyed, so the runtime is torn down with the earlier sink in place.
    ~ResourcesUtilsTest() override { engine::Log::SetSink(std::move(previousSink)); }

    // Counts the loads that really reached the device for one clip. A second cache lookup that
    // leaves the count at 1 was answered from memory.
    int DeviceLoads(std::string_view clip) const {
        int n = 0;
        for (const auto& call : audio->Calls())
            if (call.kind == engine::RecordingAudioDevice::Call::Kind::Load && call.clip == clip) ++n;
        return n;
    }

    engine::testing::TempAssets assets;
    engine::RecordingAudioDevice* audio = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
    engine::Log::Sink previousSink;
};

TEST_F(ResourcesUtilsTest, EachPathIsLoadedOnce) {
    ResourcesUtils& cache = ResourcesUtils::GetInstance();
    const AudioClip* click = cache.Load<AudioClip>("audio/click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->path, "audio/click");
    EXPECT_FLOAT_EQ(click->lengthSeconds, 0.25f);
    EXPECT_EQ(cache.Load<AudioClip>("audio/click"), click);
    EXPECT_EQ(DeviceLoads("audio/click"), 1);

    const std::string* names = cache.Load<std::string>("UserInfo");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*names, "Ann\nBob\n");
    EXPECT_EQ(cache.Load<std::string>("UserInfo"), names);

    const nlohmann::json* table = cache.Load<nlohmann::json>("data/table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)["rows"].size(), 2u);

    const engine::SceneObject* coin = cache.Load<engine::SceneObject>("prefabs/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin->FindChild("Face"), nullptr);
    EXPECT_EQ(cache.Load<engine::SceneObject>("prefabs/coin"), coin);
}

TEST_F(ResourcesUtilsTest, AMissingResourceIsNotLookedForAgain) {
    ResourcesUtils& cache = ResourcesUtils::GetInstance();
    EXPECT_EQ(cache.Load<AudioClip>("audio/none"), nullptr);
    EXPECT_TRUE(cache.Contains("audio/none"));
    audio->AddClip("audio/none", 1.0f);  // appears later: the cache keeps its first answer
    EXPECT_EQ(cache.Load<AudioClip>("audio/none"), nullptr);
    // The single load is the failed one. The clip exists by the second call, so a new attempt
    // would have shown up here as 2.
    EXPECT_EQ(DeviceLoads("audio/none"), 1);
}

TEST_F(ResourcesUtilsTest, APathAnswersOnlyForTheKindItWasLoadedAs) {
    ResourcesUtils& cache = ResourcesUtils::GetInstance();
    ASSERT_NE(cache.Load<std::string>("data/table.json"), nullptr);
    // The file holds valid JSON, so null comes from the type of the existing entry and not from
    // parsing. The mismatch neither replaces that entry nor adds another, hence a size of 1 at the
    // end.
    EXPECT_EQ(cache.Load<nlohmann::json>("data/table.json"), nullptr);
    EXPECT_EQ(cache.Load<AudioClip>("data/table.json"), nullptr);
    EXPECT_NE(cache.Load<std::string>("data/table.json"), nullptr);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(ResourcesUtilsTest, TheCacheBelongsToTheRun) {
    ResourcesUtils::GetInstance().Load<std::string>("UserInfo");
    // The old runtime is destroyed before the new one is built, so the two never overlap and the
    // size read below belongs to the fresh run.
    runtime.reset();
    engine::Runtime fresh;
    EXPECT_EQ(ResourcesUtils::GetInstance().Size(), 0u);
}

}  // namespace
}  // namespace game
