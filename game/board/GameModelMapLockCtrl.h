#pragma once
// The covers over the locked areas of the board: each is shown while its lock is closed.

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelMapLockCtrl {
public:
    engine::Handle<engine::SceneObject> lockParent;
    // Lock key -> the child of "map_lock" named by it, in the locks' table order.
    std::vector<std::pair<std::string, engine::Handle<engine::SceneObject>>> lockMapObj;

    void Init(engine::SceneObject* lockParent);
    void SetMapLock(const std::vector<std::string>& unlocksKey);
    engine::SceneObject* LockObject(const std::string& key) const;
};

}  // namespace game
