/*
 * Runs the play scene: Start wires the managers together, and Update then drives auto clicks, the
 * camera fit and the input of each frame. Pointer and keys share one set of fields for the held
 * block, so both ways of dragging end in Place, Merge or PutBack. A target test leaves its verdict
 * in rayClickType and mousingPosState, and the drop acts on that verdict alone. A drop closes
 * input through GameZone while the block moves, and the completion of the move opens it again. The
 * lifted_ flag tells whether a block is in hand right now.
 */
#include "game/play/MyTest.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "game/ads/GameAutoAdsManager.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/board/GameModelManager.h"
#include "game/board/GameModelPipeManager.h"
#include "game/core/GameSettings.h"
#include "game/core/GameZone.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/play/PlayHooks.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
// Kept in the runtime rather than in a static, so each run has its own current driver.
struct MyTestSlot {
    MyTest* instance = nullptr;
};
}  // namespace

const engine::Vector2 MyTest::MapPosNone{-1, -1};
// What a press can hit. The drag test below uses other layers, so blocks lying on the board do not
// get in the way of finding the cell under them.
const unsigned MyTest::MouseDownCheckLayer = GameZone::LayerMask_Block | GameZone::LayerMask_Expand |
                                             GameZone::LayerMask_MapLock | GameZone::LayerMask_AdMaxBlock;
const unsigned MyTest::MousingCheckAreaLayer =
    GameZone::LayerMask_KeyboardSlot | GameZone::LayerMask_NotInMapKeyboardSlot;

// Null without a runtime, before a driver has been created and after it has gone, so callers have
// to check.
MyTest* MyTest::Instance() {
    if (!engine::Runtime::HasCurrent()) return nullptr;
    auto* slot = engine::Runtime::Current().Find<MyTestSlot>();
    return slot ? slot->instance : nullptr;
}

// A copied driver is a fresh driver.
MyTest::MyTest(const MyTest& other) : engine::ComponentOf<MyTest>(other) {}

// Covers a driver that goes without OnDestroy, and one that outlives the runtime. The comparison
// with this keeps an older driver from clearing the entry of a newer one.
MyTest::~MyTest() {
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* slot = engine::Runtime::Current().Find<MyTestSlot>(); slot && slot->instance == this)
        slot->instance = nullptr;
}

// The driver created last wins the slot.
void MyTest::OnCreate() {
    GetRuntime().Get<MyTestSlot>().instance = this;
}

void MyTest::OnDestroy() {
    auto* slot = GetRuntime().Find<MyTestSlot>();
    if (slot && slot->instance == this) slot->instance = nullptr;
}

// The order matters: the managers get their scene objects first, then Init restores the saved
// blocks into them, and the guide starts last, on a board that is filled and open to input.
void MyTest::Start() {
    engine::Runtime& runtime = GetRuntime();
    mainCamera = runtime.GetPhysics().MainCamera();
    // Frame the board before anything reads screen positions of board objects.
    cameraFit.MeasureBoard(runtime.GetWorld().Find("/model_game"), runtime.GetWorld().Find("/model_pipe"));
    FitCamera();

    GameZone::State().APP_STORE = runtime.Get<GameSettings>().StoreListingUrl();

    engine::World& world = runtime.GetWorld();
    engine::SceneObject* pool = world.Find("/GamePool");
    engine::SceneObject* model = world.Find("/model_game");
    if (pool) pool->SetActive(false);
    GameModelManager::Instance().Init(model, pool);
    GameModelPipeManager::Instance().Init(pool);
    PlayHooks& hooks = PlayHooks::Get();
    hooks.TutorialInit();
    if (UIManager* screens = UIManager::Instance()) screens->Init();
    Init();
    GameAutoAdsManager::Instance().Init();
    if (hooks.IsInGuide()) hooks.StartGuide();
}

