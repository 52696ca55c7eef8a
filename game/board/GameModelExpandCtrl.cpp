/*
 * Positions the expansion sign and writes the price of the next row on it. Init finds the sign and
 * its price text; without a sign, SetExpand does nothing. SetExpand picks the place from the
 * highest open row and passes the price to SetExpandCost.
 */
#include "game/board/GameModelExpandCtrl.h"

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"

namespace game {

void GameModelExpandCtrl::Init(engine::SceneObject* sign) {
    expandGo = sign;
    explandTrans = sign;
    costShowText = nullptr;
    if (!sign) return;
    std::vector<engine::Text*> texts;
    sign->GetComponentsInChildren<engine::Text>(texts, true);
    for (engine::Text* t : texts)
        if (t->Owner()->Name() == "money_cost") {
            costShowText = t;
            break;
        }
}

void GameModelExpandCtrl::SetExpand(int unlockCount) {
    if (!expandGo) return;
    // Rows count from 0, so 5 means six open rows. Values other than 5 and 6 hide the sign.
    if (unlockCount == 5) {
        GameUtils::SetActive(expandGo, true);
        explandTrans->SetLocalPosition(Pos_Count5);
    } else if (unlockCount == 6) {
        GameUtils::SetActive(expandGo, true);
        explandTrans->SetLocalPosition(Pos_Count6);
    } else {
        GameUtils::SetActive(expandGo, false);
        return;
    }
    // The price is keyed by the row to be bought: with 5 open, the entry for 6 is read. Without an
    // entry the previous text stays.
    auto it = GameZone::UnlockGameLineCost.find(unlockCount + 1);
    if (it != GameZone::UnlockGameLineCost.end()) SetExpandCost(it->second);
}

void GameModelExpandCtrl::SetExpandCost(int cost) {
    if (costShowText) costShowText->text = "$" + NumberExpand::ToStandardString(cost, false);
}

}  // namespace game
