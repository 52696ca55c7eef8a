#pragma once
// The covers over the locked areas of the board: each is shown while its lock is closed.

#include <string>
#include <utility>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class GameModelMapLockCtrl {
public:
    engine::SceneObject* lockParent = nullptr;
    // Lock key -> the child of "map_lock" named by it, in the locks' table order.
    std::vector<std::pair<std::string, engine::SceneObject*>> lockMapObj;

    void Init(engine::SceneObject* lockParent);
    void SetMapLock(const std::vector<std::string>& unlocksKey);
    engine::SceneObject* LockObject(const std::string& key) const;
};

}  // namespace game
