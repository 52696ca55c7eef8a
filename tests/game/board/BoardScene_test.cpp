// The board's scene data against what the code and the pointer controller rely on: names, tags
// and layers, the cell geometry, where a placed block's cells land, and what the camera sees.

#include <algorithm>
#include <cmath>
#include <string>

#include "BoardFixture.h"
#include "engine/animation/Animation.h"
#include "engine/core/Platform.h"
#include "engine/math/Ray.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "game/board/BoardCameraFit.h"

namespace game::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

class BoardSceneTest : public BoardFixture {};

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

TEST_F(BoardSceneTest, EveryCellIsRecordedWithItsColliderCentre) {
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 8; ++y) {
            std::string name = std::to_string(x) + "_" + std::to_string(y);
            engine::SceneObject* cell = Find("/model_game/KeyboardSlots/" + name);
            ASSERT_NE(cell, nullptr) << name;
            engine::SceneObject* collider = cell->FindChild("Collider");
            ASSERT_NE(collider, nullptr) << name;
            EXPECT_EQ(collider->Tag(), GameZone::Tag_KeyboardSlot);
            EXPECT_EQ(collider->Layer(), GameZone::Layer_KeyboardSlot);
            EXPECT_NE(collider->GetComponent<engine::BoxCollider>(), nullptr);
            EXPECT_EQ(GameZone::slotsNameToMapPos()[name], (Vector2{float(x), float(y)}));
            // Cell pitch 0.195 from (-0.6, 0.202) in the board's frame (docs/board.md).
            EXPECT_TRUE(Near(Board().SlotsCtrl().GetRealPos({float(x), float(y)}),
                             {-0.6f + 0.195f * x, 0.202f + 0.195f * y, 0}))
                << name;
        }
    EXPECT_EQ(Board().SlotsCtrl().GetRealPos({7, 0}), (Vector3{0, 0, 0}));
    EXPECT_EQ(Board().SlotsCtrl().GetRealPos({-1, 3}), (Vector3{0, 0, 0}));
}

TEST_F(BoardSceneTest, RowsRunAwayFromTheCameraAndColumnsToTheScreensLeft) {
    Vector3 c00 = Board().SlotsCtrl().GetZeroPosition();
    EXPECT_TRUE(Near(c00, {0.6f, 0, 0.202f}));
    EXPECT_TRUE(Near(Find("/model_game/KeyboardSlots/0_1")->Position() - c00, {0, 0, 0.195f}));
    EXPECT_TRUE(Near(Find("/model_game/KeyboardSlots/1_0")->Position() - c00, {-0.195f, 0, 0}));
    // Row 0's front edge sits just behind the controller's depth threshold, so a block over the
    // board is tested from its base cell and one in front of it from its pivot.
    EXPECT_GT(c00.z - 0.0975f, GameZone::RAY_Z);
    EXPECT_LT(c00.z - 0.0975f, GameZone::RAY_Z + 0.01f);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(Find("/model_game/block_not_in_map")->Child(i)->Position().z, GameZone::RAY_Z);
}

TEST_F(BoardSceneTest, EveryTemplateCoversItsCellsAndFindsItsBaseFromThePivot) {
    ASSERT_EQ(GameZone::blockTemplateKeys().size(), 13u);
    for (const auto& [value, data] : GameZone::blockDatas) {
        SCOPED_TRACE(value);
        ASSERT_EQ(GameZone::blockTemplates().count(value), 1u);
        BlockInfo* info = Place(value, 2, 3);
        engine::SceneObject* block = info->Owner();
        std::vector<engine::BoxCollider*> colliders;
        block->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
        ASSERT_EQ(colliders.size(), data.spaceOccupyingPos.size() + 1);
        for (engine::BoxCollider* c : colliders) {
            EXPECT_EQ(c->Tag(), GameZone::Tag_Block);
            EXPECT_EQ(c->Layer(), GameZone::Layer_Block);
            EXPECT_EQ(c->Owner()->Parent()->Parent(), block);  // two levels below the root
        }
        EXPECT_NE(block->Find("UITransform/UI/Parent"), nullptr);
        // The controller's ray start for a block at q: (q.x - start.x, q.y, q.z + start.z).
        Vector3 q = block->Position();
        Vector3 base = Find("/model_game/KeyboardSlots/2_3")->Position();
        EXPECT_NEAR(q.x - data.startLocalPos.x, base.x, 0.01f);
        EXPECT_NEAR(q.z + data.startLocalPos.z, base.z, 0.01f);
        // Each box stands above the cell it covers.
        std::vector<Vector2> cells;
        GameModelManager::OccupiedCells(data, {2, 3}, cells);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Vector3 box = colliders[i]->Owner()->Position();
            std::string cellName = std::to_string(int(cells[i].x)) + "_" + std::to_string(int(cells[i].y));
            Vector3 cell = Find("/model_game/KeyboardSlots/" + cellName)->Position();
            EXPECT_NEAR(box.x, cell.x, 0.005f) << cellName;
            EXPECT_NEAR(box.z, cell.z, 0.005f) << cellName;
            EXPECT_GT(box.y, 0.0f) << cellName;
        }
        Lift(info);
        World().Destroy(block);
    }
}

