#pragma once
// The block offered for a video after a new merge record, shown on its stand beside the board.

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelAdMaxBlockCtrl {
public:
    engine::Handle<engine::SceneObject> adMaxBlockGo;
    engine::Handle<engine::SceneObject> blockParent;  // "pos"
    engine::Quaternion defultRotation = engine::Quaternion::AngleAxis(-75.0f, {1, 0, 0});
    engine::Handle<engine::SceneObject> blockTarget;

    void Init(engine::SceneObject* adMaxBlock);
    // Replaces the displayed block (the previous one is destroyed) and shows the stand.
    void SetBlock(engine::SceneObject* block);
    // Destroys the displayed block and hides the stand.
    void Hide();
};

}  // namespace game
