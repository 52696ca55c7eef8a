#pragma once
// The money pop-ups over the board: on every payout each earning block shows the money it earned
// in a small text that rises away and is parked again. The pop-ups are pooled: once the pool
// holds as many as one tap needs, a tap creates no objects.
//
// The pop-ups rise in the overlay "/GameCanvas" › "MoneyUI", a world-space holder lying flat over
// the board (its local -z points up), so a rise is a tween of the local z.

#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class MoneyUIUpManager {
public:
    static constexpr float RiseLocalZ = -360.0f;
    static constexpr float RiseTime = 0.4f;
    static constexpr std::string_view PoolName = "MoneyUIUp";
    static constexpr std::string_view GameCanvasPath = "/GameCanvas";
    static constexpr std::string_view ShowParentName = "MoneyUI";

    static MoneyUIUpManager& Instance();
    MoneyUIUpManager() = default;
    MoneyUIUpManager(const MoneyUIUpManager&) = delete;
    MoneyUIUpManager& operator=(const MoneyUIUpManager&) = delete;

    // Once, by the board while it sets up: the pop-up template and the scene's hidden pool holder.
    void Init(engine::SceneObject* templ, engine::SceneObject* totalPoolTrans);
    // One pop-up per block, in order. Each block dresses its pop-up with SetMoneyUpUI (places it
    // where its anchor stands and writes its earning on it).
    template <class Block>
    void DoAnimation(const std::vector<Block*>& moneyBlocks) {
        for (Block* block : moneyBlocks) {
            if (!block) continue;
            engine::SceneObject* ui = GetUI();
            if (!ui) return;
            block->SetMoneyUpUI(ui);
            Rise(ui);
        }
    }

    // A parked pop-up, or a copy of the template when none is parked (null before Init), moved
    // into the overlay with its placement left for the block to set.
    engine::SceneObject* GetUI();
    // Parks a pop-up under "MoneyUIUp"; one already parked stays parked once.
    void Recycle(engine::SceneObject* target);
    // Lets a dressed pop-up rise; one the block put elsewhere first moves into the overlay,
    // keeping its world placement.
    void Rise(engine::SceneObject* ui);

    engine::Handle<engine::SceneObject> uiTemplate;
    engine::Handle<engine::SceneObject> showParent;
    engine::Handle<engine::SceneObject> poolsParent;
    std::vector<engine::Handle<engine::SceneObject>> Pools;
};

}  // namespace game