// Sets the line count before the saved blocks are restored, and opens input only once the board is
// complete. The auto click count starts from zero.
void MyTest::Init() {
    UserInfo& user = UserInfo::GetInstance();
    GameModelManager& model = GameModelManager::Instance();
    model.SetGameLine(user.GameLine(), false);
    user.RegisterBlockMoreIncomeBuyCountCall([this] { BlockMoreIncomeBuyCountCall(); });
    user.RegisterAutoClickSpeedBuyCountCall([this] { AutoClickSpeedBuyCountCall(); });
    user.RegisterMapUnlockCall([this](const std::vector<std::string>& list) { MapUnlock(list); });
    model.RestoreSavedBlocks();
    keyCursor.Init(model);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    GameZone::SetCanAction(true);
    isAutoClick = true;
    isAutoClickCompleted = true;
    nowAutoClickFrame = 0;
}

void MyTest::BlockMoreIncomeBuyCountCall() {
    GameModelManager::Instance().SetMoreIncomeValue(GameZone::GetBlockIncomeValue());
}

// The new value is a number of frames and takes effect at the next comparison in Update; frames
// already counted are kept.
void MyTest::AutoClickSpeedBuyCountCall() {
    AutoClickFrameUsing = GameZone::GetAutoClickValue();
}

void MyTest::MapUnlock(const std::vector<std::string>& list) {
    GameModelManager::Instance().SetMapLock(list);
}

// Also marks the last click as completed, so a completion that is still outstanding cannot hold up
// the restart.
void MyTest::StartAutoClick() {
    isAutoClick = true;
    isAutoClickCompleted = true;
    nowAutoClickFrame = 0;
}

// With the count at zero and no longer rising, the comparison in Update stays false for any
// positive frame limit.
void MyTest::StopAutoClick() {
    isAutoClick = false;
    nowAutoClickFrame = 0;
}

void MyTest::ResetCanAction() {
    GameZone::SetCanAction(true);
}

// Handed to the model as the completion of a click round; until it runs, Update starts no further
// automatic round.
void MyTest::ResetAutoClickCompleted() {
    isAutoClickCompleted = true;
}

// Remembers the screen size it fitted for, which is what Update compares against. The camera
// position is read after the fit, as the fit may move the camera.
void MyTest::FitCamera() {
    if (!mainCamera) return;
    cameraFittedFor = mainCamera->ScreenSize();
    cameraFit.Apply(*mainCamera);
    mainCameraPos = mainCamera->Owner()->Position();
}

void MyTest::Update() {
    if (mainCamera) {
        // A resized window or turned screen shows up here as a different size and leads to one new
        // fit.
        engine::Vector2 screen = mainCamera->ScreenSize();
        if (screen.x != cameraFittedFor.x || screen.y != cameraFittedFor.y) FitCamera();
    }
    GameAutoAdsManager::Instance().Update();
    // Counted ahead of the input checks, so time spent with input blocked is play time too.
    PlayerStatistics::Instance().AddPlayTime(GetRuntime().Clock().DeltaTime());

    // The count goes on while a click round is still completing. If the limit is 30 and the
    // completion comes at frame 40, the next round starts in the first Update after it, which is
    // why the comparison is "at least" and not "equal".
    if (isAutoClick) ++nowAutoClickFrame;
    if (isAutoClickCompleted && nowAutoClickFrame >= AutoClickFrameUsing) {
        nowAutoClickFrame = 0;
        // Cleared before the call: should the model complete the round inside AutoClick, the
        // callback's true must not be overwritten afterwards.
        isAutoClickCompleted = false;
        GameModelManager::Instance().AutoClick(false, [this] { ResetAutoClickCompleted(); });
    }

    const engine::Input& input = GetRuntime().GetInput();
    // Escape puts back a block held with the keys first; otherwise it closes the topmost dialog
    // (as its close button does) and is spent on it, also where the dialog has no close.
    if (input.GetKeyDown(engine::Key::Escape) && !KeyHolding() && DialogCloser::Instance().CloseTopmost())
        return;
    if (!GameZone::CanAction()) {
        // A dialog that opened by itself blocks input while a block is lifted: the release will not
        // be seen, so the block goes back where it came from at once. The rest of the press is ignored.
        if (lifted_) {
            // False, because the end of this move must not open the input that something else has
            // closed. Place, Merge and PutBack clear lifted_ before they close input, so their own
            // moves do not end up here.
            PutBack(false);
            ignoringPress_ = true;
        }
        // A press that begins while input is blocked belongs to no block, even if input opens again
        // before the pointer is lifted.
        if (input.GetMouseButtonDown()) {
            // Forgets the earlier target as well, so nothing from a previous press is left to act
            // on.
            ignoringPress_ = true;
            mousingEnable = false;
            rayClickType = RayClickType::None;
        }
        return;
    }
    // A frame used by the keys is not offered to the pointer, so the two cannot act on the held
    // block in the same frame.
    if (HandleKeys(input)) return;
    if (ignoringPress_) {
        if (input.GetMouseButtonDown()) {
            ignoringPress_ = false;  // a new press after a lift we did not see
        } else {
            // The frame that sees the button up only ends the ignoring; returning here keeps
            // OnRelease from running for a press that was never taken.
            if (!input.GetMouseButton()) ignoringPress_ = false;
            return;
        }
    }

    engine::Vector2 pointer = input.MousePosition();
    // One stage a frame: the press frame only picks the target, and holding starts to count in the
    // next one.
    if (input.GetMouseButtonDown())
        OnPress(pointer);
    else if (input.GetMouseButton())
        OnHold(pointer);
    else if (input.GetMouseButtonUp())
        OnRelease();
}

