#pragma once
// The game scene's driver. At scene start it brings up the board and the scene's managers in a
// fixed order and restores the saved board; every frame it runs the automatic tapping pulse and
// turns the single pointer into actions: a tap pays, a long press lifts a block, a drag moves it,
// and a drop places it on the board, into a waiting slot, or merges it with an equal block waiting
// there. It also handles clicks on the expansion sign, the map locks and the offered block.
//
// The keyboard plays the same moves: the arrow keys move a cursor over the cells and waiting
// slots, space picks up the block under it, carries it with the cursor and drops it where a drag
// would place or merge it (on a spot where it cannot go it stays in hand, dimmed), and Escape
// puts it back. With no block in the keys' hand, Escape closes the topmost open dialog the way its
// close button does (DialogCloser). While the keys hold a block the pointer is ignored; while the
// pointer holds one the keys are.

#include <map>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "game/board/BoardCameraFit.h"
#include "game/board/GameModelKeyCursorCtrl.h"

namespace engine {
class Input;
class Camera;
class BoxCollider;
class SceneObject;
}  // namespace engine

namespace game {

class BlockInfo;

enum class RayClickType {
    None = 0,
    BlockPlace = 1,
    BlockMerge = 2,
    MapExpand = 3,
    MapUnlock = 4,
    AdMaxBlock = 5
};
enum class MousingPosState { None = 0, InMap = 1, NotInMap = 2 };

class MyTest : public engine::ComponentOf<MyTest> {
public:
    static constexpr float MouseDragingY = 0.17f;  // height at which a dragged block floats
    static constexpr float MouseUpMoveTime = 0.1f;
    static constexpr float LongPress = 0.3f;
    static constexpr float MouseDownRayDistance = 32.0f;
    static constexpr float MousingRayDistance = 8.0f;
    static const engine::Vector2 MapPosNone;
    static const unsigned MouseDownCheckLayer;
    static const unsigned MousingCheckAreaLayer;

    // The driver of the current game scene, or null.
    static MyTest* Instance();

    engine::Camera* mainCamera = nullptr;
    engine::Vector3 mainCameraPos{};
    // Frames the board for the screen's shape at the start and whenever the window is resized.
    BoardCameraFit cameraFit;
    engine::Vector2 cameraFittedFor{0, 0};
    GameModelKeyCursorCtrl keyCursor;
    RayClickType rayClickType = RayClickType::None;
    bool mousingTargetIsInMap = false;
    std::vector<engine::Vector2> mousingTargetOccupyPosInMap;
    engine::Vector2 mousingTargetBasePosInMap{-1, -1};
    int mousingTargetPosIdxNotInMap = -1;
    int mousingTargetValue = 0;
    engine::SceneObject* mousingTrans = nullptr;
    BlockInfo* mousingBlockInfo = nullptr;
    engine::Vector3 mousingTargetStartLocalPos{};
    bool mousingEnable = false;
    engine::Vector3 mouseDownScreenPos{};
    engine::Vector3 mouseDownOffestPos{};
    MousingPosState mousingPosState = MousingPosState::None;
    engine::Vector2 mousingInMapPos{-1, -1};
    int mousingNotInMapPosIdx = -1;
    std::string clickMapUnlock;
    float longPressNow = 0;
    bool isLongPress = false;
    std::map<std::pair<int, int>, bool> mapAreaCanPlaceDic;
    std::map<std::string, bool, std::less<>> notMapAreaCanPlaceDic;
    bool isAutoClick = false;
    bool isAutoClickCompleted = false;
    int AutoClickFrameUsing = 75;
    int nowAutoClickFrame = 0;

    MyTest() = default;
    MyTest(const MyTest& other);
    ~MyTest() override;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void FitCamera();
    void OnDestroy() override;

    void Init();
    void StartAutoClick();
    void StopAutoClick();
    void ResetCanAction();
    void ResetAutoClickCompleted();

    // UserInfo listeners.
    void BlockMoreIncomeBuyCountCall();
    void AutoClickSpeedBuyCountCall();
    void MapUnlock(const std::vector<std::string>& list);

    // Whether the held block is out of the board's bookkeeping, waiting for its drop.
    bool HoldingLiftedBlock() const { return lifted_; }
    // Whether that block was picked up with the keyboard.
    bool KeyHolding() const { return lifted_ && keyHeld_; }

private:
    void ResetHold();
    void OnPress(engine::Vector2 pointer);
    // The keyboard's turn; true when it takes this frame's input.
    bool HandleKeys(const engine::Input& input);
    void KeyPickUp();
    void KeyDrop();
    // The held block over the cursor's spot, and what a drop there would do.
    void FollowKeyCursor();
    void TestKeyTarget();
    void OnHold(engine::Vector2 pointer);
    void OnRelease();
    void TakeHeldBlock(engine::SceneObject* block);
    void LiftHeldBlock();
    void DragTo(engine::Vector2 pointer);
    void TestTarget();
    void TestCollider(const engine::BoxCollider& collider);
    // Places or merges the held block where the target says; false when the target is neither.
    bool DropOnTarget();
    void Place();
    void Merge();
    void PutBack(bool restoreInput);
    void ExpandClick();
    void MapLockClick();
    void AdMaxBlockClick();

    bool lifted_ = false;         // the held block has left the board or its slot and not been dropped
    bool ignoringPress_ = false;  // the current press began while input was blocked
    bool keyHeld_ = false;        // the held block was picked up with the keyboard
};

}  // namespace game
