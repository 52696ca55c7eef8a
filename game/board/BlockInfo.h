#pragma once
// The record every block object carries: its value, where it stands (a board cell or a waiting
// slot), its look, and the cache of the money text its pop-up shows.

#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

class BlockInfo : public engine::ComponentOf<BlockInfo> {
public:
    int blockValue = 0;
    bool isInMap = false;
    engine::Vector2 mapPos{0, 0};  // base cell on the board; (0, 0) while waiting
    int notMapPosIdx = -1;         // waiting slot; -1 on the board
    engine::Vector3 localStartPos{};
    engine::SceneObject* selfTrans = nullptr;
    int nowMaterialType = 0;  // 0 before the first material is applied
    // A block is one box per cell, so its look is every renderer of the block, found on first use.
    std::vector<engine::MeshRenderer*> selfRenderers;
    engine::SceneObject* uiParent = nullptr;  // "UITransform/UI/Parent"
    float oldTotalMultiple = -1;              // -1: no cached text
    std::string oldBlockAddMoneyString;
    float blockMoreIncome = -1;  // -1 until first set

    BlockInfo() = default;
    // A copied block finds its own objects again.
    BlockInfo(const BlockInfo& other);

    void OnCreate() override;

    // Attaches the block under parent, keeping its world placement.
    void SetParent(engine::SceneObject* parent);
    // Changes only the local z, and only when it differs.
    void SetLocalPosZ(float z);
    // Applies the material of this key (GameZone.GetMaterial) unless it is the one applied last.
    void SetMaterial(int materialType);
    void UpdateMoreIncome(float income);
    // Dresses a money pop-up: puts it on this block's anchor and writes what one tap earns here.
    void SetMoneyUpUI(engine::SceneObject* target);

    // Scratch mark of the earning search: the search round in which this block was found earning.
    unsigned earningRound = 0;

private:
    bool renderersFound_ = false;
};

}  // namespace game