// Prepares for a new hold. The two dictionaries of placement answers are valid for one hold only,
// since the board changes between drags, so they have to be emptied here.
void MyTest::ResetHold() {
    rayClickType = RayClickType::None;
    longPressNow = 0;
    isLongPress = false;
    mousingTrans = nullptr;
    mousingBlockInfo = nullptr;
    mousingEnable = false;
    lifted_ = false;
    mapAreaCanPlaceDic.clear();
    notMapAreaCanPlaceDic.clear();
    mousingPosState = MousingPosState::None;
    mousingTargetPosIdxNotInMap = -1;
    mousingNotInMapPosIdx = -1;
    keyHeld_ = false;
}

// Only records what was hit. For the expand, lock and ad targets the action waits for OnRelease,
// which does not look again at where the pointer is by then. A press that hits nothing leaves
// everything reset, so its release does nothing.
void MyTest::OnPress(engine::Vector2 pointer) {
    ResetHold();
    if (!mainCamera) return;
    engine::RaycastHit hit;
    if (!GetRuntime().GetPhysics().Raycast(mainCamera->ScreenPointToRay(pointer), MouseDownRayDistance,
                                           MouseDownCheckLayer, hit))
        return;
    const engine::BoxCollider& collider = *hit.collider;
    engine::SceneObject* object = hit.object;
    if (collider.CompareTag(GameZone::Tag_Block)) {
        // The collider sits two levels below the object that carries the BlockInfo. With a
        // shallower hierarchy the press takes nothing.
        engine::SceneObject* root = object->Parent() ? object->Parent()->Parent() : nullptr;
        if (root) TakeHeldBlock(root);
    } else if (collider.CompareTag(GameZone::Tag_MapExpand)) {
        rayClickType = RayClickType::MapExpand;
    } else if (collider.CompareTag(GameZone::Tag_MapLock)) {
        rayClickType = RayClickType::MapUnlock;
        // The parent's name is the key under which MapLockClick looks up the lock's data.
        clickMapUnlock = object->Parent() ? object->Parent()->Name() : std::string();
    } else if (collider.CompareTag(GameZone::Tag_AdMaxBlock)) {
        rayClickType = RayClickType::AdMaxBlock;
    }
}

