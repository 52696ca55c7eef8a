#pragma once
// A fresh headless runtime with the board's real scene data loaded and the board started the way
// the game scene's driver starts it: model and pipe set up, board size, the income and map-unlock
// listeners, the saved blocks restored, the pending offer shown.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/board/GameModelManager.h"
#include "game/board/GameModelPipeManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"

namespace engine {
inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

namespace game::testing {

// (value, column, row)
using Placed = std::tuple<int, int, int>;

class BoardFixture : public ::testing::Test {
protected:
    BoardFixture() {
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~BoardFixture() override { engine::Log::SetSink(previousSink_); }

    // Loads the scene and sets the board up (before anything is restored).
    void LoadBoard() {
        CoroutineUtils::CreatePersistent(World());
        std::string error;
        ASSERT_TRUE(runtime.Scenes().LoadScene("board", &error)) << error;
        pool = World().Find("/GamePool");
        ASSERT_NE(pool, nullptr);
        pool->SetActive(false);
        model = World().Find("/model_game");
        ASSERT_NE(model, nullptr);
        Board().Init(model, pool);
        GameModelPipeManager::Instance().Init(pool);
    }

    // What the driver does after set-up, with whatever the store holds.
    void StartBoard() {
        UserInfo& user = UserInfo::GetInstance();
        Board().SetGameLine(user.GameLine(), false);
        user.RegisterBlockMoreIncomeBuyCountCall(
            [] { GameModelManager::Instance().SetMoreIncomeValue(GameZone::GetBlockIncomeValue()); });
        user.RegisterMapUnlockCall(
            [](const std::vector<std::string>& keys) { GameModelManager::Instance().SetMapLock(keys); });
        Board().RestoreSavedBlocks();
        GameMergeAfterManager::Instance().CheckGameShowAdMax();
    }

    void SetUp() override {
        LoadBoard();
        StartBoard();
    }

    engine::World& World() { return runtime.GetWorld(); }
    GameModelManager& Board() { return GameModelManager::Instance(); }
    UserInfo& User() { return UserInfo::GetInstance(); }
    engine::SceneObject* Find(std::string_view path) { return World().Find(path); }

    // A new block placed at once, with the income recomputed and the board saved.
    BlockInfo* Place(int value, int x, int y) {
        engine::SceneObject* block = Board().CreateBlock(value);
        Board().SetMapBlock(value, block, {static_cast<float>(x), static_cast<float>(y)}, true, 0, nullptr);
        return block->GetComponent<BlockInfo>();
    }
    // Lifts a board block as a drag does: off the board, dimmed, the income recomputed.
    void Lift(BlockInfo* info) {
        std::vector<engine::Vector2> cells;
        GameModelManager::OccupiedCells(*GameZone::FindBlockData(info->blockValue), info->mapPos, cells);
        info->Owner()->SetParent(nullptr, true);
        info->SetMaterial(GameZone::Key_ModelDisableMat);
        Board().RemoveMapBlock(cells, info, true);
    }
    void Unlock(const std::string& key) { User().MapUnlock(key); }

    std::vector<Placed> Earning() {
        std::vector<Placed> out;
        for (BlockInfo* b : Board().EarningBlocks())
            out.emplace_back(b->blockValue, static_cast<int>(b->mapPos.x), static_cast<int>(b->mapPos.y));
        return out;
    }

    engine::Runtime runtime;
    engine::SceneObject* pool = nullptr;
    engine::SceneObject* model = nullptr;
    std::vector<std::string> errors;

private:
    engine::Log::Sink previousSink_;
};

inline std::vector<engine::Vector2> Cells(std::initializer_list<std::pair<int, int>> cells) {
    std::vector<engine::Vector2> out;
    for (auto [x, y] : cells) out.push_back({static_cast<float>(x), static_cast<float>(y)});
    return out;
}

}  // namespace game::testing
