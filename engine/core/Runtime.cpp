#include "engine/core/Runtime.h"

#include <cassert>

#include "engine/net/FakeHttpClient.h"
#include "engine/resources/Resources.h"
#include "engine/store/MemoryPreferenceStore.h"

#ifndef QUORBITAL_ASSET_DIR
#define QUORBITAL_ASSET_DIR "assets"
#endif

namespace engine {

namespace {
Runtime* gCurrent = nullptr;
std::uint64_t gNextSerial = 1;
}  // namespace

Runtime::Runtime(RuntimeDesc desc)
    : serial_(gNextSerial++),
      assetDir_(desc.assetDir.empty() ? std::string(QUORBITAL_ASSET_DIR) : std::move(desc.assetDir)),
      platform_(desc.platform ? std::move(desc.platform) : std::make_unique<HeadlessPlatform>()),
      store_(desc.store ? std::move(desc.store) : std::make_unique<MemoryPreferenceStore>()),
      http_(desc.http ? std::move(desc.http) : std::make_unique<FakeHttpClient>()),
      audio_(desc.audio ? std::move(desc.audio) : std::make_unique<RecordingAudioDevice>(assetDir_)),
      haptics_(desc.haptics ? std::move(desc.haptics) : std::make_unique<RecordingHaptics>()) {
    assert(!gCurrent && "only one Runtime at a time");
    gCurrent = this;
    BuildSystems();
}

void Runtime::BuildSystems() {
    waits_ = std::make_unique<WaitQueue>(clock_);
    world_ = std::make_unique<World>(*this);
    tweens_ = std::make_unique<TweenSystem>(*world_);
    animations_ = std::make_unique<AnimationSystem>();
    physics_ = std::make_unique<Physics>();
    ui_ = std::make_unique<UiSystem>(*world_);
    resources_ = std::make_unique<Resources>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    hostGone_ = world_->AddDestroyListener([this](SceneObject* object) { waits_->DropHost(object); });
    input_.SetUiHitTest([this](Vector2 p) { return ui_->HitTest(p); });
}

Runtime::~Runtime() {
    TearDown();
    gCurrent = nullptr;
}

void Runtime::TearDown() {
    // The world goes first: components' OnDestroy may still use the game's instances.
    hostGone_ = {};
    world_.reset();
    // Waits still pending end now, while the game's instances exist, so task state is freed first.
    waits_->DropAll();
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->deleter(it->instance);
    services_.clear();
}

void Runtime::RequestRestart(std::function<void()> then) {
    restart_ = then ? std::move(then) : [] {};
}

void Runtime::Restart() {
    std::function<void()> then = std::move(restart_);
    restart_ = nullptr;
    TearDown();
    // What the old game still had on the way answers no one now (its last posts included).
    http_->CancelAll();
    scenes_.reset();
    resources_.reset();
    ui_.reset();
    physics_.reset();
    animations_.reset();
    tweens_.reset();
    waits_.reset();
    framePolls_.clear();
    // A new serial: instances cached by Get for the old run are not handed out again.
    serial_ = gNextSerial++;
    clock_ = FrameClock{};
    input_ = Input{};
    BuildSystems();
    then();
}

Runtime& Runtime::Current() {
    assert(gCurrent && "no Runtime exists");
    return *gCurrent;
}

bool Runtime::HasCurrent() {
    return gCurrent != nullptr;
}

void Runtime::Step() {
    if (restart_) Restart();
    // 1. Platform events and the pointer; network completions and queued service notices; UI
    //    presses and clicks.
    PointerSample pointer = platform_->PollEvents();
    input_.BeginFrame(pointer.pressed, pointer.position);
    input_.SetKeysDown(pointer.keysDown);
    http_->Poll();
    for (std::size_t i = 0; i < framePolls_.size(); ++i) framePolls_[i]();
    ui_->ProcessPointer(input_);
    // 2. The clock.
    clock_.Advance(platform_->FrameDeltaTime());
    // 3. Every active component, in creation order.
    world_->UpdateComponents();
    // 4. Tweens, then animation clips (completions and end events run here).
    tweens_->Advance(clock_.DeltaTime());
    animations_->Advance(clock_.DeltaTime());
    // 5. Timed waits whose time has come; scene loads in progress.
    waits_->ResumeTimed();
    scenes_->Advance();
    // 6. Draw.
    platform_->Render(*world_);
    // 7. The end-of-frame point.
    waits_->ResumeEndOfFrame();
    // 8. Free what was destroyed this frame, then show the frame.
    world_->FlushDestroyed();
    platform_->Present();
}

namespace {
template <class F>
void ForEachComponent(World& world, F&& f) {
    std::vector<Component*> all;
    for (SceneObject* root : world.Roots()) root->GetComponentsInChildren<Component>(all, true);
    for (Component* c : all) f(c);
}
}  // namespace

void Runtime::NotifyPause(bool paused) {
    ForEachComponent(*world_, [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Runtime::NotifyFocus(bool focused) {
    ForEachComponent(*world_, [focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Runtime::NotifyQuit() {
    ForEachComponent(*world_, [](Component* c) { c->OnApplicationQuit(); });
    store_->Flush();
}

void* Runtime::FindService(const void* key) const {
    for (const Service& s : services_)
        if (s.key == key) return s.instance;
    return nullptr;
}

void Runtime::AddService(const void* key, void* instance, void (*deleter)(void*)) {
    assert(!FindService(key) && "instance already exists");
    services_.push_back({key, instance, deleter});
}

}  // namespace engine