// Returns true when the frame belongs to the keys, which includes every frame without a key while
// a block is held with them. Any key shows the cursor and uses up the frame, even one with no
// action here.
bool MyTest::HandleKeys(const engine::Input& input) {
    // A block the pointer has taken is the pointer's until it is let go.
    if (!KeyHolding() && mousingEnable && input.GetMouseButton() && !input.GetMouseButtonDown()) return false;
    // Using the pointer hides the key cursor, except while the keys hold a block, whose target the
    // cursor shows.
    if (input.GetMouseButtonDown() && !KeyHolding()) keyCursor.Show(false);
    const engine::KeySet keys = input.KeysDown();
    if (keys == 0) return KeyHolding();
    keyCursor.Show(true);
    if (input.GetKeyDown(engine::Key::Escape)) {
        if (KeyHolding()) PutBack(true);
        return true;
    }
    // Opposite keys pressed together cancel out: right and left give 1 - 1 = 0, so no step is
    // taken.
    const int dx =
        (input.GetKeyDown(engine::Key::Right) ? 1 : 0) - (input.GetKeyDown(engine::Key::Left) ? 1 : 0);
    const int dy =
        (input.GetKeyDown(engine::Key::Up) ? 1 : 0) - (input.GetKeyDown(engine::Key::Down) ? 1 : 0);
    if (dx != 0 || dy != 0) {
        // One step a frame: across first, then up or down, as a diagonal is two key presses.
        bool moved = dx != 0 && keyCursor.Move(dx, 0);
        // The vertical move stands on the left of the "or" so that it runs even when the step
        // across succeeded; the other way round, short-circuiting would skip it and lose half of a
        // diagonal.
        moved = (dy != 0 && keyCursor.Move(0, dy)) || moved;
        if (moved && KeyHolding()) {
            FollowKeyCursor();
            TestKeyTarget();
        }
    }
    if (input.GetKeyDown(engine::Key::Space)) {
        if (KeyHolding())
            KeyDrop();
        else
            KeyPickUp();
    }
    return true;
}

// Takes the block under the cursor: directly by slot index among the waiting blocks, or on the
// board by looking for the block whose occupied cells include the cursor's. An empty spot takes
// nothing.
void MyTest::KeyPickUp() {
    GameModelManager& model = GameModelManager::Instance();
    const GameModelKeyCursorCtrl::Spot& spot = keyCursor.Current();
    engine::SceneObject* block = nullptr;
    if (spot.inSlots) {
        block = model.WaitingBlocks()[static_cast<std::size_t>(spot.slot)];
    } else {
        std::vector<engine::Vector2> cells;
        for (BlockInfo* info : model.BoardBlocks()) {
            // A value without shape data has no known cells, so such a block cannot be found with
            // the keys.
            const BlockData* data = GameZone::FindBlockData(info->blockValue);
            if (!data) continue;
            cells.clear();
            GameModelManager::OccupiedCells(*data, info->mapPos, cells);
            for (engine::Vector2 c : cells)
                if (c == keyCursor.Cell()) block = info->Owner();
        }
    }
    if (!block || !mainCamera) return;
    // A block the pointer could not take (the tutorial holds the waiting blocks still by turning
    // their colliders off) cannot be taken with the keys either.
    std::vector<engine::BoxCollider*> colliders;
    block->GetComponentsInChildren<engine::BoxCollider>(colliders);
    bool takeable = false;
    for (engine::BoxCollider* c : colliders) takeable = takeable || c->Enabled();
    if (!takeable) return;
    // Has to come before the take, which sets only the fields of the block and would otherwise
    // leave the verdict and cached answers of the last hold in place.
    ResetHold();
    TakeHeldBlock(block);
    // Still false when the object has no BlockInfo; lifting would then work on null pointers.
    if (!mousingEnable) return;
    // Keys need no long press. Lifting comes before the target test because it gives up the
    // block's old place, which may then count as a target again.
    LiftHeldBlock();
    keyHeld_ = true;
    FollowKeyCursor();
    TestKeyTarget();
}

void MyTest::KeyDrop() {
    // With nowhere to go, the block stays in hand.
    DropOnTarget();
}

// False means there was no valid target and nothing was changed. The pointer's release then puts
// the block back, while the keys keep holding it.
bool MyTest::DropOnTarget() {
    switch (rayClickType) {
        case RayClickType::BlockPlace:
            Place();
            return true;
        case RayClickType::BlockMerge:
            Merge();
            return true;
        default:
            return false;
    }
}

