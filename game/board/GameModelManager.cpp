/*
 * Places valued blocks on a grid and in waiting slots, and turns the blocks that earn into coins.
 * Init comes first, then the board size and locks, then RestoreSavedBlocks, because a fit on the
 * board is checked against MapTotalPos. CreateBlock makes an object, SetMapBlock or SetNotMapBlock
 * places it, and the end of its move updates occupancy_ or the slot arrays. From occupancy_ and
 * blockInfoOnMap, SetLineMultiple and SetEnableMoneyBlock derive the multiplier and the earning
 * list, which AutoClick pays from. A change made with the check flag off leaves both results stale
 * until CheckMapState runs.
 */
#include "game/board/GameModelManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/board/BlockInfo.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameModelPipeManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/Debuger.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"

namespace game {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The turn takes a block's own z axis onto the board's y axis, which is why PlacementPosition
// subtracts startLocalPos.z from y.
const engine::Quaternion GameModelManager::Defult_Rotation = engine::Quaternion::AngleAxis(-90.0f, {1, 0, 0});

namespace {

// The whole name as a decimal integer; false when it is not one.
bool ParseValue(const std::string& name, int& out) {
    // Ten characters are enough for 2147483647; anything longer is refused before it is parsed.
    if (name.empty() || name.size() > 10) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and leaves an older value there on success, so it
    // has to be cleared first.
    errno = 0;
    long v = std::strtol(name.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12a" stops at the a and is refused. The
    // range test matters where long is wider than int.
    if (errno != 0 || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

// Null when the holder is missing or has no mesh renderer, so the caller can pass on the result of
// a failed lookup.
engine::MaterialRef MaterialOf(SceneObject* holder) {
    if (!holder) return nullptr;
    auto* renderer = holder->GetComponentInChildren<engine::MeshRenderer>(true);
    return renderer ? renderer->GetMaterial() : nullptr;
}

bool ContainsKey(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

GameModelManager& GameModelManager::Instance() {
    return engine::Runtime::Current().Get<GameModelManager>();
}

GameModelManager::GameModelManager() {
    // Reserving sets capacity only; the lists start empty and may still grow past these sizes.
    MapTotalPos.reserve(GameZone::MAP_MAX_LINE * GameZone::MAP_MAX_SINGLE_LINE_COUNT);
    blockInfoOnMap.reserve(64);
    mapEnableMoneyBlocks.reserve(64);
    multiplesEnable.reserve(GameZone::MAP_MAX_LINE);
    placedBlocks_.reserve(64);
    earningIndices_.reserve(64);
    scratchCells_.reserve(8);
}

bool GameModelManager::Contains(const std::vector<Vector2>& cells, Vector2 cell) {
    for (const Vector2& c : cells)
        if (c == cell) return true;
    return false;
}

// Adds the component when the block has none, so for a block that is not null the result can be
// written to at once.
BlockInfo* GameModelManager::InfoOf(SceneObject* block) {
    if (!block) return nullptr;
    BlockInfo* info = block->GetComponent<BlockInfo>();
    return info ? info : block->AddComponent<BlockInfo>();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void GameModelManager::Init(SceneObject* model, SceneObject* poolsParent) {
    modelGo = model;
    templateParent = GameUtils::GetChild("Prefab", model);
    mapLine_6 = GameUtils::GetChild("map_line_6", model);
    mapLine_7 = GameUtils::GetChild("map_line_7", model);
    blockParent = GameUtils::GetChild("block_parent", model);
    enableMoneyBlocksParent = GameUtils::GetChild("enable_monry_parent", blockParent);
    blockNotMapParent = GameUtils::GetChild("block_not_in_map", model);

    // A new scene starts a new board.
    occupancy_.Clear();
    blockInfoOnMap.clear();
    mapEnableMoneyBlocks.clear();
    MapTotalPos.clear();
    multiplesEnable.clear();
    // -1 marks an empty slot; the readers treat every value below 1 as empty.
    notMapBlockKeys = {-1, -1, -1};
    notMapGos = {};
    totalMultiple_ = 1;
    pressCompletedCall_ = nullptr;

    NotInMapPosNames.clear();
    for (int i = 0; i < GameZone::NOT_MAP_PLACE_COUNT; ++i) {
        SceneObject* slot = blockNotMapParent ? blockNotMapParent->Child(i) : nullptr;
        blockNotMapLocalPos[i] = slot ? slot->LocalPosition() : Vector3{};
        blockNotMapEffects[i] = GameUtils::GetChild("CaiDai", slot);
        GameUtils::SetActive(blockNotMapEffects[i], false);
        blockNotMapEffectsShowing[i] = false;
        // A name is pushed even for a missing slot, so that an index in this list stays equal to
        // the slot number.
        NotInMapPosNames.push_back(slot ? slot->Name() : std::string());
    }

    BoardHooks::Get().MoneyUiInit(GameUtils::GetChild("moneyui", templateParent), poolsParent);

    SceneObject* materials = GameUtils::GetChild("Materials", templateParent);
    GameZone::InitMaterial(MaterialOf(GameUtils::GetChild("Base", materials)),
                           MaterialOf(GameUtils::GetChild("Disable", materials)));
    multipleCtrl.Init(GameUtils::GetChild("multiple_parent", model),
                      GameUtils::GetChild("enable_multiple_parent", model));
    expandCtrl.Init(GameUtils::GetChild("map_more_bg", model));
    moneyCtrl.Init(GameUtils::GetChild("money_parent", model), GameUtils::GetChild("money_pool", model),
                   GameUtils::GetChild("money", templateParent));
    slotsCtrl.Init(GameUtils::GetChild("KeyboardSlots", model));

    // The template tables are shared through GameZone, so the entries of the previous scene have
    // to go before this scene's objects are entered.
    GameZone::blockTemplateKeys().clear();
    GameZone::blockTemplates().clear();
    if (SceneObject* templates = GameUtils::GetChild("Block", templateParent)) {
        for (SceneObject* t : templates->Children()) {
            int value = 0;
            // Children whose name is not a number are no templates and are passed over. If two
            // share a number, the later one ends up in the table.
            if (!ParseValue(t->Name(), value)) continue;
            GameZone::blockTemplateKeys().push_back(value);
            GameZone::blockTemplates()[value] = t;
        }
    }
    mapLockCtrl.Init(GameUtils::GetChild("map_lock", model));
    adMaxBlockCtrl.Init(GameUtils::GetChild("ad_max_block", model));
    blockOnMapLineCount.fill(0);
}

// Copies the template without a parent; SetMapBlock or SetNotMapBlock gives it one. An unknown
// value is logged and gives null, which callers have to handle.
SceneObject* GameModelManager::CreateBlock(int blockKey) {
    auto& templates = GameZone::blockTemplates();
    auto it = templates.find(blockKey);
    if (it == templates.end() || !it->second) {
        char line[64];
        std::snprintf(line, sizeof line, "No block template for value %d", blockKey);
        engine::Log::Error(line);
        return nullptr;
    }
    SceneObject* block = it->second->GetWorld().Instantiate(*it->second, nullptr);
    BlockInfo* info = block->AddComponent<BlockInfo>();
    // SetMoreIncomeValue reaches only blocks already placed or waiting, so a new block has to pick
    // up the current bonus here.
    info->UpdateMoreIncome(moreIncomeValue);
    // The name is the value in decimal, the same form in which Init reads the templates' names.
    block->SetName(std::to_string(blockKey));
    return block;
}

// The new listener is told the present state at once, so it need not wait for the next slot change
// to be right.
void GameModelManager::RegisterNotMapCanAddBlockCall(BoolListener listener) {
    NotMapCanAddBlockCall.push_back(std::move(listener));
    bool canAdd = NotInMapCanAdd();
    NotMapCanAddBlockCall.back()(canAdd);
}

// ---------------------------------------------------------------------------------------------
// Board size and open cells

void GameModelManager::SetGameLine(int targetLine, bool checkLockPos) {
    nowGameLine = targetLine;
    GameUtils::SetActive(mapLine_6, targetLine > 5);
    GameUtils::SetActive(mapLine_7, targetLine > 6);
    for (int i = 0; i < GameZone::MAP_MAX_LINE; ++i) multipleCtrl.MultipleVisible(i, i <= targetLine);
    expandCtrl.SetExpand(targetLine);
    slotsCtrl.SetGameLine(targetLine);
    if (checkLockPos) SetMapTotalUnlockPos();
}

// Rebuilds the open cells from nothing: the cells of every area whose key is not unlocked are
// gathered, then each cell up to nowGameLine is kept unless it is among them. An area starting at
// (1,4) with range_x 2 and range_z 1 closes (1,4) and (2,4).
void GameModelManager::SetMapTotalUnlockPos() {
    const std::vector<std::string>& unlocked = UserInfo::GetInstance().MapUnlockKey();
    std::vector<Vector2> locked;
    for (const auto& [key, data] : GameZone::MapLockDatas) {
        if (ContainsKey(unlocked, key)) continue;
        for (int i = 0; i < data.range_x; ++i)
            for (int j = 0; j < data.range_z; ++j)
                locked.push_back(
                    {data.startPos.x + static_cast<float>(i), data.startPos.y + static_cast<float>(j)});
    }
    MapTotalPos.clear();
    for (int y = 0; y <= nowGameLine; ++y) {
        for (int x = 0; x < GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++x) {
            Vector2 cell{static_cast<float>(x), static_cast<float>(y)};
            auto it = std::find(locked.begin(), locked.end(), cell);
            // Each board cell is visited once, so a match is no longer needed afterwards; dropping
            // it shortens the searches that follow.
            if (it != locked.end())
                locked.erase(it);
            else
                MapTotalPos.push_back(cell);
        }
    }
}

// Adds the cells of the new rows only and leaves the existing open cells as they are. Going from 5
// to 6 appends row 6; when the target is not above the old row, nothing is added.
void GameModelManager::ExpandGameLine() {
    // Read before SetGameLine, which overwrites nowGameLine; afterwards the loop would find no new
    // rows.
    int old = nowGameLine;
    int target = UserInfo::GetInstance().GameLine();
    SetGameLine(target, false);
    slotsCtrl.ExpandGameLine(target);
    for (int row = old + 1; row <= target; ++row)
        for (int x = 0; x < GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++x)
            MapTotalPos.push_back({static_cast<float>(x), static_cast<float>(row)});
}

// The open cells come from the keys stored in UserInfo, while unlocksKey goes only to the two
// display parts. The stored keys must therefore be up to date before this is called.
void GameModelManager::SetMapLock(const std::vector<std::string>& unlocksKey) {
    SetMapTotalUnlockPos();
    slotsCtrl.SetMapLock(unlocksKey);
    mapLockCtrl.SetMapLock(unlocksKey);
}

// ---------------------------------------------------------------------------------------------
// The board

void GameModelManager::OccupiedCells(const BlockData& data, Vector2 base, std::vector<Vector2>& out) {
    // The buffer is emptied first, so it can be reused between calls. Base (2,1) with offsets
    // (1,0) and (0,1) gives (2,1), (3,1), (2,2).
    out.clear();
    out.push_back(base);
    for (const Vector2& offset : data.spaceOccupyingPos) out.push_back(base + offset);
}

// Shifts the object so that its starting cell, not its origin, lands on the base cell's centre. A
// centre at (2,3) with startLocalPos (0.5,0,1) gives (1.5,2,0).
Vector3 GameModelManager::PlacementPosition(const BlockData& data, Vector2 base) const {
    Vector3 c = slotsCtrl.GetRealPos(base);
    return {c.x - data.startLocalPos.x, c.y - data.startLocalPos.z, 0.0f};
}

// Does not test whether the block fits; callers ask CanPlace first. A block that is already on the
// board must be taken out with RemoveMapBlock beforehand, or it would stand in blockInfoOnMap
// twice and be counted twice.
void GameModelManager::SetMapBlock(int targetValue, SceneObject* block, Vector2 mapPos,
                                   bool checkLineMultiple, float animationMoveTime, Listener call) {
    const BlockData* data = GameZone::FindBlockData(targetValue);
    if (!data || !block) {
        // The completion still runs when nothing can be placed, so a caller waiting for it is not
        // left hanging.
        if (call) call();
        return;
    }
    block->SetParent(blockParent, true);
    block->SetLocalRotation(Defult_Rotation);
    block->SetLocalScale({1, 1, 1});
    Vector3 target = PlacementPosition(*data, mapPos);

    BlockInfo* info = InfoOf(block);
    info->blockValue = targetValue;
    info->isInMap = true;
    info->mapPos = mapPos;
    // Clears the slot number a block may carry from waiting; the slot arrays themselves are not
    // touched here.
    info->notMapPosIdx = -1;
    info->localStartPos = data->startLocalPos;
    blockInfoOnMap.push_back(info);

    auto finish = [this, block, data, mapPos, checkLineMultiple, target, call = std::move(call)] {
        // Sets the exact end position whichever way the move went; without a tween this is the
        // only step that moves the block.
        block->SetLocalPosition(target);
        BlockOnMap(*data, mapPos, checkLineMultiple);
        if (call) call();
    };
    // With no duration the finish runs before SetMapBlock returns, which RestoreSavedBlocks relies
    // on.
    if (animationMoveTime > 0)
        engine::Runtime::Current().Tweens().LocalMove(block, target, {.duration = animationMoveTime},
                                                      std::move(finish));
    else
        finish();
}

void GameModelManager::SetMapBlock(int targetValue, BlockInfo* block, Vector2 mapPos, bool checkLineMultiple,
                                   float animationMoveTime, Listener call) {
    SetMapBlock(targetValue, block ? block->Owner() : nullptr, mapPos, checkLineMultiple, animationMoveTime,
                std::move(call));
}

// The cells go in first because both recomputations read them. With checkMapState false neither
// the income nor the saved board is touched, which suits placing many blocks in a row.
void GameModelManager::BlockOnMap(const BlockData& data, Vector2 pos, bool checkMapState) {
    occupancy_.Add(data, pos);
    if (checkMapState) {
        SetLineMultiple();
        SetEnableMoneyBlock();
        UserInfo::GetInstance().MapBlocksChange(blockInfoOnMap);
    }
}

// The block leaves the list before the cells are freed, so the recomputation at the end no longer
// sees it. The object itself is neither destroyed nor moved.
void GameModelManager::RemoveMapBlock(const std::vector<Vector2>& targetOccupyPosInMap,
                                      BlockInfo* targetBlockInfo, bool checkMapState) {
    auto it = std::find(blockInfoOnMap.begin(), blockInfoOnMap.end(), targetBlockInfo);
    if (it != blockInfoOnMap.end()) blockInfoOnMap.erase(it);
    BlockRemoveMap(targetOccupyPosInMap, checkMapState);
}

// Unlike BlockOnMap this does not write the saved board, even with checkMapState set; SaveMap does
// that.
void GameModelManager::BlockRemoveMap(const std::vector<Vector2>& targetOccupyPosInMap, bool checkMapState) {
    occupancy_.Remove(targetOccupyPosInMap);
    if (checkMapState) {
        SetLineMultiple();
        SetEnableMoneyBlock();
    }
}

// A value without block data cannot be placed anywhere.
bool GameModelManager::CanPlace(int blockValue, Vector2 checkBasePos) const {
    const BlockData* data = GameZone::FindBlockData(blockValue);
    return data && CanPlace(*data, checkBasePos);
}

bool GameModelManager::CanPlace(const BlockData& blockData, Vector2 checkBasePos) const {
    return occupancy_.Fits(blockData, checkBasePos, MapTotalPos);
}

void GameModelManager::SaveMap() {
    UserInfo::GetInstance().MapBlocksChange(blockInfoOnMap);
}

// The multiplier and the earning blocks are worked out again without saving, for use after a batch
// of unchecked changes.
void GameModelManager::CheckMapState() {
    SetLineMultiple();
    SetEnableMoneyBlock();
}

void GameModelManager::RestoreSavedBlocks() {
    UserInfo& user = UserInfo::GetInstance();
    // Copies: the lists are the saved state itself, and nothing here may change them.
    std::vector<int> keys = user.MapBlocksKey();
    std::vector<int> xs = user.MapBlocksPos_X();
    std::vector<int> ys = user.MapBlocksPos_Y();
    // The three lists are read side by side, so the shortest sets the limit: sizes 5, 5 and 4 give
    // 4 blocks.
    std::size_t count = std::min({keys.size(), xs.size(), ys.size()});
    // A saved board only ever holds blocks that fit, in the order they arrived. Blocks that do not
    // (an unknown value, cells off the board or already covered, more blocks than cells) mean the
    // save is damaged: the blocks that fit are placed, in order, until the board is full, and the
    // lists are kept aside for the next save.
    bool damaged = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (occupancy_.Size() >= MapTotalPos.size()) {
            damaged = true;
            break;
        }
        const Vector2 base{static_cast<float>(xs[i]), static_cast<float>(ys[i])};
        // Works one block at a time because each earlier block has already entered its cells; the
        // first of two overlapping blocks wins.
        if (!CanPlace(keys[i], base)) {
            damaged = true;
            continue;
        }
        SceneObject* block = CreateBlock(keys[i]);
        if (!block) continue;
        // The check is off so that a half-restored board is not written over the saved one; zero
        // duration makes the cells count before the next fit test.
        SetMapBlock(keys[i], block, base, false, 0, nullptr);
    }
    if (damaged) user.MapBlocksDamaged();
    CheckMapState();
    std::vector<int> slots = user.NotMapBlocksKey();
    bool slotsDamaged = false;  // a value that is no block: the slot stays empty
    for (int slot = 0; slot < GameZone::NOT_MAP_PLACE_COUNT && slot < static_cast<int>(slots.size());
         ++slot) {
        int value = slots[slot];
        if (value <= 0) continue;
        if (!GameZone::FindBlockData(value)) {
            slotsDamaged = true;
            continue;
        }
        SceneObject* block = CreateBlock(value);
        if (!block) continue;
        // Nothing is saved here, but the listeners are still told after each block whether a slot
        // is free.
        SetNotMapBlock(value, block, slot, 0, nullptr, false);
    }
    if (slotsDamaged) user.NotMapBlocksDamaged();
}

// ---------------------------------------------------------------------------------------------
// Waiting slots

void GameModelManager::SetNotMapBlock(int targetValue, SceneObject* block, int posIdx,
                                      float animationMoveTime, Listener call, bool saveData) {
    const BlockData* data = GameZone::FindBlockData(targetValue);
    if (!data || !block || posIdx < 0 || posIdx >= GameZone::NOT_MAP_PLACE_COUNT) {
        if (call) call();
        return;
    }
    block->SetParent(blockNotMapParent, true);
    block->SetLocalRotation(Defult_Rotation);
    block->SetLocalScale({1, 1, 1});
    Vector3 target = blockNotMapLocalPos[posIdx];

    BlockInfo* info = InfoOf(block);
    info->isInMap = false;
    info->blockValue = targetValue;
    // A waiting block has no cell, so the position left from the board is reset.
    info->mapPos = {0, 0};
    info->notMapPosIdx = posIdx;
    info->localStartPos = data->startLocalPos;
    // A block that came off the board may still wear the disabled material, which waiting blocks
    // do not use.
    info->SetMaterial(GameZone::Key_ModelBaseMat);

    auto finish = [this, block, posIdx, targetValue, target, saveData, call = std::move(call)] {
        block->SetLocalPosition(target);
        BlockNotInMap(posIdx, targetValue, block, saveData);
        if (call) call();
    };
    if (animationMoveTime > 0)
        engine::Runtime::Current().Tweens().LocalMove(block, target, {.duration = animationMoveTime},
                                                      std::move(finish));
    else
        finish();
}

void GameModelManager::SetNotMapBlock(int targetValue, BlockInfo* block, int posIdx, float animationMoveTime,
                                      Listener call, bool saveData) {
    SetNotMapBlock(targetValue, block ? block->Owner() : nullptr, posIdx, animationMoveTime, std::move(call),
                   saveData);
}

// Records value and object together, as the two arrays describe the same slot. posIdx is not
// checked here and must already be in range.
void GameModelManager::BlockNotInMap(int posIdx, int blockValue, SceneObject* block, bool saveData) {
    notMapBlockKeys[posIdx] = blockValue;
    notMapGos[posIdx] = block;
    NotMapCanAddCallInvoke(saveData);
}

// Saves before the listeners run, so one that reads the saved slots finds the new contents.
void GameModelManager::NotMapCanAddCallInvoke(bool saveData) {
    if (saveData) UserInfo::GetInstance().NotMapBlocksChange(notMapBlockKeys);
    bool canAdd = NotInMapCanAdd();
    // By index: a listener may register another one.
    for (std::size_t i = 0; i < NotMapCanAddBlockCall.size(); ++i) NotMapCanAddBlockCall[i](canAdd);
}

// With destroyGo false the object lives on, for a block that moves elsewhere. Clearing an empty
// slot is harmless but still saves.
void GameModelManager::RemoveNotMapBlock(int posIdx, bool destroyGo, bool invokeCall) {
    if (posIdx < 0 || posIdx >= GameZone::NOT_MAP_PLACE_COUNT) return;
    if (destroyGo && notMapGos[posIdx]) GameUtils::Destroy(notMapGos[posIdx]);
    notMapBlockKeys[posIdx] = -1;
    notMapGos[posIdx] = nullptr;
    // True needs no check, since this slot has just become free. The save comes last and so
    // includes whatever a listener put into the slots.
    if (invokeCall)
        for (std::size_t i = 0; i < NotMapCanAddBlockCall.size(); ++i) NotMapCanAddBlockCall[i](true);
    UserInfo::GetInstance().NotMapBlocksChange(notMapBlockKeys);
}

// Takes the lowest free slot and shows its effect. With every slot taken nothing happens and no
// object is made.
void GameModelManager::ClickNotMoneyAddBlock(int blockValue) {
    int index = -1;
    for (int i = 0; i < GameZone::NOT_MAP_PLACE_COUNT; ++i)
        if (notMapBlockKeys[i] <= 0) {
            index = i;
            break;
        }
    if (index < 0) return;
    SceneObject* block = CreateBlock(blockValue);
    if (!block) return;
    SetNotMapBlock(blockValue, block, index, 0, nullptr, true);
    PlayNotMapEffect(index);
}

// When no template exists the block is null; SetNotMapBlock then runs the completion and leaves
// the slot as it was.
void GameModelManager::NotMapAddBlock(int blockValue, int notMapPos, Listener call) {
    SceneObject* block = CreateBlock(blockValue);
    SetNotMapBlock(blockValue, block, notMapPos, 0, std::move(call), true);
}

// A request while the effect is showing is dropped and does not extend it: started at 0 s and
// asked for again at 2 s, it still ends at 3 s.
void GameModelManager::PlayNotMapEffect(int notMapPos) {
    if (notMapPos < 0 || notMapPos >= GameZone::NOT_MAP_PLACE_COUNT || blockNotMapEffectsShowing[notMapPos])
        return;
    blockNotMapEffectsShowing[notMapPos] = true;
    GameUtils::SetActive(blockNotMapEffects[notMapPos], true);
    auto hide = [this, notMapPos] {
        GameUtils::SetActive(blockNotMapEffects[notMapPos], false);
        blockNotMapEffectsShowing[notMapPos] = false;
    };
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->Delay(NotMapEffectTime, hide);
    else
        engine::Runtime::Current().Waits().WaitSeconds(modelGo, NotMapEffectTime, hide);
}

bool GameModelManager::NotInMapCanAdd() const {
    for (int key : notMapBlockKeys)
        if (key <= 0) return true;
    return false;
}

// An unknown name becomes -1, which the index version refuses.
bool GameModelManager::CanPlace(std::string_view colliderName) const {
    return CanPlace(GetNotInMapPosByName(colliderName));
}

bool GameModelManager::CanPlace(int posIdx) const {
    return posIdx >= 0 && posIdx < GameZone::NOT_MAP_PLACE_COUNT && notMapBlockKeys[posIdx] < 1;
}

int GameModelManager::GetNotInMapPosByName(std::string_view name) const {
    for (std::size_t i = 0; i < NotInMapPosNames.size(); ++i)
        if (NotInMapPosNames[i] == name) return static_cast<int>(i);
    return -1;
}

// -1 stands for an index out of range as well as for an empty slot.
int GameModelManager::GetBlockValueByNotInMapPos(int notInMapPos) const {
    if (notInMapPos < 0 || notInMapPos >= GameZone::NOT_MAP_PLACE_COUNT) return -1;
    return notMapBlockKeys[notInMapPos];
}

SceneObject* GameModelManager::GetNotInMapFirstTarget() const {
    for (SceneObject* go : notMapGos)
        if (go) return go;
    return nullptr;
}

// Moves the object only; the slot arrays, its BlockInfo and the saved state stay as they are. A
// bad argument runs the completion at once.
void GameModelManager::TweenNotInMapPos(SceneObject* block, int posIdx, float moveTime, Listener call) {
    if (!block || posIdx < 0 || posIdx >= GameZone::NOT_MAP_PLACE_COUNT) {
        if (call) call();
        return;
    }
    block->SetParent(blockNotMapParent, true);
    engine::Runtime::Current().Tweens().LocalMove(block, blockNotMapLocalPos[posIdx], {.duration = moveTime},
                                                  std::move(call));
}

// Touches only the blocks waiting at this moment; one that arrives later keeps its colliders on.
void GameModelManager::SetNotInMapDisableDrag() {
    std::vector<engine::BoxCollider*> colliders;
    for (SceneObject* go : notMapGos) {
        if (!go) continue;
        colliders.clear();
        go->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
        for (engine::BoxCollider* c : colliders)
            if (c->Enabled()) c->SetEnabled(false);
    }
}

// Switches on every collider that is off, without regard to which ones SetNotInMapDisableDrag had
// switched off.
void GameModelManager::SetNotInMapEnableDrag() {
    std::vector<engine::BoxCollider*> colliders;
    for (SceneObject* go : notMapGos) {
        if (!go) continue;
        colliders.clear();
        go->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
        for (engine::BoxCollider* c : colliders)
            if (!c->Enabled()) c->SetEnabled(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Income

void GameModelManager::SetLineMultiple() {
    multiplesEnable.clear();
    blockOnMapLineCount = occupancy_.RowCounts();
    float total = 0.0f;
    for (int row = 0; row < GameZone::MAP_MAX_LINE; ++row) {
        int count = blockOnMapLineCount[row];
        if (count == GameZone::MAP_MAX_SINGLE_LINE_COUNT) {
            // Pushed in rising row order, which FullRows promises.
            multiplesEnable.push_back(row);
        } else if (count > GameZone::MAP_MAX_SINGLE_LINE_COUNT) {
            char line[48];
            std::snprintf(line, sizeof line, "Line Count Error : %d", count);
            engine::Log::Error(line);
            if constexpr (GameConfig::DEBUG_ENABLE) {
                std::string cells;
                for (const Vector2& c : occupancy_.Cells())
                    if (static_cast<int>(c.y) == row)
                        cells +=
                            "(" + std::to_string(static_cast<int>(c.x)) + "," + std::to_string(row) + ")";
                Debuger::Log({"row ", std::to_string(row), " cells ", cells});
            }
        }
    }
    // Goes over every row, not only the full ones, so a row that has lost a cell also loses its
    // light.
    for (int row = 0; row < GameZone::MAP_MAX_LINE; ++row) {
        if (std::find(multiplesEnable.begin(), multiplesEnable.end(), row) != multiplesEnable.end()) {
            multipleCtrl.MultipleEnable(row);
            total += GameZone::LineMultiples[row];
        } else {
            multipleCtrl.MultipleDisable(row);
        }
    }
    // With no full row the sum is 0, and the factor must not fall below 1 or a tap would pay
    // nothing.
    totalMultiple_ = total < 1.0f ? 1.0f : NumberExpand::RoundToOneDecimal(total);
}

// Finds the earning blocks, then gives every block on the board the container, height and material
// of its state, so blocks that stopped earning change back too.
void GameModelManager::SetEnableMoneyBlock() {
    CheckBlockEnableMoney();
    for (BlockInfo* info : blockInfoOnMap) {
        // Comparing the round mark tells earning blocks apart without searching the earning list
        // for each one.
        if (info->earningRound == earningRound_) {
            info->SetParent(enableMoneyBlocksParent);
            info->SetLocalPosZ(enableMoneyBlocks_Z);
            info->SetMaterial(GameZone::Key_ModelBaseMat);
        } else {
            info->SetParent(blockParent);
            info->SetLocalPosZ(disableMoneyBlocks_Z);
            info->SetMaterial(GameZone::Key_ModelDisableMat);
        }
    }
    // Comes after the loop because the listener may change the board, and with it the list being
    // walked.
    if (!mapEnableMoneyBlocks.empty()) {
        // Taken out before the call, so that a one-shot set by the call itself survives.
        Listener call = std::move(OnEnableMoneyCall);
        OnEnableMoneyCall = nullptr;
        if (call) call();
    }
}

void GameModelManager::CheckBlockEnableMoney() {
    // A new round: marks of earlier searches no longer count.
    if (++earningRound_ == 0) {
        for (BlockInfo* info : blockInfoOnMap) info->earningRound = 0;
        earningRound_ = 1;
    }
    mapEnableMoneyBlocks.clear();
    // Nothing earns unless cell (0,0) is covered. The list is empty and the round is new by now,
    // so SetEnableMoneyBlock shows every block as idle.
    if (!occupancy_.Covers({0, 0})) return;
    placedBlocks_.clear();
    // Built in the order of blockInfoOnMap, because the search answers with indices that are used
    // on that list.
    for (BlockInfo* info : blockInfoOnMap) placedBlocks_.push_back({info->blockValue, info->mapPos});
    earningSearch_.Find(placedBlocks_, nowGameLine, earningIndices_);
    for (int i : earningIndices_) SetEnableMonsyBlock(blockInfoOnMap[static_cast<std::size_t>(i)]);
}

void GameModelManager::SetEnableMonsyBlock(BlockInfo* targetInfo) {
    mapEnableMoneyBlocks.push_back(targetInfo);
    targetInfo->earningRound = earningRound_;
    targetInfo->SetParent(enableMoneyBlocksParent);
}

// Updates placed and waiting blocks alike; PipeAnimation reads the stored value itself when it
// works out a payout.
void GameModelManager::SetMoreIncomeValue(float incomeValue) {
    moreIncomeValue = incomeValue;
    for (BlockInfo* info : blockInfoOnMap) info->UpdateMoreIncome(incomeValue);
    for (SceneObject* go : notMapGos)
        if (go)
            if (BlockInfo* info = go->GetComponent<BlockInfo>()) info->UpdateMoreIncome(incomeValue);
}

// Click feedback comes even when nothing earns, but then there is no payout or press. Otherwise
// the payout starts first, and the press follows as a down and an up move of the earning
// container, 0.2 s each.
void GameModelManager::AutoClick(bool isUser, Listener completedCall) {
    if (isUser) {
        BoardHooks& hooks = BoardHooks::Get();
        hooks.PlayBlockClick();
        hooks.PlayVibration();
    }
    if (mapEnableMoneyBlocks.empty()) {
        if (completedCall) completedCall();
        return;
    }
    PipeAnimation();
    BoardHooks::Get().MoneyUiDoAnimation(mapEnableMoneyBlocks);
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    // A running press is cut short: its completion is never called, this tap's takes its place.
    tweens.KillAll(enableMoneyBlocksParent);
    // A press that was cut short may leave the container partly down; the reset must follow
    // KillAll, or the old move could go on changing the height.
    enableMoneyBlocksParent->SetLocalPosition({0, 0, 0});
    pressCompletedCall_ = std::move(completedCall);
    // With reduced motion the earning blocks keep still; the press keeps its timing.
    const float down = GameZone::ReduceMotion() ? ClickUp_Z : ClickDown_Z;
    pressTween_ = tweens.LocalMoveZ(enableMoneyBlocksParent, down, {.duration = ClickMoveTime},
                                    [this] { OnPressDown(); });
}

void GameModelManager::OnPressDown() {
    pressTween_ = engine::Runtime::Current().Tweens().LocalMoveZ(
        enableMoneyBlocksParent, ClickUp_Z, {.duration = ClickMoveTime}, [this] { OnPressUp(); });
}

void GameModelManager::OnPressUp() {
    // Moved out and cleared before it is called, so a completion that starts the next tap can
    // store its own without having it wiped here.
    Listener call = std::move(pressCompletedCall_);
    pressCompletedCall_ = nullptr;
    if (call) call();
}

// The amount is the multiplier times the sum of value plus bonus over the earning blocks. Values 2
// and 4 with bonus 1 and multiplier 1.5 give (3 + 5) * 1.5 = 12.
void GameModelManager::PipeAnimation() {
    int count = static_cast<int>(mapEnableMoneyBlocks.size());
    float sum = 0.0f;
    for (BlockInfo* info : mapEnableMoneyBlocks)
        sum += moreIncomeValue + static_cast<float>(info->blockValue);
    // Fixed now: board changes during the animation do not change what this pulse pays.
    float amount = totalMultiple_ * sum;
    // Count and amount are captured by value, and the coins are credited only when the pipe
    // animation calls back.
    GameModelPipeManager::Instance().DoAnimation([this, count, amount] {
        moneyCtrl.ModelMoneyIncrease(count);
        UserInfo::GetInstance().UserCoinChange(amount, true);
    });
}

// Only the base cell is compared, so the fallback applies when no earning block has its base at
// (0,0).
Vector3 GameModelManager::GetMapZeroBlockPos() const {
    for (BlockInfo* info : mapEnableMoneyBlocks)
        if (info->mapPos == Vector2{0, 0}) return info->selfTrans->Position();
    return slotsCtrl.GetZeroPosition();
}

// The first block in the order of the earning search, or null when nothing earns.
SceneObject* GameModelManager::GetMapFirstGo() const {
    return mapEnableMoneyBlocks.empty() ? nullptr : mapEnableMoneyBlocks.front()->selfTrans;
}

// ---------------------------------------------------------------------------------------------
// Ad max block

void GameModelManager::SetAdMaxBlock(int targetValue) {
    auto& templates = GameZone::blockTemplates();
    auto it = templates.find(targetValue);
    if (it == templates.end() || !it->second) {
        adMaxBlockCtrl.Hide();
        return;
    }
    SceneObject* copy = it->second->GetWorld().Instantiate(*it->second, nullptr);
    // Only a picture of the offer: a press on it is the offer's click, never a block to drag.
    std::vector<engine::BoxCollider*> colliders;
    copy->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
    for (engine::BoxCollider* c : colliders) c->SetEnabled(false);
    adMaxBlockCtrl.SetBlock(copy);
}

}  // namespace game
