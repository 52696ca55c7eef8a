#pragma once
// The pile of coins beside the machine: every payout drops one coin per earning block, one per
// frame, in rows of 16 that go alternately left to right and right to left; at 192 coins the pile
// is cleared ten frames later. Coins are never destroyed, only moved between pile and pool.

#include <array>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class WaitQueue;
}  // namespace engine

namespace game {

class GameModelMoneyCtrl {
public:
    // (SIZE_WIDTH is taken by <stdint.h>, hence the COIN_ prefix on both sizes.)
    static constexpr float COIN_SIZE_WIDTH = 0.091f;
    static constexpr int WIDTH_COUNT = 16;
    static constexpr float COIN_SIZE_HEIGHT = 0.0592f;
    static constexpr int HEIGHT_COUNT = 12;
    static constexpr int DIRECTION_START = 1;
    static constexpr float WIDTH_TOTAL = 1.365f;
    static constexpr int MAX_COUNT = WIDTH_COUNT * HEIGHT_COUNT;
    // Frames between reaching a full pile and emptying it.
    static constexpr int CLEAR_DELAY_FRAMES = 10;

    engine::Handle<engine::SceneObject> moneyTemplate;
    engine::Handle<engine::SceneObject> showParent;
    engine::Handle<engine::SceneObject> poolParent;
    std::vector<engine::SceneObject*> poolGos;
    std::vector<engine::SceneObject*> usingMoneyTrans;
    int nowMoneyCount = 0;
    bool isClearing = false;

    GameModelMoneyCtrl();
    ~GameModelMoneyCtrl();
    GameModelMoneyCtrl(const GameModelMoneyCtrl&) = delete;
    GameModelMoneyCtrl& operator=(const GameModelMoneyCtrl&) = delete;

    void Init(engine::SceneObject* showParent, engine::SceneObject* poolParent,
              engine::SceneObject* moneyTemplate);
    // Drops increaseCount coins, one per frame from the end of this frame on.
    void ModelMoneyIncrease(int increaseCount);

    // Steps of the pile.
    bool CheckClear();
    void PreClear();
    void ClearUsing();
    engine::SceneObject* GetMoney();
    engine::Vector3 GetPos();
    static float GetStart(int row) { return row % 2 == 0 ? 0.0f : WIDTH_TOTAL; }
    static int GetDirection(int row) { return row % 2 == 0 ? DIRECTION_START : -DIRECTION_START; }
    void AddToUsing(engine::SceneObject* coin);

    // Drops still to come, over all runs in progress.
    int PendingDrops() const;

private:
    // One ModelMoneyIncrease: the steps left, and whether a full pile ended it.
    struct Run {
        int remaining;
        bool ended;
    };

    void Step(Run& run);
    void ScheduleEndOfFrame();
    void OnEndOfFrame();

    // The drops run at the end-of-frame point, one step of every run per frame, as a frame loop
    // with a spacing of one frame would; kept here so that a payout allocates nothing.
    std::vector<Run> runs_;
    int clearCountdown_ = 0;  // end-of-frame points left before the pending clearing
    bool waiting_ = false;
    // The object the end-of-frame waits belong to: made for this pile alone, so that dropping its
    // waits touches nobody else's.
    engine::SceneObject* waitHost_ = nullptr;
    engine::WaitQueue* waits_ = nullptr;

    std::array<engine::Vector3, MAX_COUNT> IdxToPos{};
    std::array<bool, MAX_COUNT> idxToPosKnown_{};
};

}  // namespace game