// Shows the block where it would come to rest, not merely at the cursor: the slot's own position,
// or the position its shape takes when based on the cursor's cell. Both are local to their parent
// object, hence the TransformPoint. The cursor's own position serves when those are not available.
void MyTest::FollowKeyCursor() {
    GameModelManager& model = GameModelManager::Instance();
    const GameModelKeyCursorCtrl::Spot& spot = keyCursor.Current();
    engine::Vector3 p = keyCursor.WorldPosition();
    if (spot.inSlots) {
        if (engine::SceneObject* slots = model.WaitingSlotsObject())
            p = slots->TransformPoint(model.WaitingSlotPositions()[static_cast<std::size_t>(spot.slot)]);
    } else if (const BlockData* data = GameZone::FindBlockData(mousingTargetValue);
               data && model.BlocksObject()) {
        p = model.BlocksObject()->TransformPoint(model.PlacementPosition(*data, keyCursor.Cell()));
    }
    mousingTrans->SetPosition({p.x, MouseDragingY, p.z});
}

// The keys' counterpart of TestTarget, asking the model directly instead of casting a ray. It runs
// only on pick-up and after a step, so it caches nothing.
void MyTest::TestKeyTarget() {
    GameModelManager& model = GameModelManager::Instance();
    const GameModelKeyCursorCtrl::Spot& spot = keyCursor.Current();
    rayClickType = RayClickType::None;
    mousingPosState = MousingPosState::None;
    if (spot.inSlots) {
        mousingNotInMapPosIdx = spot.slot;
        mousingPosState = MousingPosState::NotInMap;
        // A free slot takes the block. A filled one merges if it holds the same value and that
        // value is below the maximum, as a merge doubles it. Board cells offer placement only.
        if (model.CanPlace(spot.slot))
            rayClickType = RayClickType::BlockPlace;
        else if (mousingTargetValue <= GameZone::BLOCK_VALUE_MAX - 1 &&
                 model.GetBlockValueByNotInMapPos(spot.slot) == mousingTargetValue)
            rayClickType = RayClickType::BlockMerge;
    } else if (model.CanPlace(mousingTargetValue, keyCursor.Cell())) {
        rayClickType = RayClickType::BlockPlace;
        mousingPosState = MousingPosState::InMap;
        mousingInMapPos = keyCursor.Cell();
    }
    mousingBlockInfo->SetMaterial(rayClickType != RayClickType::None ? GameZone::Key_ModelBaseMat
                                                                     : GameZone::Key_ModelDisableMat);
}

// Notes all that is needed to drag the block and to return it: the base cell and occupied cells
// for a board block, the slot index for a waiting one. Needs mainCamera, which both callers check.
// Without a BlockInfo it returns early and mousingEnable stays false.
void MyTest::TakeHeldBlock(engine::SceneObject* block) {
    BlockInfo* info = block->GetComponent<BlockInfo>();
    if (!info) return;
    mousingTrans = block;
    mousingBlockInfo = info;
    mousingTargetStartLocalPos = info->localStartPos;
    mousingTargetValue = info->blockValue;
    mousingTargetIsInMap = info->isInMap;
    mousingTargetOccupyPosInMap.clear();
    if (info->isInMap) {
        mousingTargetBasePosInMap = info->mapPos;
        // The cells are what lifting and merging clear on the board. A value without shape data
        // counts as its base cell alone.
        if (const BlockData* data = GameZone::FindBlockData(info->blockValue))
            GameModelManager::OccupiedCells(*data, info->mapPos, mousingTargetOccupyPosInMap);
        else
            mousingTargetOccupyPosInMap.push_back(info->mapPos);
        mousingTargetPosIdxNotInMap = -1;
    } else {
        mousingTargetPosIdxNotInMap = info->notMapPosIdx;
    }
    engine::Vector3 p = block->Position();
    // Projected at the floating height, so that the depth in z is the one DragTo needs to turn
    // screen points back into world points.
    mouseDownScreenPos = mainCamera->WorldToScreenPoint({p.x, MouseDragingY, p.z});
    engine::Vector2 pointer = GetRuntime().GetInput().MousePosition();
    // Keeps the block from jumping to the pointer. With the block at (300, 500) on screen and the
    // press at (310, 480), the offset is (-10, 20); a pointer at (400, 600) then puts the block at
    // (390, 620).
    mouseDownOffestPos = mouseDownScreenPos - engine::Vector3{pointer.x, pointer.y, 0};
    mousingEnable = true;
}

