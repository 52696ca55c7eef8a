/*
 * Keeps a block's scene object in step with its record: parent, depth, material and the text of
 * its money pop-up. OnCreate stores the owning object that the placement, material and pop-up
 * methods work through, so it has to run before them. Each setter first compares against the
 * current state and skips the scene work when nothing would change. The pop-up text is cached with
 * the total multiple it was built from.
 */
#include "game/board/BlockInfo.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"

namespace game {

namespace {
constexpr const char* kUiParentPath = "UITransform/UI/Parent";
}

// selfTrans, uiParent, selfRenderers and renderersFound_ keep their defaults, because copied
// pointers would lead to the other block's objects. The material type does carry over, so
// SetMaterial with that same type returns early on the copy.
BlockInfo::BlockInfo(const BlockInfo& other)
    : ComponentOf<BlockInfo>(other),
      blockValue(other.blockValue),
      isInMap(other.isInMap),
      mapPos(other.mapPos),
      notMapPosIdx(other.notMapPosIdx),
      localStartPos(other.localStartPos),
      nowMaterialType(other.nowMaterialType),
      oldTotalMultiple(other.oldTotalMultiple),
      oldBlockAddMoneyString(other.oldBlockAddMoneyString),
      blockMoreIncome(other.blockMoreIncome) {}

void BlockInfo::OnCreate() {
    selfTrans = Owner();
}

void BlockInfo::SetParent(engine::SceneObject* parent) {
    if (selfTrans->Parent() != parent) selfTrans->SetParent(parent, true);
}

void BlockInfo::SetLocalPosZ(float z) {
    engine::Vector3 p = selfTrans->LocalPosition();
    if (p.z == z) return;
    p.z = z;
    selfTrans->SetLocalPosition(p);
}

void BlockInfo::SetMaterial(int materialType) {
    if (materialType == nowMaterialType) return;
    // The child search runs once per block, even when it finds no renderer.
    if (!renderersFound_) {
        renderersFound_ = true;
        selfTrans->GetComponentsInChildren<engine::MeshRenderer>(selfRenderers, true);
    }
    nowMaterialType = materialType;
    const auto& material = GameZone::GetMaterial(materialType);
    for (engine::MeshRenderer* r : selfRenderers) r->SetMaterial(material);
}

void BlockInfo::UpdateMoreIncome(float income) {
    blockMoreIncome = income;
    // The income is part of the cached sum but is not compared in SetMoneyUpUI, so the cache is
    // dropped here.
    oldTotalMultiple = -1;
}

void BlockInfo::SetMoneyUpUI(engine::SceneObject* target) {
    if (!target) return;
    if (!uiParent) uiParent = GameUtils::GetChild(kUiParentPath, selfTrans);
    // The pop-up stays where it is held (the overlay it rises in) and stands where the anchor is.
    if (uiParent) target->PlaceAt(*uiParent);
    float totalMultiple = GameModelManager::Instance().totalMultiple();
    // With value 8, extra income 2 and multiple 1.5 the sum is 15 and the text becomes $15; later
    // pop-ups reuse it while the multiple stays 1.5.
    if (oldTotalMultiple == -1 || oldTotalMultiple != totalMultiple) {
        float v = NumberExpand::RoundToOneDecimal(totalMultiple *
                                                  (blockMoreIncome + static_cast<float>(blockValue)));
        // The general text prints 4 as "4" and 4.4 as "4.4".
        oldBlockAddMoneyString.clear();
        oldBlockAddMoneyString.push_back('$');
        oldBlockAddMoneyString += NumberExpand::ToGeneralText(v);
        oldTotalMultiple = totalMultiple;
    }
    if (auto* text = target->GetComponentInChildren<engine::Text>(true)) text->text = oldBlockAddMoneyString;
}

}  // namespace game
