#pragma once
// The board model: finds the board's scene objects, makes block objects from their templates, and
// keeps the bookkeeping of which block stands where, on the board and in the three waiting slots,
// consistent with the saved player state. It also runs the machine: which blocks earn, the row
// multiplier, and the payout of every tap.
//
// A placement has two timings: the block joins blockInfoOnMap at once, its cells join the
// occupancy (and the income is recomputed) only when its move ends.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/TweenSystem.h"
#include "game/board/BoardOccupancy.h"
#include "game/board/EarningSearch.h"
#include "game/board/GameModelAdMaxBlockCtrl.h"
#include "game/board/GameModelExpandCtrl.h"
#include "game/board/GameModelMapLockCtrl.h"
#include "game/board/GameModelMoneyCtrl.h"
#include "game/board/GameModelMultipleCtrl.h"
#include "game/board/GameModelSlotsCtrl.h"
#include "game/core/BlockData.h"

namespace engine {
class SceneObject;
}

namespace game {

class BlockInfo;

class GameModelManager {
public:
    using Listener = std::function<void()>;
    using BoolListener = std::function<void(bool)>;

    static constexpr float enableMoneyBlocks_Z = 0.05f;
    static constexpr float disableMoneyBlocks_Z = 0.0f;
    static constexpr float ClickUp_Z = 0.0f;
    static constexpr float ClickDown_Z = -0.05f;
    static constexpr float ClickMoveTime = 0.2f;
    static constexpr float NotMapEffectTime = 3.0f;
    // Every placed block's orientation under its container.
    static const engine::Quaternion Defult_Rotation;

    // One-shot: called the first time after it is set that at least one block earns, then cleared.
    Listener OnEnableMoneyCall;

    static GameModelManager& Instance();

    GameModelManager();
    GameModelManager(const GameModelManager&) = delete;
    GameModelManager& operator=(const GameModelManager&) = delete;

    float totalMultiple() const { return totalMultiple_; }
    // The covered cells: each placed block's base, then its shape's cells, in arrival order.
    const std::vector<engine::Vector2>& CoveredCells() const { return occupancy_.Cells(); }
    // What the board holds, for readers outside the board (the runner, the dump, the print).
    const std::vector<BlockInfo*>& BoardBlocks() const { return blockInfoOnMap; }
    const std::vector<BlockInfo*>& EarningBlocks() const { return mapEnableMoneyBlocks; }
    const std::vector<engine::Vector2>& OpenCells() const { return MapTotalPos; }
    const std::array<int, 3>& WaitingSlotValues() const { return notMapBlockKeys; }
    int TopRow() const { return nowGameLine; }
    // The board's root object and its waiting slots' parent; null before set-up.
    engine::SceneObject* BoardObject() const { return modelGo; }
    engine::SceneObject* WaitingSlotsObject() const { return blockNotMapParent; }
    // The blocks in the waiting slots, by slot (empty where none waits), and the slots' local
    // positions under WaitingSlotsObject().
    const std::array<engine::Handle<engine::SceneObject>, 3>& WaitingBlocks() const { return notMapGos; }
    const std::array<engine::Vector3, 3>& WaitingSlotPositions() const { return blockNotMapLocalPos; }
    // The container of the board's blocks, and of those that earn.
    engine::SceneObject* BlocksObject() const { return blockParent; }
    engine::SceneObject* EarningBlocksObject() const { return enableMoneyBlocksParent; }
    // The rows whose every cell is covered, lowest first: each lights its multiplier.
    const std::vector<int>& FullRows() const { return multiplesEnable; }
    // The board's parts.
    GameModelMultipleCtrl& MultipleCtrl() { return multipleCtrl; }
    GameModelExpandCtrl& ExpandCtrl() { return expandCtrl; }
    GameModelMoneyCtrl& MoneyCtrl() { return moneyCtrl; }
    const GameModelSlotsCtrl& SlotsCtrl() const { return slotsCtrl; }
    GameModelAdMaxBlockCtrl& AdMaxBlockCtrl() { return adMaxBlockCtrl; }
    // A cell's centre in the board's frame.
    engine::Vector3 CellPosition(engine::Vector2 cell) const { return slotsCtrl.GetRealPos(cell); }

    // ---- set-up
    void Init(engine::SceneObject* modelGo, engine::SceneObject* poolsParent);
    // A new block object of that value; a template for it must exist.
    engine::SceneObject* CreateBlock(int blockKey);
    void RegisterNotMapCanAddBlockCall(BoolListener listener);

    // ---- board size and open cells
    void SetGameLine(int targetLine, bool checkLockPos);
    void SetMapTotalUnlockPos();
    void ExpandGameLine();
    void SetMapLock(const std::vector<std::string>& unlocksKey);

    // ---- the board
    void SetMapBlock(int targetValue, engine::SceneObject* block, engine::Vector2 mapPos,
                     bool checkLineMultiple, float animationMoveTime, Listener call);
    void SetMapBlock(int targetValue, BlockInfo* block, engine::Vector2 mapPos, bool checkLineMultiple,
                     float animationMoveTime, Listener call);
    void BlockOnMap(const BlockData& data, engine::Vector2 pos, bool checkMapState);
    void RemoveMapBlock(const std::vector<engine::Vector2>& targetOccupyPosInMap, BlockInfo* targetBlockInfo,
                        bool checkMapState);
    void BlockRemoveMap(const std::vector<engine::Vector2>& targetOccupyPosInMap, bool checkMapState);
    bool CanPlace(int blockValue, engine::Vector2 checkBasePos) const;
    bool CanPlace(const BlockData& blockData, engine::Vector2 checkBasePos) const;
    void SaveMap();
    void CheckMapState();
    // Puts the saved board and waiting slots back (scene start, after the board size and locks).
    void RestoreSavedBlocks();

