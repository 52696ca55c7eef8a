#pragma once
// The shipped board and both canvases in a headless run, started in the driver's order (board
// set-up, screens, then the saved board restored and the input gate opened), with helpers to tap
// UI objects by path as a player would.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Ui.h"
#include "game/board/GameModelManager.h"
#include "game/board/GameModelPipeManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/session/GameWiring.h"
#include "game/ui/MainUICtrl.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"
#include "game/ui/UiHooks.h"

namespace game::test {

struct HudOptions {
    engine::Vector2 screen{1080, 1920};
    float coin = -1;              // -1: the store's default (a fresh player)
    int boughtBlocks = -1;        // blocks bought with coins so far; -1: none stored
    const char* slots = nullptr;  // the saved waiting slots, e.g. "[1,2,4]"
    bool realRankData = false;    // the leaderboard's own rank data instead of the hand-fed one
};

class HudRun {
public:
    explicit HudRun(HudOptions options = {}) : runtime(Desc(options)), options_(options) {
        previousSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        CoroutineUtils::CreatePersistent(runtime.GetWorld());
        RegisterUiComponents(runtime.GetResources().Components());
        std::string error;
        loaded = runtime.Scenes().LoadScene("board", &error);
        if (!loaded) errors.push_back(error);
        // The screens' part of the game scene, beside the board.
        engine::Resources& resources = runtime.GetResources();
        for (const char* canvas : {"ui/game_canvas", "ui/ui_canvas"}) {
            engine::SceneObject* templ = resources.Template(canvas);
            if (!templ) {
                loaded = false;
                continue;
            }
            runtime.GetWorld().Instantiate(*templ);
        }
        runtime.GetWorld().Create("UIManager")->AddComponent<UIManager>();
    }
    ~HudRun() { engine::Log::SetSink(previousSink); }

    // What the game-scene driver does at start.
    void Start() {
        engine::World& world = runtime.GetWorld();
        engine::SceneObject* pool = world.Find("/GamePool");
        if (pool) pool->SetActive(false);
        InstallGameWiring();
        if (!options_.realRankData) {
            // The HUD on its own: the test reports the rank data by hand.
            UiHooks& hooks = UiHooks::Get();
            hooks.RegisterChampionsDataStateCall = [this](UiHooks::BoolListener l) {
                rankData.dataStateListeners.push_back(std::move(l));
                rankData.dataStateListeners.back()(rankData.completed);
            };
            hooks.RegisterChampionsRankChangeCall = [this](UiHooks::RankListener l) {
                rankData.rankListeners.push_back(std::move(l));
            };
        }
        GameModelManager::Instance().Init(world.Find("/model_game"), pool);
        GameModelPipeManager::Instance().Init(pool);
        if (UIManager* ui = UIManager::Instance()) ui->Init();
        GameModelManager::Instance().SetGameLine(UserInfo::GetInstance().GameLine(), false);
        GameModelManager::Instance().RestoreSavedBlocks();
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
    const std::array<int, 3>& Slots() { return GameModelManager::Instance().WaitingSlotValues(); }
    int FilledSlots() {
        int n = 0;
        for (int key : Slots()) n += key > 0 ? 1 : 0;
        return n;
    }
    // Rank data the test reports by hand, in the champions' place.
    struct FakeRankData {
        bool completed = false;
        std::vector<UiHooks::BoolListener> dataStateListeners;
        std::vector<UiHooks::RankListener> rankListeners;
        void SetRankDataCompleted(bool value) {
            completed = value;
            for (auto& l : dataStateListeners) l(value);
        }
        void ReportRank(int changeState, int newRank) {
            for (auto& l : rankListeners) l(changeState, newRank);
        }
    };
    FakeRankData& Links() { return rankData; }

    engine::Runtime runtime;
    FakeRankData rankData;
    bool loaded = false;
    std::vector<std::string> errors;

private:
    static engine::RuntimeDesc Desc(const HudOptions& options) {
        engine::RuntimeDesc desc;
        desc.platform = std::make_unique<engine::HeadlessPlatform>(options.screen);
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        if (options.coin >= 0) store->SetFloat("coin", options.coin);
        if (options.boughtBlocks >= 0) store->SetInt("cmncoinbuyblockcount", options.boughtBlocks);
        if (options.slots) store->SetString("notmapblockskey", options.slots);
        desc.store = std::move(store);
        return desc;
    }
    engine::Log::Sink previousSink;
    HudOptions options_;
};

}  // namespace game::test
