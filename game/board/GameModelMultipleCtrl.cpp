/*
 * Finds eight marker objects by name, each with its "on" and "off" faces, and moves a marker
 * between two containers as it is enabled or disabled. Init fills the arrays that the other
 * methods index, and a marker that was not found is passed over by them.
 */
#include "game/board/GameModelMultipleCtrl.h"

#include <string>

#include "engine/scene/SceneObject.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/StringUtils.h"

namespace game {

void GameModelMultipleCtrl::Init(engine::SceneObject* cmn, engine::SceneObject* enable) {
    cmnParent = cmn;
    enableParent = enable;
    for (int i = 0; i < 8; ++i) {
        std::string index = std::to_string(i);
        engine::SceneObject* marker =
            GameUtils::GetChild(StringUtils::ConnectString({KEY_Prefix, index}), cmn);
        multipleGos[i] = marker;
        multipleOns[i] = GameUtils::GetChild(KEY_On, marker);
        multipleOffs[i] = GameUtils::GetChild(KEY_Off, marker);
    }
    MAX = 8;
}

void GameModelMultipleCtrl::MultipleVisible(int idx, bool show) {
    if (Valid(idx)) GameUtils::SetActive(multipleGos[idx], show);
}

void GameModelMultipleCtrl::MultipleEnable(int idx) {
    if (!Valid(idx)) return;
    // The marker is moved only when it sits elsewhere, so a repeated call just sets the faces
    // again. MultipleDisable mirrors this with the common container.
    if (multipleGos[idx]->Parent() != enableParent) multipleGos[idx]->SetParent(enableParent, true);
    GameUtils::SetActive(multipleOns[idx], true);
    GameUtils::SetActive(multipleOffs[idx], false);
}

void GameModelMultipleCtrl::MultipleDisable(int idx) {
    if (!Valid(idx)) return;
    if (multipleGos[idx]->Parent() != cmnParent) multipleGos[idx]->SetParent(cmnParent, true);
    GameUtils::SetActive(multipleOns[idx], false);
    GameUtils::SetActive(multipleOffs[idx], true);
}

}  // namespace game
