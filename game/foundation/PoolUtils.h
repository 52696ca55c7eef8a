#pragma once
// The pool convention: idle objects are parked under a hidden container, so that they are not
// drawn, and handed out again last in, first out. PoolUtils remembers the game scene's container;
// ObjectPool is one pool of copies of a template.

#include <cstddef>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class PoolUtils {
public:
    // The instance of this run, made on first use.
    static PoolUtils& GetInstance();

    // Remembers poolObj as the container and makes it inactive.
    void Init(engine::SceneObject* poolObj);

    // Null before Init, and again once the container has been destroyed.
    engine::Handle<engine::SceneObject> poolsRootParent;
};

class ObjectPool {
public:
    // Copies of templ; idle ones are parked under holder (which should be hidden).
    ObjectPool(const engine::SceneObject* templ, engine::SceneObject* holder)
        : template_(templ), holder_(holder) {}

    // The last parked object, or a new copy of the template (a root of the scene, with the
    // template's placement, name and active flag) when none is parked. fromPool, when given,
    // tells which of the two happened.
    engine::SceneObject* Get(bool* fromPool = nullptr);
    // Parks target under the holder, keeping its world placement. An object already parked
    // stays parked once: handing one object out twice would give it two users.
    void Recycle(engine::SceneObject* target);

    std::size_t IdleCount() const { return idle_.size(); }
    const std::vector<engine::SceneObject*>& Idle() const { return idle_; }
    engine::SceneObject* Holder() const { return holder_; }

private:
    const engine::SceneObject* template_;
    engine::SceneObject* holder_;
    std::vector<engine::SceneObject*> idle_;
};

}  // namespace game