    // ---- waiting slots
    void SetNotMapBlock(int targetValue, engine::SceneObject* block, int posIdx, float animationMoveTime,
                        Listener call, bool saveData);
    void SetNotMapBlock(int targetValue, BlockInfo* block, int posIdx, float animationMoveTime, Listener call,
                        bool saveData);
    void BlockNotInMap(int posIdx, int blockValue, engine::SceneObject* block, bool saveData);
    void RemoveNotMapBlock(int posIdx, bool destroyGo, bool invokeCall);
    void ClickNotMoneyAddBlock(int blockValue);
    void NotMapAddBlock(int blockValue, int notMapPos, Listener call);
    void PlayNotMapEffect(int notMapPos);
    bool NotInMapCanAdd() const;
    bool CanPlace(std::string_view colliderName) const;
    bool CanPlace(int posIdx) const;
    int GetNotInMapPosByName(std::string_view name) const;
    int GetBlockValueByNotInMapPos(int notInMapPos) const;
    engine::SceneObject* GetNotInMapFirstTarget() const;
    void TweenNotInMapPos(engine::SceneObject* block, int posIdx, float moveTime, Listener call);
    void SetNotInMapDisableDrag();
    void SetNotInMapEnableDrag();
    void NotMapCanAddCallInvoke(bool saveData);

    // ---- income
    void SetLineMultiple();
    void SetEnableMoneyBlock();
    void CheckBlockEnableMoney();
    void SetEnableMonsyBlock(BlockInfo* targetInfo);
    void SetMoreIncomeValue(float incomeValue);
    // A tap (isUser) or a pulse: pays once for the earning blocks; completedCall runs when the
    // press animation is over (at once when nothing earns). A later tap cuts a running press short
    // and its own completedCall replaces the earlier one, which is then never called.
    void AutoClick(bool isUser, Listener completedCall);
    void PipeAnimation();
    engine::Vector3 GetMapZeroBlockPos() const;
    engine::SceneObject* GetMapFirstGo() const;

    // ---- ad max block
    // Shows a plain copy of the template of that value on the board's stand.
    void SetAdMaxBlock(int targetValue);

    // The covered cells of a block with this base (base first, then the shape's cells in order).
    static void OccupiedCells(const BlockData& data, engine::Vector2 base, std::vector<engine::Vector2>& out);
    // The block's local position under its container for that base cell.
    engine::Vector3 PlacementPosition(const BlockData& data, engine::Vector2 base) const;

private:
    static bool Contains(const std::vector<engine::Vector2>& cells, engine::Vector2 cell);
    static BlockInfo* InfoOf(engine::SceneObject* block);
    bool IsOpen(engine::Vector2 cell) const { return Contains(MapTotalPos, cell); }
    void OnPressDown();
    void OnPressUp();

    engine::Handle<engine::SceneObject> modelGo;
    engine::Handle<engine::SceneObject> templateParent;
    engine::Handle<engine::SceneObject> mapLine_6;
    engine::Handle<engine::SceneObject> mapLine_7;
    engine::Handle<engine::SceneObject> blockParent;
    engine::Handle<engine::SceneObject> blockNotMapParent;
    std::array<engine::Vector3, 3> blockNotMapLocalPos{};
    std::array<engine::Handle<engine::SceneObject>, 3> blockNotMapEffects{};
    std::array<bool, 3> blockNotMapEffectsShowing{};
    std::vector<std::string> NotInMapPosNames;

    GameModelMultipleCtrl multipleCtrl;
    GameModelExpandCtrl expandCtrl;
    GameModelMoneyCtrl moneyCtrl;
    GameModelSlotsCtrl slotsCtrl;
    GameModelMapLockCtrl mapLockCtrl;
    GameModelAdMaxBlockCtrl adMaxBlockCtrl;

    int nowGameLine = 5;
    std::vector<engine::Vector2> MapTotalPos;
    std::vector<BlockInfo*> blockInfoOnMap;

    engine::Handle<engine::SceneObject> enableMoneyBlocksParent;
    std::vector<BlockInfo*> mapEnableMoneyBlocks;
    float moreIncomeValue = 0;
    std::array<int, 8> blockOnMapLineCount{};
    std::vector<int> multiplesEnable;

    std::array<int, 3> notMapBlockKeys{-1, -1, -1};
    std::array<engine::Handle<engine::SceneObject>, 3> notMapGos{};
    std::vector<BoolListener> NotMapCanAddBlockCall;

    BoardOccupancy occupancy_;
    EarningSearch earningSearch_;
    std::vector<PlacedBlock> placedBlocks_;  // the board's blocks as the search reads them
    std::vector<int> earningIndices_;        // the search's answer, into blockInfoOnMap
    float totalMultiple_ = 1;
    // The completion of the press animation in flight; only the latest tap's is kept.
    Listener pressCompletedCall_;
    engine::TweenHandle pressTween_{};
    unsigned earningRound_ = 0;
    std::vector<engine::Vector2> scratchCells_;
};

}  // namespace game
