#include "game/ui/MoneyUIUpManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"

namespace game {

MoneyUIUpManager& MoneyUIUpManager::Instance() {
    return engine::Runtime::Current().Get<MoneyUIUpManager>();
}

void MoneyUIUpManager::Init(engine::SceneObject* templ, engine::SceneObject* totalPoolTrans) {
    uiTemplate = templ;
    poolsParent = GameUtils::Create(std::string(PoolName), totalPoolTrans);
    Pools.clear();
    engine::SceneObject* canvas = engine::Runtime::Current().GetWorld().Find(GameCanvasPath);
    if (!canvas) engine::Log::Error(std::string("MoneyUIUpManager: no ").append(GameCanvasPath));
    showParent = canvas ? GameUtils::GetChild(ShowParentName, canvas) : nullptr;
}

engine::SceneObject* MoneyUIUpManager::GetUI() {
    engine::SceneObject* ui = nullptr;
    if (!Pools.empty()) {
        ui = Pools.back();
        Pools.pop_back();
    } else if (uiTemplate) {
        ui = uiTemplate->GetWorld().Instantiate(*uiTemplate, poolsParent);
    }
    // Into the overlay at once: the block that takes it sets where it stands there.
    if (ui && showParent) ui->SetParent(showParent, false);
    return ui;
}

void MoneyUIUpManager::Recycle(engine::SceneObject* target) {
    if (!target) return;
    // Only a pop-up under the pool holder can be parked already: the list is searched just then.
    if (target->Parent() == poolsParent.Get() && std::find(Pools.begin(), Pools.end(), target) != Pools.end())
        return;
    // A parked pop-up is hidden, and the next block to take it sets its whole placement, so
    // where it stands while parked does not matter.
    target->SetParent(poolsParent, false);
    Pools.push_back(target);
}

void MoneyUIUpManager::Rise(engine::SceneObject* ui) {
    if (!ui) return;
    // A pop-up placed somewhere else moves into the overlay where it stands.
    if (showParent) ui->SetParent(showParent, true);
    // With reduced motion the pop-up stands where it appeared for the time it would rise.
    const float z = GameZone::ReduceMotion() ? ui->LocalPosition().z : RiseLocalZ;
    engine::Runtime::Current().Tweens().LocalMoveZ(ui, z, engine::TweenDesc{.duration = RiseTime},
                                                   [this, ui] { Recycle(ui); });
}

}  // namespace game
