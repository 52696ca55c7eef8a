#pragma once
// The screens' calls into pieces that land separately: the board model, the robot finger, the
// fly effects, the leaderboard's rank data, the tutorial and the dialogs. Each call goes to its
// owner once that exists; until then a stand-in below answers (marked "stand-in"), so the HUD can
// be built, run and tested on its own. Only this file changes when a piece lands.

#include <functional>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

class ScreenLinks {
public:
    using BoolListener = std::function<void(bool)>;
    using RankListener = std::function<void(int changeState, int newRank)>;

    // ---- board model ----
    // A waiting slot is free.
    static bool NotInMapCanAdd();
    // A new block of that value into the first free waiting slot.
    static void ClickNotMoneyAddBlock(int blockValue);
    // Called at once, then whenever a block comes to rest in a waiting slot.
    static void RegisterNotMapCanAddBlockCall(BoolListener listener);
    // Shows the pending record offer on the board's stand with its mark, or removes both.
    static void CheckGameShowAdMax();

    // ---- play control ----
    static void InitRobotFinger(engine::Vector2 screenSize, engine::SceneObject* button,
                                engine::SceneObject* icon);

    // ---- effects ----
    static void InitCurrencyFly(engine::SceneObject* root);
    // The leaderboard icon flies to the rank badge; call runs when it has arrived.
    static void ChampionsFly(std::function<void()> call);

    // ---- leaderboard rank data ----
    static void RegisterChampionsDataStateCall(BoolListener listener);
    static void RegisterChampionsRankChangeCall(RankListener listener);

    // ---- screens built by the screen manager; a missing one is skipped ----
    static void InitGameUI(engine::SceneObject* gameCanvas);
    static void InitNoviceGuidance(engine::Vector2 screenSize, engine::SceneObject* guide,
                                   engine::SceneObject* mask);
    static void InitPopTools(engine::SceneObject* panel);
    static void InitPopAdMaxBlocks(engine::SceneObject* panel);
    static void InitPopChampions(engine::SceneObject* panel);
    static void InitPopSetting(engine::SceneObject* panel);
    static void InitPopOfflineEarning(engine::SceneObject* panel);
    static void InitTipNetworkError(engine::SceneObject* panel);
    static void InitTipHavingFun(engine::SceneObject* panel);

    // ---- dialogs the HUD opens ----
    static void ShowPopTools();
    static void ShowPopSetting();
    static void ShowPopChampions();
};

// Stand-ins for the pieces not landed yet, per run. Tests drive them; each goes away with the
// stand-in it serves.
struct ScreenLinkStandIns {
    // Rank data: not complete, no rank known.
    bool rankDataCompleted = false;
    std::vector<ScreenLinks::BoolListener> dataStateListeners;
    std::vector<ScreenLinks::RankListener> rankListeners;
    void SetRankDataCompleted(bool completed);
    void ReportRank(int changeState, int newRank);

    static ScreenLinkStandIns& Get();
};

}  // namespace game
