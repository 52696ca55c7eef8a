#pragma once
// A headless game on the real scene data, driven by scenario script text.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameSession.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "engine/core/Platform.h"
#include "engine/store/PreferenceStore.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/play/MyTest.h"

namespace quorbital {

using PlacedBlock = std::tuple<int, int, int>;  // value, base column, base row

class GamePlayTest : public ::testing::Test {
protected:
    // Starts the game with the script's saved state, runs its first frame, then plays the rest.
    void Boot(const std::string& script = "") {
        std::string error;
        auto parsed = ParseScript(script, "boot", error);
        ASSERT_TRUE(parsed) << error;
        GameSessionDesc desc;
        desc.memoryStore = dataDir.empty();
        desc.dataDir = dataDir;
        desc.runtime.store = std::move(store);
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(screenSize);
        desc.nowMs = nowMs;
        // A player past the tutorial, unless the test plays the tutorial; the script's own prefs
        // come after and win.
        if (tutorialDone)
            desc.prefs.push_back(Command{
                .kind = Command::Kind::Pref, .prefType = "text", .key = "noviceguidance", .value = "[20]"});
        desc.prefs.insert(desc.prefs.end(), parsed->prefs.begin(), parsed->prefs.end());
        session = std::make_unique<GameSession>(std::move(desc));
        ASSERT_TRUE(session->Start(error)) << error;
        host = std::make_unique<GameScenarioHost>(session->GetRuntime());
        Step(1);
        Play(script);
    }
    void Play(const std::string& text) {
        std::string error;
        auto parsed = ParseScript(text, "test", error);
        ASSERT_TRUE(parsed) << error;
        script = std::move(*parsed);
        ScenarioPlayer player(Runtime(), *Runtime().Headless(), *host, script);
        ASSERT_TRUE(player.PlayAll(error)) << error;
    }
    void Step(int frames) { Runtime().StepFrames(frames); }

    engine::Runtime& Runtime() { return session->GetRuntime(); }
    game::GameModelManager& Model() { return game::GameModelManager::Instance(); }
    game::UserInfo& User() { return game::UserInfo::GetInstance(); }
    game::MyTest& Driver() { return *game::MyTest::Instance(); }
    std::array<int, 3> Slots() { return Model().WaitingSlotValues(); }
    // The blocks on the board, in the model's order.
    std::vector<PlacedBlock> Placed() {
        std::vector<PlacedBlock> out;
        for (const game::BlockInfo* b : Model().BoardBlocks())
            out.emplace_back(b->blockValue, static_cast<int>(b->mapPos.x), static_cast<int>(b->mapPos.y));
        return out;
    }

    // The window in pixels, and the saved state to start from (a fresh memory store when empty).
    engine::Vector2 screenSize{1080, 1920};
    // A data directory for a store on disk; empty: the store is in memory.
    std::string dataDir;
    // The wall clock at the start (UTC milliseconds); empty: the machine's.
    std::optional<std::int64_t> nowMs;
    std::unique_ptr<engine::PreferenceStore> store;
    // Whether the player has finished the tutorial (so the main display is shown from the start).
    bool tutorialDone = true;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<GameScenarioHost> host;
    Script script;
};

}  // namespace quorbital