void MyTest::LiftHeldBlock() {
    isLongPress = true;
    // Differs from isLongPress: this flag falls as soon as the block leaves the hand, while
    // isLongPress stays until the next ResetHold and so keeps a finished drag from being taken for
    // a short click.
    lifted_ = true;
    // Detached so that board or slot transforms no longer move it; DragTo and FollowKeyCursor set
    // its world position.
    mousingTrans->SetParent(nullptr, true);
    mousingBlockInfo->SetMaterial(GameZone::Key_ModelDisableMat);
    GameModelManager& model = GameModelManager::Instance();
    if (mousingTargetIsInMap)
        model.RemoveMapBlock(mousingTargetOccupyPosInMap, mousingBlockInfo, true);
    else
        // The slot is free from now on: its listeners hear it, so the buy buttons look usable again.
        model.RemoveNotMapBlock(mousingTargetPosIdxNotInMap, false, true);
}

void MyTest::OnHold(engine::Vector2 pointer) {
    if (!mousingEnable || !mousingTrans) return;
    if (!isLongPress) {
        // Adds up frame times, so the delay does not depend on the frame rate. In the frame that
        // reaches the limit the block is lifted and already follows the pointer.
        longPressNow += GetRuntime().Clock().DeltaTime();
        if (longPressNow >= LongPress) LiftHeldBlock();
        if (!isLongPress) return;
    }
    if (!lifted_) return;  // already dropped; waiting for the next press
    DragTo(pointer);
    TestTarget();
}

// Turns the pointer plus the offset from the press into a world point at the remembered depth,
// then pins the block to the floating height.
void MyTest::DragTo(engine::Vector2 pointer) {
    engine::Vector3 screen{pointer.x + mouseDownOffestPos.x, pointer.y + mouseDownOffestPos.y,
                           mouseDownScreenPos.z};
    engine::Vector3 p = mainCamera->ScreenToWorldPoint(screen);
    if (p.y - MouseDragingY >= 0) {
        // Seen at a slant, a point above the floating height sits further back than it looks:
        // push it away from the camera by its height times the tangent of the view angle.
        engine::Vector3 toPoint = p - mainCamera->Owner()->Position();
        // Rounding can take the product slightly past 1, where acos has no result, so the value is
        // clamped before the call.
        float cosA = engine::Dot(toPoint.Normalized(), engine::Vector3{0, -1, 0});
        float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosA))) * engine::kRad2Deg;
        // At a view angle of 45 degrees from straight down the tangent is 1, so a point 0.5 above
        // the floating height moves 0.5 further along z.
        p.z += (p.y - MouseDragingY) * std::tan(a * 3.1415927f / 180.0f);
    }
    mousingTrans->SetPosition({p.x, MouseDragingY, p.z});
}

// Starts from no target every time, so a block dragged off a valid spot loses it at once. A ray
// straight down from the block finds the cell or slot, and the material shows whether letting go
// now would drop it.
void MyTest::TestTarget() {
    rayClickType = RayClickType::None;
    mousingPosState = MousingPosState::None;
    engine::Vector3 q = mousingTrans->Position();
    engine::Vector3 origin = q;
    // From RAY_Z on, the ray leaves from a point shifted by the block's start offset instead of
    // its origin. A block at x 2, z 5 with an offset of 0.5 in both is tested at x 1.5, z 5.5: x
    // is subtracted, z added.
    if (q.z >= GameZone::RAY_Z)
        origin = {q.x - mousingTargetStartLocalPos.x, q.y, q.z + mousingTargetStartLocalPos.z};
    engine::RaycastHit hit;
    if (GetRuntime().GetPhysics().Raycast(engine::Ray{origin, {0, -1, 0}}, MousingRayDistance,
                                          MousingCheckAreaLayer, hit))
        TestCollider(*hit.collider);
    mousingBlockInfo->SetMaterial(rayClickType != RayClickType::None ? GameZone::Key_ModelBaseMat
                                                                     : GameZone::Key_ModelDisableMat);
}

