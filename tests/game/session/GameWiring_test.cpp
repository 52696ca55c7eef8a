// The board's calls up into the screens, through the session wiring: money pop-ups over the
// earning blocks of a tap, rising in the overlay and parked again, and the offered block's mark.

#include "game/session/GameWiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/ui/Text.h"
#include "game/board/BoardFixture.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/MoneyUIUpManager.h"
#include "game/ui/UiComponents.h"

namespace game {
namespace {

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
