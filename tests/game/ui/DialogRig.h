#pragma once
// A headless run with the screens' component types, a UI canvas, the shipped template of a dialog
// copied under it, and taps through the UI system at an object's centre, as a player's finger.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "game/ui/UiComponents.h"
#include "game/ui/UiTestKit.h"

namespace game::test {

class DialogRig : public UiRun {
public:
    explicit DialogRig(std::unique_ptr<engine::PreferenceStore> store = nullptr) : UiRun(std::move(store)) {
        RegisterUiComponents(runtime.GetResources().Components());
        canvas = Make("UICanvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // A copy of the template at path (under assets/) on the canvas.
    engine::SceneObject* Load(std::string_view path) {
        engine::SceneObject* templ = runtime.GetResources().Template(path);
        EXPECT_NE(templ, nullptr) << "template " << path;
        return templ ? World().Instantiate(*templ, canvas) : nullptr;
    }

    // Press and release at the centre of obj on screen.
    void Tap(engine::SceneObject* obj) {
        ASSERT_NE(obj, nullptr);
        engine::Vector2 at = engine::UiSystem::LocalToScreen(*obj, {0, 0});
        runtime.Headless()->SetPointer(true, at);
        runtime.Step();
        runtime.Headless()->SetPointer(false, at);
        runtime.Step();
    }
    // The button that a press at obj's centre would go to (null: nothing or a blocking area).
    engine::Button* ButtonAt(engine::SceneObject* obj) {
        return runtime.Ui().Raycast(engine::UiSystem::LocalToScreen(*obj, {0, 0})).button;
    }

    engine::SceneObject* canvas = nullptr;
};

}  // namespace game::test
