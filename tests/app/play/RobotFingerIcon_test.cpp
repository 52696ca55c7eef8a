// The robot finger's icon appears beside the tapped block at any window size: the camera answers in
// pixels, the icon is placed in canvas units.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameSession.h"
#include "engine/physics/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/board/GameModelManager.h"
#include "game/play/RobotFingerManager.h"

namespace quorbital {
namespace {

TEST(RobotFingerIconTest, SitsByTheInletBlockAtEveryScreenSize) {
    const engine::Vector2 screens[] = {{1080, 1920}, {540, 960}, {720, 1560}, {1280, 720}};
    for (engine::Vector2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        GameSessionDesc desc;
        desc.memoryStore = true;
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(screen);
        std::string error;
        auto prefs = ParseScript(
            "pref text mapblockskey [1]\npref text mapblocksposx [0]\npref text mapblocksposy [0]\n", "prefs",
            error);
        ASSERT_TRUE(prefs) << error;
        desc.prefs = prefs->prefs;
        GameSession session(std::move(desc));
        ASSERT_TRUE(session.Start(error)) << error;
        session.GetRuntime().Step();

        game::RobotFingerManager& finger = game::RobotFingerManager::Instance();
        finger.RobotStart(45);
        ASSERT_NE(finger.fingerIconGo, nullptr);
        engine::Vector3 block = engine::Camera::Main()->WorldToScreenPoint(
            game::GameModelManager::Instance().GetMapZeroBlockPos());
        engine::Vector2 icon = engine::UiSystem::LocalToScreen(*finger.fingerIconGo, {0, 0});
        const engine::SceneObject* root = finger.fingerIconGo;
        while (root->Parent()) root = root->Parent();
        const float scale = root->GetComponent<engine::Canvas>()->Scale();
        // The icon's pivot is the block's screen point moved by the offset, in canvas units.
        EXPECT_NEAR(icon.x, block.x + game::RobotFingerManager::FingerIconOffestPos.x * scale, 0.5f);
        EXPECT_NEAR(icon.y, block.y + game::RobotFingerManager::FingerIconOffestPos.y * scale, 0.5f);
    }
}

}  // namespace
}  // namespace quorbital