// Turns the collider that was hit into a drop verdict. A refused board cell leaves the verdict at
// none; a filled slot may still allow a merge.
void MyTest::TestCollider(const engine::BoxCollider& collider) {
    GameModelManager& model = GameModelManager::Instance();
    engine::SceneObject* parent = collider.Owner()->Parent();
    const std::string& name = parent ? parent->Name() : collider.Owner()->Name();
    if (collider.CompareTag(GameZone::Tag_KeyboardSlot)) {
        const auto& names = GameZone::slotsNameToMapPos();
        auto it = names.find(name);
        // An unknown name becomes (-1, -1) and is turned away by the next check, before the model
        // is asked about a cell that does not exist.
        engine::Vector2 cell = it == names.end() ? MapPosNone : it->second;
        if (cell.x < 0 || cell.y < 0) return;
        auto key = std::make_pair(static_cast<int>(cell.x), static_cast<int>(cell.y));
        auto cached = mapAreaCanPlaceDic.find(key);
        // The pointer rests on one cell for many frames, so the model is asked once per cell and
        // hold; the assignment both stores the answer and yields it.
        bool canPlace = cached != mapAreaCanPlaceDic.end()
                            ? cached->second
                            : (mapAreaCanPlaceDic[key] = model.CanPlace(mousingTargetValue, cell));
        if (canPlace) {
            rayClickType = RayClickType::BlockPlace;
            mousingPosState = MousingPosState::InMap;
            mousingInMapPos = cell;
        }
    } else if (collider.CompareTag(GameZone::Tag_NotMapKeyboardSlot)) {
        mousingNotInMapPosIdx = model.GetNotInMapPosByName(name);
        auto cached = notMapAreaCanPlaceDic.find(name);
        bool free = cached != notMapAreaCanPlaceDic.end()
                        ? cached->second
                        : (notMapAreaCanPlaceDic[name] = model.CanPlace(std::string_view(name)));
        // A name the model does not know gives a negative index, and then no verdict is set,
        // whatever the cached answer says.
        if (mousingNotInMapPosIdx >= 0) {
            mousingPosState = MousingPosState::NotInMap;
            if (free)
                rayClickType = RayClickType::BlockPlace;
            else if (mousingTargetValue <= GameZone::BLOCK_VALUE_MAX - 1 &&
                     model.GetBlockValueByNotInMapPos(mousingNotInMapPosIdx) == mousingTargetValue)
                rayClickType = RayClickType::BlockMerge;
        }
    }
}

// The click targets come first because they hold no block. Placing and merging fall through to the
// drop at the end, which needs a block still in hand.
void MyTest::OnRelease() {
    switch (rayClickType) {
        case RayClickType::MapExpand:
            ExpandClick();
            return;
        case RayClickType::MapUnlock:
            MapLockClick();
            return;
        case RayClickType::AdMaxBlock:
            AdMaxBlockClick();
            return;
        default:
            break;
    }
    if (!mousingEnable) return;
    // Let go before the long press was reached: the press on a block counts as a manual click and
    // the block never left its place.
    if (!isLongPress) {
        GameModelManager::Instance().AutoClick(true, [this] { ResetAutoClickCompleted(); });
        return;
    }
    if (!lifted_) return;
    if (!DropOnTarget()) PutBack(true);
}

// Input stays closed until the move completes and ResetCanAction runs, so no second drag can start
// while this block is still travelling.
void MyTest::Place() {
    lifted_ = false;
    GameZone::SetCanAction(false);
    GameModelManager& model = GameModelManager::Instance();
    auto done = [this] { ResetCanAction(); };
    if (mousingPosState == MousingPosState::InMap)
        model.SetMapBlock(mousingTargetValue, mousingTrans, mousingInMapPos, true, MouseUpMoveTime, done);
    else
        model.SetNotMapBlock(mousingTargetValue, mousingTrans, mousingNotInMapPosIdx, MouseUpMoveTime, done,
                             true);
    if (mousingTargetIsInMap) model.SaveMap();
}