TEST_F(BoardSceneTest, ADownwardRayFromADraggedBlocksBaseFindsTheCellUnderIt) {
    // A dragged block floats at height 0.17; the controller casts down 8 units on the cell and
    // slot layers.
    Unlock("Lock_4");
    const std::uint32_t mask = GameZone::LayerMask_KeyboardSlot | GameZone::LayerMask_NotInMapKeyboardSlot;
    for (Vector2 cell : Board().OpenCells()) {
        Vector3 centre = Board().SlotsCtrl().SlotGo(cell)->Position();
        engine::RaycastHit hit;
        ASSERT_TRUE(
            runtime.GetPhysics().Raycast(engine::Ray({centre.x, 0.17f, centre.z}, {0, -1, 0}), 8, mask, hit));
        EXPECT_EQ(hit.object->Tag(), GameZone::Tag_KeyboardSlot);
        EXPECT_EQ(GameZone::slotsNameToMapPos()[hit.object->Parent()->Name()], cell);
    }
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject* slot = Find("/model_game/block_not_in_map")->Child(i);
        Vector3 p = slot->Position();
        engine::RaycastHit hit;
        ASSERT_TRUE(runtime.GetPhysics().Raycast(engine::Ray({p.x, 0.17f, p.z}, {0, -1, 0}), 8, mask, hit));
        EXPECT_EQ(hit.object->Tag(), GameZone::Tag_NotMapKeyboardSlot);
        EXPECT_EQ(Board().GetNotInMapPosByName(hit.object->Parent()->Name()), i);
    }
    // A locked cell is hidden: nothing answers there.
    Vector3 locked = Board().SlotsCtrl().SlotGo({0, 3})->Position();
    engine::RaycastHit hit;
    EXPECT_FALSE(
        runtime.GetPhysics().Raycast(engine::Ray({locked.x, 0.17f, locked.z}, {0, -1, 0}), 8, mask, hit));
}

TEST_F(BoardSceneTest, TheCameraSeesBlocksLocksTheSignAndTheOfferInsideTheScreen) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const std::uint32_t pressMask = GameZone::LayerMask_Block | GameZone::LayerMask_Expand |
                                    GameZone::LayerMask_MapLock | GameZone::LayerMask_AdMaxBlock;
    auto pressAt = [&](Vector3 world, std::string* tag) {
        Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_GT(screen.x, 0.04f * 1080);
        EXPECT_LT(screen.x, 0.96f * 1080);
        EXPECT_GT(screen.y, 0.15f * 1920);
        EXPECT_LT(screen.y, 0.86f * 1920);
        engine::RaycastHit hit;
        if (!runtime.GetPhysics().Raycast(camera->ScreenPointToRay({screen.x, screen.y}), 32, pressMask, hit))
            return static_cast<engine::SceneObject*>(nullptr);
        *tag = hit.object->Tag();
        return hit.object;
    };
    std::string tag;
    // A block on every corner of the six starting rows that is open.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{1, 2}}) {
        BlockInfo* info = Place(1, x, y);
        engine::SceneObject* hit = pressAt(info->Owner()->Position() + Vector3{0, 0.05f, 0}, &tag);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(tag, GameZone::Tag_Block);
        EXPECT_EQ(hit->Parent()->Parent(), info->Owner());
    }
    for (const auto& [key, data] : GameZone::MapLockDatas) {
        engine::SceneObject* hit = pressAt(Find("/model_game/map_lock/" + key)->Position(), &tag);
        ASSERT_NE(hit, nullptr) << key;
        EXPECT_EQ(tag, GameZone::Tag_MapLock);
        EXPECT_EQ(hit->Parent()->Name(), key);
    }
    // The sign's face, a little above the board's surface.
    ASSERT_NE(pressAt(Find("/model_game/map_more_bg")->Position() + Vector3{0, 0.1f, 0}, &tag), nullptr);
    EXPECT_EQ(tag, GameZone::Tag_MapExpand);
    User().SetMergeAdBlockValue(16);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    ASSERT_NE(pressAt(Find("/model_game/ad_max_block/pos")->Position(), &tag), nullptr);
    EXPECT_EQ(tag, GameZone::Tag_AdMaxBlock);
}

