// The board's calls up into the screens, through the session wiring: money pop-ups over the
// earning blocks of a tap, rising in the overlay and parked again, and the offered block's mark.

#include "game/session/GameWiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Platform.h"
#include "engine/physics/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/board/BoardCameraFit.h"
#include "game/board/BoardFixture.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/MoneyUIUpManager.h"
#include "game/ui/UiComponents.h"

namespace game {
namespace {

using engine::Vector2;
using engine::Vector3;

class BoardWiringTest : public testing::BoardFixture {
protected:
    // The game scene's order: the scene, the overlay, the board (which hands its pop-up template
    // over while it sets up), then the screens.
    void SetUp() override {
        RegisterUiComponents(runtime.GetResources().Components());
        CoroutineUtils::CreatePersistent(World());
        std::string error;
        ASSERT_TRUE(runtime.Scenes().LoadScene("board", &error)) << error;
        canvas = World().Instantiate(*runtime.GetResources().Template("ui/game_canvas"));
        InstallGameWiring();
        pool = Find("/GamePool");
        pool->SetActive(false);
        model = Find("/model_game");
        Board().Init(model, pool);
        GameModelPipeManager::Instance().Init(pool);
        GameUIManager::Instance().InitUI(canvas);
        StartBoard();
    }
    std::vector<std::string> PopUpTexts() {
        std::vector<std::string> out;
        for (engine::SceneObject* p : Find("/GameCanvas/MoneyUI")->Children())
            out.push_back(p->GetComponentInChildren<engine::Text>(true)->text);
        return out;
    }
    engine::SceneObject* canvas = nullptr;
};

TEST_F(BoardWiringTest, EveryTapShowsOnePopUpPerEarningBlockFromAWarmPool) {
    MoneyUIUpManager& popUps = MoneyUIUpManager::Instance();
    ASSERT_NE(popUps.uiTemplate, nullptr) << "the board handed its template over";
    EXPECT_EQ(popUps.poolsParent->Parent(), pool);
    Place(2, 0, 0);
    Place(1, 2, 0);
    Place(1, 5, 5);  // not connected to the inlet: no pop-up
    ASSERT_EQ(Earning().size(), 2u);

    Board().AutoClick(true, {});
    EXPECT_EQ(PopUpTexts(), (std::vector<std::string>{"$2", "$1"}));
    runtime.StepFrames(25);
    EXPECT_TRUE(PopUpTexts().empty());
    EXPECT_EQ(popUps.Pools.size(), 2u);

    for (int i = 0; i < 3; ++i) {
        runtime.StepFrames(40);
        Board().AutoClick(true, {});
        EXPECT_EQ(PopUpTexts().size(), 2u);
        runtime.StepFrames(25);
    }
    runtime.StepFrames(60);  // the last payout's pipe and coins have settled
    EXPECT_EQ(popUps.Pools.size(), 2u);
    EXPECT_EQ(Find("/GamePool/MoneyUIUp")->ChildCount(), 2) << "no tap after the first made a pop-up";
}

// A box on the overlay's plane, in its own units.
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where a flat text's box is seen on the overlay's plane at height planeY: its corners projected
// from the camera onto that plane, in the overlay's units.
Box SeenBox(engine::SceneObject* text, engine::SceneObject* overlay, Vector3 eye, float planeY) {
    const Vector2 size = text->GetComponent<engine::RectTransform>()->sizeDelta;
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            const Vector3 p = text->TransformPoint({sx * size.x, sy * size.y, 0});
            const Vector3 q = eye + (p - eye) * ((eye.y - planeY) / (eye.y - p.y));
            const Vector3 c = overlay->InverseTransformPoint(q);
            box = {std::min(box.x0, c.x), std::min(box.y0, c.y), std::max(box.x1, c.x),
                   std::max(box.y1, c.y)};
        }
    return box;
}

// Every free cell holds an earning block, so each shown lock has blocks right under it; a tap's
// pop-ups, seen from the camera framed for each window shape, never cover a lock's price or
// caption at any frame of their rise. The first case shows the locks over rows 0 and 2, the
// second (two locks opened) the ones over rows 2 and 3.
TEST_F(BoardWiringTest, ATapsPopUpsNeverCoverALocksLabel) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    auto* platform = dynamic_cast<engine::HeadlessPlatform*>(&runtime.GetPlatform());
    ASSERT_NE(platform, nullptr);
    BoardCameraFit fit;
    fit.MeasureBoard(Find("/model_game"), Find("/model_pipe"));
    struct Case {
        const char* what;
        std::vector<std::string> opened;
        Vector2 screen;
    };
    const Case cases[] = {
        {"all locked, 540x960", {}, {540, 960}},
        {"all locked, 1080x2520", {}, {1080, 2520}},
        {"all locked, 1280x720", {}, {1280, 720}},
        {"two opened, 540x960", {"Lock_0", "Lock_4"}, {540, 960}},
        {"two opened, 1920x1080", {"Lock_0", "Lock_4"}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& key : c.opened) Unlock(key);
        platform->SetScreenSize(c.screen);
        fit.Apply(*camera);
        const Vector3 eye = camera->Owner()->Position();
        std::vector<std::pair<engine::SceneObject*, Box>> labels;
        for (engine::SceneObject* mark : Find("/GameCanvas/InMap/MapLock")->Children()) {
            if (!mark->ActiveInHierarchy()) continue;
            for (engine::SceneObject* t : mark->Children())
                if (t->GetComponent<engine::Text>())
                    labels.push_back({t, SeenBox(t, canvas, eye, t->Position().y)});
        }
        ASSERT_EQ(labels.size(), 5u - c.opened.size());
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 6; ++y)
                if (Board().CanPlace(1, {float(x), float(y)})) Place(1, x, y);
        Board().AutoClick(true, {});
        engine::SceneObject* shown = Find("/GameCanvas/MoneyUI");
        ASSERT_GE(shown->ChildCount(), 11) << "one pop-up per earning block";
        int covered = 0;
        for (int f = 0; f < 30 && shown->ChildCount() > 0; ++f) {
            for (engine::SceneObject* p : shown->Children())
                for (auto& [t, box] : labels)
                    if (SeenBox(p, canvas, eye, t->Position().y).Overlaps(box)) {
                        if (covered++ < 3)
                            ADD_FAILURE() << "frame " << f << ": a pop-up covers " << t->Path();
                    }
            runtime.Step();
        }
        EXPECT_EQ(covered, 0);
        EXPECT_EQ(shown->ChildCount(), 0);
        runtime.StepFrames(120);
    }
}

TEST_F(BoardWiringTest, TheOfferedBlocksMarkFollowsTheOffer) {
    engine::SceneObject* mark = Find("/GameCanvas/Monitor/AdMaxBlock");
    EXPECT_FALSE(mark->ActiveSelf());
    User().SetMergeAdBlockValue(8);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    EXPECT_TRUE(mark->ActiveSelf());
    User().SetMergeAdBlockValue(-1);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    EXPECT_FALSE(mark->ActiveSelf());
}

}  // namespace
}  // namespace game
