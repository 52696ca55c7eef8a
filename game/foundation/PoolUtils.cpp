/*
 * Backs object reuse with a plain vector used as a stack: recycling pushes to its back and getting
 * pops from there, copying the template when it is empty.
 */
#include "game/foundation/PoolUtils.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/World.h"

namespace game {

PoolUtils& PoolUtils::GetInstance() {
    return engine::Runtime::Current().Get<PoolUtils>();
}

void PoolUtils::Init(engine::SceneObject* poolObj) {
    poolsRootParent = poolObj;
    if (poolObj) poolObj->SetActive(false);
}

// A reused object comes out still parented to the holder, while a fresh copy does not, so callers
// must place it themselves.
engine::SceneObject* ObjectPool::Get(bool* fromPool) {
    if (!idle_.empty()) {
        engine::SceneObject* obj = idle_.back();
        idle_.pop_back();
        if (fromPool) *fromPool = true;
        return obj;
    }
    if (fromPool) *fromPool = false;
    return template_->GetWorld().Instantiate(*template_);
}

void ObjectPool::Recycle(engine::SceneObject* target) {
    if (!target || std::find(idle_.begin(), idle_.end(), target) != idle_.end()) return;
    target->SetParent(holder_, true);
    idle_.push_back(target);
}

}  // namespace game