// At every window shape from 9:21 to 16:9 the fitted camera keeps the board, the slots' pads, the
// multiplier column and the pipe inside the area between the coin bar and the tool buttons, and
// the board fills that area on one axis instead of floating small in the middle.
TEST_F(BoardSceneTest, TheFittedCameraFillsTheFreeAreaAtEveryWindowShape) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    auto* platform = dynamic_cast<engine::HeadlessPlatform*>(&runtime.GetPlatform());
    ASSERT_NE(platform, nullptr);
    BoardCameraFit fit;
    fit.MeasureBoard(Find("/model_game"), Find("/model_pipe"));
    const Vector3 pad0 = Find("/model_game/block_not_in_map/NotMapSlot_0")->Position();
    const Vector3 pad2 = Find("/model_game/block_not_in_map/NotMapSlot_2")->Position();
    const Vector3 riser = Find("/model_pipe/Riser")->Position();
    const Vector3 inView[] = {
        Find("/model_game/KeyboardSlots/0_0")->Position(),
        Find("/model_game/KeyboardSlots/6_7")->Position(),
        Find("/model_game/KeyboardSlots/6_0")->Position(),
        Find("/model_game/KeyboardSlots/0_7")->Position(),
        pad0 + Vector3{-0.3f, 0, -0.33f},
        pad2 + Vector3{0.3f, 0, -0.33f},
        Find("/model_game/multiple_parent/multiple_7")->Position(),
        riser + Vector3{0, 0.4f, 0},
    };
    struct Shape {
        float w, h;
        float top;  // the coin bar's lower edge, pixels from the top
    };
    for (Shape s : {Shape{1080, 2520, 200}, Shape{540, 1170, 100}, Shape{1080, 1920, 200},
                    Shape{1280, 720, 75}, Shape{1920, 1080, 112.5f}}) {
        SCOPED_TRACE(std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
        platform->SetScreenSize({s.w, s.h});
        fit.Apply(*camera);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (Vector3 p : inView) {
            Vector3 q = camera->WorldToScreenPoint(p);
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        // Inside: 2.5 % side margins, above the bottom 16 %, below the coin bar.
        EXPECT_GE(x0, 0.025f * s.w - 1);
        EXPECT_LE(x1, 0.975f * s.w + 1);
        EXPECT_GE(y0, 0.16f * s.h - 1);
        EXPECT_LE(y1, s.h - s.top + 1);
        // Filling: the span of these points covers most of the free width or height.
        EXPECT_TRUE(x1 - x0 > 0.85f * 0.95f * s.w || y1 - y0 > 0.75f * (0.84f * s.h - s.top))
            << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    }
}

// A press on the seam between a block's two cubes picks the block: its pick area has no gap.
TEST_F(BoardSceneTest, APressOnTheSeamBetweenABlocksCellsPicksTheBlock) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    BlockInfo* info = Place(2, 2, 0);
    engine::SceneObject* cubes = info->Owner()->FindChild("Model");
    ASSERT_NE(cubes, nullptr);
    Vector3 seam = (cubes->Child(0)->Position() + cubes->Child(1)->Position()) * 0.5f + Vector3{0, 0.05f, 0};
    Vector3 screen = camera->WorldToScreenPoint(seam);
    engine::RaycastHit hit;
    ASSERT_TRUE(runtime.GetPhysics().Raycast(camera->ScreenPointToRay({screen.x, screen.y}), 32,
                                             GameZone::LayerMask_Block, hit));
    EXPECT_EQ(hit.object->Parent()->Parent(), info->Owner());
}

TEST_F(BoardSceneTest, ThePipeTemplateHasItsFlowingClipAndThePoolIsSeparate) {
    engine::SceneObject* pipe = Find("/model_pipe");
    ASSERT_NE(pipe, nullptr);
    auto* animation = pipe->GetComponent<engine::Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_FALSE(animation->clips.empty());
    EXPECT_NEAR(animation->clips[0].length, 0.6f, 0.11f);
    EXPECT_EQ(animation->clips[0].endEvent, "AnimationCompleted");
    EXPECT_FALSE(Find("/GamePool")->ActiveSelf());
    EXPECT_FALSE(Find("/model_game/Prefab")->ActiveInHierarchy());
    EXPECT_FALSE(Find("/model_game/money_pool")->ActiveInHierarchy());
}

}  // namespace
}  // namespace game::testing
