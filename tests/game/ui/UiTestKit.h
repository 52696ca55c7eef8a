#pragma once
// A headless run for screen tests: the scheduler on its persistent object, the recording audio
// device and haptics, and helpers to build small UI trees in code.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Ui.h"
#include "game/foundation/CoroutineUtils.h"

namespace game::test {

class UiRun {
public:
    explicit UiRun(std::unique_ptr<engine::PreferenceStore> store = nullptr)
        : runtime(Desc(std::move(store))), scheduler(CoroutineUtils::CreatePersistent(runtime.GetWorld())) {}

    engine::World& World() { return runtime.GetWorld(); }
    engine::RecordingAudioDevice& Audio() {
        return static_cast<engine::RecordingAudioDevice&>(runtime.Audio());
    }
    engine::RecordingHaptics& Haptics() {
        return static_cast<engine::RecordingHaptics&>(runtime.GetHaptics());
    }
    int ClicksPlayed(std::string_view clip) {
        int n = 0;
        for (const std::string& c : Audio().PlayedClips())
            if (c == clip) ++n;
        return n;
    }

    engine::SceneObject* Make(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* obj = runtime.GetWorld().Create(name);
        if (parent) obj->SetParent(parent, false);
        return obj;
    }
    // A tool button laid out as GameBaseBtn expects: Button; Normal/click; Disable/click; Title.
    engine::SceneObject* MakeToolButton(const std::string& name, engine::SceneObject* parent = nullptr,
                                        engine::Vector2 size = {300, 200}) {
        engine::SceneObject* btn = Make(name, parent);
        btn->AddComponent<engine::RectTransform>()->sizeDelta = size;
        btn->AddComponent<engine::Button>();
        Make("click", Make("Normal", btn));
        Make("click", Make("Disable", btn));
        Make("Title", btn)->AddComponent<engine::Text>()->text = "scene title";
        return btn;
    }

    engine::Runtime runtime;
    CoroutineUtils& scheduler;

private:
    static engine::RuntimeDesc Desc(std::unique_ptr<engine::PreferenceStore> store) {
        engine::RuntimeDesc desc;
        desc.store = std::move(store);
        return desc;
    }
};

}  // namespace game::test
