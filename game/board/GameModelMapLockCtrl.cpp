/*
 * Finds one cover object per entry of the lock table and shows or hides it by whether its key is
 * in the list of unlocked keys. Init comes first, since the other methods only walk the list it
 * builds.
 */
#include "game/board/GameModelMapLockCtrl.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"

namespace game {

void GameModelMapLockCtrl::Init(engine::SceneObject* parent) {
    lockParent = parent;
    lockMapObj.clear();
    for (const auto& entry : GameZone::MapLockDatas)
        lockMapObj.emplace_back(entry.first, GameUtils::GetChild(entry.first, parent));
}

void GameModelMapLockCtrl::SetMapLock(const std::vector<std::string>& unlocksKey) {
    for (const auto& [key, cover] : lockMapObj) {
        // A key with no cover in the list has no effect.
        bool unlocked = std::find(unlocksKey.begin(), unlocksKey.end(), key) != unlocksKey.end();
        GameUtils::SetActive(cover, !unlocked);
    }
}

engine::SceneObject* GameModelMapLockCtrl::LockObject(const std::string& key) const {
    for (const auto& [k, cover] : lockMapObj)
        if (k == key) return cover;
    return nullptr;
}

}  // namespace game
