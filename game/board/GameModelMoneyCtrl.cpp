/*
 * Queues coin drops as runs and works them off in an end-of-frame callback that books itself again
 * while work is left. ModelMoneyIncrease adds a run, OnEndOfFrame advances each run by one step,
 * and Step takes a coin from the pool, or a new copy, and puts it on the next free spot. A full
 * pile starts a countdown on the same callback, after which ClearUsing moves the coins back to the
 * pool. Init comes first, as nothing is scheduled without its wait queue and host object.
 */
#include "game/board/GameModelMoneyCtrl.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/foundation/GameUtils.h"

namespace game {

GameModelMoneyCtrl::GameModelMoneyCtrl() {
    runs_.reserve(32);
    poolGos.reserve(MAX_COUNT);
    usingMoneyTrans.reserve(MAX_COUNT);
}

GameModelMoneyCtrl::~GameModelMoneyCtrl() {
    // The wait queue outlives the game's instances; a wait left in it must not call back here.
    if (waiting_ && waits_) waits_->DropHost(waitHost_);
}

void GameModelMoneyCtrl::Init(engine::SceneObject* show, engine::SceneObject* pool,
                              engine::SceneObject* templ) {
    showParent = show;
    poolParent = pool;
    moneyTemplate = templ;
    poolGos.clear();
    usingMoneyTrans.clear();
    nowMoneyCount = 0;
    isClearing = false;
    runs_.clear();
    clearCountdown_ = 0;
    // A repeated Init cancels the earlier wait while the old queue and host are still known. The
    // flag must then be false, or ScheduleEndOfFrame would refuse to book again.
    if (waiting_ && waits_) waits_->DropHost(waitHost_);
    waiting_ = false;
    waits_ = &engine::Runtime::Current().Waits();
    waitHost_ = show ? GameUtils::Create("MoneyDrops", show) : nullptr;
}

void GameModelMoneyCtrl::ModelMoneyIncrease(int increaseCount) {
    // A request that meets a full pile is dropped, not queued; it only makes sure that the
    // clearing is under way.
    if (CheckClear()) {
        PreClear();
        return;
    }
    if (increaseCount <= 0) return;
    runs_.push_back({increaseCount, false});
    ScheduleEndOfFrame();
}

void GameModelMoneyCtrl::Step(Run& run) {
    --run.remaining;
    if (run.ended) return;
    // The step after the one that filled the pile finds it full: a lone run of 200 on an empty
    // pile drops 192 coins, and its 193rd step starts the clearing and gives up the rest.
    if (CheckClear()) {
        PreClear();
        // The rest of this run drops nothing.
        run.ended = true;
        run.remaining = 0;
        return;
    }
    engine::SceneObject* coin = GetMoney();
    coin->SetParent(showParent, false);
    coin->SetLocalRotation(engine::Quaternion::Identity());
    coin->SetLocalScale({1, 1, 1});
    // The place must be taken before AddToUsing raises the count, as GetPos uses the count as the
    // index of the coming coin.
    coin->SetLocalPosition(GetPos());
    AddToUsing(coin);
}

bool GameModelMoneyCtrl::CheckClear() {
    return nowMoneyCount >= MAX_COUNT;
}

void GameModelMoneyCtrl::PreClear() {
    // Calls during the countdown leave it alone, so further payouts cannot put the clearing off.
    if (isClearing) return;
    isClearing = true;
    clearCountdown_ = CLEAR_DELAY_FRAMES;
    ScheduleEndOfFrame();
}

void GameModelMoneyCtrl::ClearUsing() {
    for (engine::SceneObject* coin : usingMoneyTrans) {
        coin->SetParent(poolParent, false);
        poolGos.push_back(coin);
    }
    usingMoneyTrans.clear();
    nowMoneyCount = 0;
    isClearing = false;
}

engine::SceneObject* GameModelMoneyCtrl::GetMoney() {
    if (!poolGos.empty()) {
        engine::SceneObject* coin = poolGos.back();
        poolGos.pop_back();
        return coin;
    }
    return moneyTemplate->GetWorld().Instantiate(*moneyTemplate, nullptr);
}

engine::Vector3 GameModelMoneyCtrl::GetPos() {
    int k = nowMoneyCount;
    // A place depends on the index alone, so the stored ones stay valid after the pile is cleared.
    if (k >= 0 && k < MAX_COUNT && idxToPosKnown_[k]) return IdxToPos[k];
    // For k = 17, row and column are both 1, so x = 1.365 - 0.091 = 1.274 and z = 0.0592. Coin 16
    // lies at the same x as coin 15, where the row turns back.
    int row = k / WIDTH_COUNT;
    int column = k % WIDTH_COUNT;
    engine::Vector3 pos{GetStart(row) + static_cast<float>(GetDirection(row) * column) * COIN_SIZE_WIDTH,
                        0.0f, static_cast<float>(row) * COIN_SIZE_HEIGHT};
    if (k >= 0 && k < MAX_COUNT) {
        IdxToPos[k] = pos;
        idxToPosKnown_[k] = true;
    }
    return pos;
}

void GameModelMoneyCtrl::AddToUsing(engine::SceneObject* coin) {
    usingMoneyTrans.push_back(coin);
    nowMoneyCount = static_cast<int>(usingMoneyTrans.size());
}

int GameModelMoneyCtrl::PendingDrops() const {
    int n = 0;
    for (const Run& r : runs_)
        if (!r.ended) n += r.remaining;
    return n;
}

void GameModelMoneyCtrl::ScheduleEndOfFrame() {
    if (waiting_ || !waits_ || !waitHost_) return;
    waiting_ = true;
    waits_->WaitEndOfFrame(
        waitHost_, [this] { OnEndOfFrame(); }, [this] { waiting_ = false; });
}

void GameModelMoneyCtrl::OnEndOfFrame() {
    // Reset before the work, so that a PreClear reached from Step can book the next frame.
    waiting_ = false;
    // A clearing counts its frames first: one that began at this very point waits from the next.
    if (clearCountdown_ > 0 && --clearCountdown_ == 0) ClearUsing();
    // Index loop: a step never adds runs, but keep it safe against growth.
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].remaining > 0) Step(runs_[i]);
    // Finished runs go only after the loop, which keeps its indexes and the reference held by Step
    // valid.
    runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [](const Run& r) { return r.remaining <= 0; }),
                runs_.end());
    if (!runs_.empty() || clearCountdown_ > 0) ScheduleEndOfFrame();
}

}  // namespace game
