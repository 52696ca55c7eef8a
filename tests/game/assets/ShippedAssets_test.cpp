// Every scene and template shipped in assets/ loads with the engine's loader: a file the game
// cannot read fails here, with the file, the place and the reason, instead of at start-up.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "game/session/GameComponents.h"

namespace {

namespace fs = std::filesystem;

TEST(ShippedAssetsTest, EverySceneAndTemplateLoads) {
    engine::Runtime runtime;
    game::RegisterGameComponents(runtime.GetResources());
    std::string lastError;
    engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) lastError = std::string(line);
    });
    const fs::path assets = runtime.AssetDir();
    int checked = 0;
    if (fs::is_directory(assets / "scenes"))
        for (const auto& entry : fs::directory_iterator(assets / "scenes")) {
            if (entry.path().extension() != ".json") continue;
            std::string name = entry.path().stem().string();
            std::string error;
            EXPECT_TRUE(runtime.Scenes().LoadScene(name, &error)) << error;
            ++checked;
        }
    for (const char* folder : {"prefabs", "ui"}) {
        if (!fs::is_directory(assets / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::string path = fs::relative(entry.path(), assets).string();
            EXPECT_NE(runtime.GetResources().Template(path), nullptr) << lastError;
            ++checked;
        }
    }
    engine::Log::SetSink(previous);
    EXPECT_GT(checked, 0) << "no scene files found under " << assets;
}

}  // namespace
