#pragma once
// Owns the engine services and the game's single instances for one run (or one test). The game's
// GetInstance()/Instance accessors resolve through Runtime::Current(), so a fresh Runtime means a
// fresh game with nothing left over.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/Audio.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/WaitQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/Physics.h"
#include "engine/resources/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class Resources;

// Zero or null means "the headless default".
struct RuntimeDesc {
    std::unique_ptr<Platform> platform;      // HeadlessPlatform
    std::unique_ptr<PreferenceStore> store;  // MemoryPreferenceStore
    std::unique_ptr<HttpClient> http;        // FakeHttpClient (answers only what a test scripts)
    std::unique_ptr<AudioDevice> audio;      // recorder
    std::unique_ptr<Haptics> haptics;        // recorder
    std::string assetDir;                    // the source tree's assets/
};

class Runtime {
public:
    explicit Runtime(RuntimeDesc desc = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime in use; exactly one exists at a time.
    static Runtime& Current();
    static bool HasCurrent();

    // One frame, in the engine's fixed order.
    void Step();
    // Starts everything over at the next frame's beginning, before anything else: the world with
    // every object (persistent ones too), the pending waits and every instance made through Get or
    // Install go, as at the runtime's end, and fresh ones are made; the platform, the store, the
    // HTTP client, the audio device and the haptics stay. Then `then` runs, to set the game up
    // again. Asked from within a frame, it never pulls the world away under that frame.
    void RequestRestart(std::function<void()> then);
    bool RestartPending() const { return static_cast<bool>(restart_); }
    void StepFrames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }

    World& GetWorld() { return *world_; }
    FrameClock& Clock() { return clock_; }
    Input& GetInput() { return input_; }
    WaitQueue& Waits() { return *waits_; }
    TweenSystem& Tweens() { return *tweens_; }
    AnimationSystem& Animations() { return *animations_; }
    Physics& GetPhysics() { return *physics_; }
    UiSystem& Ui() { return *ui_; }
    SceneManager& Scenes() { return *scenes_; }
    // Assets by path (cached), templates and the scene-file component readers.
    Resources& GetResources() { return *resources_; }
    Platform& GetPlatform() { return *platform_; }
    // The headless platform, or null when a window runs.
    HeadlessPlatform* Headless() { return dynamic_cast<HeadlessPlatform*>(platform_.get()); }
    PreferenceStore& Store() { return *store_; }
    HttpClient& Http() { return *http_; }
    AudioDevice& Audio() { return *audio_; }
    Haptics& GetHaptics() { return *haptics_; }
    const std::string& AssetDir() const { return assetDir_; }

    // Application notices, sent to every component of the world; quitting then flushes the store.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    // Work run at the frame's delivery point (step 1, right after network completions and before
    // UI presses): service stand-ins deliver the notices they queued, so no game code ever runs
    // inside their calls. Runs in the order added, every frame, for the runtime's whole life.
    void AddFramePoll(std::function<void()> poll) { framePolls_.push_back(std::move(poll)); }

    // A single instance of T for this runtime, made on first use (T must be default-constructible).
    // Instances are destroyed in reverse order of creation, after the world.
    template <class T>
    T& Get() {
        struct Cache {
            std::uint64_t serial = 0;
            T* instance = nullptr;
        };
        static Cache cache;
        if (cache.serial == serial_ && cache.instance) return *cache.instance;
        T* instance = static_cast<T*>(FindService(TypeKey<T>()));
        if (!instance) {
            instance = new T();
            AddService(TypeKey<T>(), instance, [](void* p) { delete static_cast<T*>(p); });
        }
        cache = {serial_, instance};
        return *instance;
    }
    // The instance of T if it exists, without making one.
    template <class T>
    T* Find() {
        return static_cast<T*>(FindService(TypeKey<T>()));
    }
    // Installs a given instance (for example a test double) before anyone asks for T.
    template <class T>
    T& Install(std::unique_ptr<T> instance) {
        T* raw = instance.release();
        AddService(TypeKey<T>(), raw, [](void* p) { delete static_cast<T*>(p); });
        return *raw;
    }

private:
    template <class T>
    static const void* TypeKey() {
        static const char key = 0;
        return &key;
    }
    void* FindService(const void* key) const;
    void AddService(const void* key, void* instance, void (*deleter)(void*));

    struct Service {
        const void* key;
        void* instance;
        void (*deleter)(void*);
    };

    std::uint64_t serial_;
    std::string assetDir_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Haptics> haptics_;
    FrameClock clock_;
    Input input_;
    std::unique_ptr<WaitQueue> waits_;
    std::unique_ptr<World> world_;
    World::ListenerToken hostGone_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<AnimationSystem> animations_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Service> services_;
    std::vector<std::function<void()>> framePolls_;
    std::function<void()> restart_;

    void BuildSystems();
    void TearDown();
    void Restart();
};

}  // namespace engine
