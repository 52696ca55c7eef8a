#pragma once
// The shipped screen canvas loaded into a headless run and built by the screen manager, with
// helpers to press UI objects by path as a player would.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Ui.h"
#include "game/core/GameZone.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/ui/MainUICtrl.h"
#include "game/ui/ScreenLinks.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"

namespace game::test {

struct HudOptions {
    engine::Vector2 screen{1080, 1920};
    float coin = -1;        // -1: the store's default (a fresh player)
    int boughtBlocks = -1;  // blocks bought with coins so far; -1: none stored
};

class HudRun {
public:
    explicit HudRun(HudOptions options = {}) : runtime(Desc(options)) {
        previousSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        CoroutineUtils::CreatePersistent(runtime.GetWorld());
        RegisterUiComponents(runtime.GetResources().Components());
        std::string error;
        loaded = runtime.Scenes().LoadScene("ui", &error);
        if (!loaded) errors.push_back(error);
    }
    ~HudRun() { engine::Log::SetSink(previousSink); }

    // What the game-scene driver does: build the screens, then open the input gate.
    void Start() {
        if (UIManager* ui = UIManager::Instance()) ui->Init();
        GameZone::SetCanAction(true);
        runtime.Step();
    }

    engine::SceneObject* Ui(const std::string& path) { return runtime.GetWorld().Find("/UICanvas/" + path); }
    engine::Text* UiText(const std::string& path) {
        engine::SceneObject* o = Ui(path);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    }
    // A press and release on the object's centre, one frame each, as the scenario runner taps.
    void Tap(const std::string& path) {
        engine::SceneObject* o = Ui(path);
        if (!o) return;
        engine::Vector2 p = engine::UiSystem::LocalToScreen(*o, {0, 0});
        engine::HeadlessPlatform* platform = runtime.Headless();
        platform->SetPointer(true, p);
        runtime.Step();
        platform->SetPointer(false, p);
        runtime.Step();
    }
    ScreenLinkStandIns& Links() { return ScreenLinkStandIns::Get(); }
    void FillSlots(bool occupied) {
        for (bool& s : Links().slots) s = occupied;
        Links().ReportSlots();
    }

    engine::Runtime runtime;
    bool loaded = false;
    std::vector<std::string> errors;

private:
    static engine::RuntimeDesc Desc(const HudOptions& options) {
        engine::RuntimeDesc desc;
        desc.platform = std::make_unique<engine::HeadlessPlatform>(options.screen);
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        if (options.coin >= 0) store->SetFloat("coin", options.coin);
        if (options.boughtBlocks >= 0) store->SetInt("cmncoinbuyblockcount", options.boughtBlocks);
        desc.store = std::move(store);
        return desc;
    }
    engine::Log::Sink previousSink;
};

}  // namespace game::test
