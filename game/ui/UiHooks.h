#pragma once
// The screens' calls up into the folders above them: the robot finger's button (play), the
// tutorial layer (tutorial), and the leaderboard panel and rank data (champions). The session
// wiring fills the slots; an empty slot does nothing, so without rank data the badge stays hidden.
// Reached per run through UiHooks::Get(), so a fresh Runtime starts empty.

#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "game/foundation/Hook.h"

namespace engine {
class SceneObject;
}

namespace game {

struct UiHooks {
    using BoolListener = std::function<void(bool)>;
    using RankListener = std::function<void(int changeState, int newRank)>;

    // ---- play ----
    Hook<void(engine::Vector2 screenSize, engine::SceneObject* button, engine::SceneObject* icon)>
        InitRobotFinger;

    // ---- tutorial ----
    Hook<void(engine::Vector2 screenSize, engine::SceneObject* guide, engine::SceneObject* mask)>
        InitNoviceGuidance;

    // ---- champions ----
    Hook<void(engine::SceneObject* panel)> InitPopChampions;
    Hook<void()> ShowPopChampions;
    // Whether the rank data is complete: called at once, then on every change.
    Hook<void(BoolListener listener)> RegisterChampionsDataStateCall;
    // The player's rank moved (MainUICtrl::RANK_Init, RANK_Down, RANK_Upper) to newRank (0-based).
    Hook<void(RankListener listener)> RegisterChampionsRankChangeCall;

    // ---- the session ----
    // Backs up the store as it stands, replaces the player's record with the export text (one
    // that game::SaveRecord::Read accepts) and starts the game over on it after this frame; false
    // with the reason when it cannot, and then nothing changed.
    Hook<bool(std::string_view text, std::string& why)> ReplaceRecord;

    static UiHooks& Get();
};

}  // namespace game