// Merging happens in the waiting slots only. The held block glides to the slot first, and only on
// arrival are both old blocks replaced by one of twice the value.
void MyTest::Merge() {
    lifted_ = false;
    GameZone::SetCanAction(false);
    GameModelManager& model = GameModelManager::Instance();
    // The move's completion works on what this drag held, not on whatever a later press holds.
    engine::SceneObject* block = mousingTrans;
    BlockInfo* info = mousingBlockInfo;
    bool fromBoard = mousingTargetIsInMap;
    std::vector<engine::Vector2> cells = mousingTargetOccupyPosInMap;
    int slot = mousingNotInMapPosIdx;
    int value = mousingTargetValue;
    model.TweenNotInMapPos(block, slot, MouseUpMoveTime, [this, block, info, fromBoard, cells, slot, value] {
        GameModelManager& m = GameModelManager::Instance();
        GetRuntime().GetWorld().Destroy(block);
        if (fromBoard) m.RemoveMapBlock(cells, info, false);
        // The slot is emptied before the new block is added to it. Two blocks of 8 leave here as
        // one of 16, and input opens only when that block's own completion runs.
        m.RemoveNotMapBlock(slot, true, false);
        m.NotMapAddBlock(value * 2, slot, [this] { ResetCanAction(); });
        m.PlayNotMapEffect(slot);
        if (fromBoard) m.SaveMap();
        PlayerStatistics::Instance().BlockMerged();
        GameMergeAfterManager::Instance().OnMergeCheck(value * 2);
    });
}

// Returns the block to the base cell or slot noted by TakeHeldBlock. With restoreInput, input is
// closed for the move and opened at its end; without it the completion is empty and the input
// state is left alone.
void MyTest::PutBack(bool restoreInput) {
    lifted_ = false;
    GameModelManager& model = GameModelManager::Instance();
    GameModelManager::Listener done;
    if (restoreInput) {
        GameZone::SetCanAction(false);
        done = [this] { ResetCanAction(); };
    }
    if (mousingTargetIsInMap)
        model.SetMapBlock(mousingTargetValue, mousingTrans, mousingTargetBasePosInMap, true, MouseUpMoveTime,
                          done);
    else
        model.SetNotMapBlock(mousingTargetValue, mousingTrans, mousingTargetPosIdxNotInMap, MouseUpMoveTime,
                             done, true);
}

void MyTest::ExpandClick() {
    SoundManager::GetInstance().PlayUIBtnClick();
    UserInfo& user = UserInfo::GetInstance();
    int line = user.GameLine();
    auto it = GameZone::UnlockGameLineCost.find(line + 1);
    if (it == GameZone::UnlockGameLineCost.end()) return;
    if (!user.CoinCost(static_cast<float>(it->second))) return;
    user.SetGameLine(line + 1);
    GameModelManager::Instance().ExpandGameLine();
}

// Acts on the name noted at the press. The board is not touched here: its locks are set by
// MapUnlock, which Init registered with UserInfo.
void MyTest::MapLockClick() {
    SoundManager::GetInstance().PlayUIBtnClick();
    const MapLockData* lock = GameZone::FindMapLockData(clickMapUnlock);
    if (!lock) return;
    std::string key = clickMapUnlock;
    if (lock->unlockType == UnlockType::Money) {
        if (UserInfo::GetInstance().CoinCost(lock->unlockCost)) UserInfo::GetInstance().MapUnlock(key);
    } else {
        // The key is taken now: the video's answer comes frames later.
        GameZone::ShowISRewardVideo([key](bool completed) {
            if (completed) UserInfo::GetInstance().MapUnlock(key);
        });
    }
}

void MyTest::AdMaxBlockClick() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Checked before the video too, so the player does not watch one for a block that has nowhere
    // to go.
    if (!GameModelManager::Instance().NotInMapCanAdd()) return;
    GameZone::ShowISRewardVideo([](bool completed) {
        if (!completed) return;
        GameModelManager& model = GameModelManager::Instance();
        // Should the slots have filled up meanwhile, the offer stays rather than being lost.
        if (!model.NotInMapCanAdd()) return;
        UserInfo& user = UserInfo::GetInstance();
        // The offered value is read before it is reset; in the reverse order the block would be
        // added with -1.
        model.ClickNotMoneyAddBlock(user.MergeAdBlockValue());
        user.SetMergeAdBlockValue(-1);
        GameMergeAfterManager::Instance().CheckGameShowAdMax();
    });
}

}  // namespace game
