#pragma once
// The expansion sign: it stands on the row just above the board while a row can still be bought,
// with that row's price.

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameModelExpandCtrl {
public:
    // Local positions of the sign with six and with seven rows open.
    static constexpr engine::Vector3 Pos_Count5{-0.015f, 1.372f, -0.08f};
    static constexpr engine::Vector3 Pos_Count6{-0.015f, 1.567f, -0.08f};

    engine::Handle<engine::SceneObject> expandGo;
    engine::Handle<engine::SceneObject> explandTrans;
    engine::Handle<engine::Text> costShowText;

    void Init(engine::SceneObject* sign);
    // unlockCount is the highest open row.
    void SetExpand(int unlockCount);
    void SetExpandCost(int cost);
};

}  // namespace game
