#pragma once
// The eight row markers beside the board: lit (under the "enable" container, "on" face shown)
// while the row is full, dim otherwise, and hidden for rows the board does not have yet.

#include <array>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelMultipleCtrl {
public:
    static constexpr const char* KEY_On = "on";
    static constexpr const char* KEY_Off = "off";
    static constexpr const char* KEY_Prefix = "multiple_";

    engine::Handle<engine::SceneObject> cmnParent;
    engine::Handle<engine::SceneObject> enableParent;
    int MAX = 8;
    std::array<engine::Handle<engine::SceneObject>, 8> multipleGos{};
    std::array<engine::Handle<engine::SceneObject>, 8> multipleOns{};
    std::array<engine::Handle<engine::SceneObject>, 8> multipleOffs{};

    void Init(engine::SceneObject* cmnParent, engine::SceneObject* enableParent);
    // An idx outside 0 … 7 is ignored by all three.
    void MultipleVisible(int idx, bool show);
    void MultipleEnable(int idx);
    void MultipleDisable(int idx);

private:
    bool Valid(int idx) const { return idx >= 0 && idx < 8 && multipleGos[idx]; }
};

}  // namespace game
