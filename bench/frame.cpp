// A steady headless frame: 500 objects (boards of cells with colliders and renderers, some
// spinning), 100 running tweens that restart as they finish, a few animations that replay from
// their end events, and a pointer-style screen ray cast every frame. Reports the time per frame
// and the heap allocations per frame once warmed (the global operator new is replaced to count
// them); a warmed frame must allocate nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/animation/Animation.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

class Spinner : public ComponentOf<Spinner> {
public:
    float degrees = 0;
    void Update() override {
        degrees += 90 * GetRuntime().Clock().DeltaTime();
        Owner()->SetLocalRotation(Quaternion::Euler(0, degrees, 0));
    }
};

// Casts the pointer's ray into the board every frame, as the game's pointer controller does.
class Picker : public ComponentOf<Picker> {
public:
    long hits = 0;
    float t = 0;
    void Update() override {
        Camera* cam = Camera::Main();
        t += GetRuntime().Clock().DeltaTime();
        Vector2 size = cam->ScreenSize();
        Vector2 pointer{size.x * (0.3f + 0.4f * (t - static_cast<float>(static_cast<int>(t)))),
                        size.y * 0.45f};
        RaycastHit hit;
        if (GetRuntime().GetPhysics().Raycast(cam->ScreenPointToRay(pointer), 32,
                                              LayerMask::Bit(8) | LayerMask::Bit(10), hit))
            ++hits;
    }
};

// Replays its clip whenever it ends, like a pipe taken straight back out of the pool.
class Replayer : public ComponentOf<Replayer> {
public:
    long ends = 0;
    void OnAnimationEvent(std::string_view) override {
        ++ends;
        Owner()->GetComponent<Animation>()->Play();
    }
};

struct Scene {
    Runtime runtime;
    World& world = runtime.GetWorld();
    std::vector<SceneObject*> tweened;
    long completions = 0;

    Scene() {
        SceneObject* camera = world.Create("Main Camera");
        camera->SetLocalPosition({3, 9, -6});
        camera->SetLocalRotation(Quaternion::Euler(55, 0, 0));
        camera->AddComponent<Camera>()->isMain = true;
        camera->AddComponent<Picker>();

        MaterialRef base = MakeMaterial("base");
        MaterialRef dim = MakeMaterial("dim", Color::Gray());
        // 8 boards of 7 x 8 cells, each cell with a collider child: 8 * (1 + 56 * ... ) objects.
        int made = 2;
        for (int board = 0; made < 500; ++board) {
            SceneObject* root = world.Create("board_" + std::to_string(board));
            root->SetLocalPosition({0, 0, static_cast<float>(board) * 10});
            ++made;
            for (int cell = 0; cell < 56 && made + 2 <= 500; ++cell) {
                SceneObject* c =
                    world.Create(std::to_string(cell % 7) + "_" + std::to_string(cell / 7), root);
                c->SetLocalPosition({static_cast<float>(cell % 7), 0, static_cast<float>(cell / 7)});
                auto* r = c->AddComponent<MeshRenderer>();
                r->SetMaterial(cell % 3 == 0 ? dim : base);
                SceneObject* col = world.Create("Collider", c);
                col->SetLayer(cell % 4 == 0 ? 10 : 8);
                col->AddComponent<BoxCollider>()->size = {0.9f, 0.1f, 0.9f};
                if (cell % 5 == 0) c->AddComponent<Spinner>();
                made += 2;
                if (tweened.size() < 100) tweened.push_back(c);
            }
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject* pipe = world.Create("pipe");
            pipe->AddComponent<MeshRenderer>()->SetMaterial(base);
            pipe->AddComponent<Replayer>();
            auto* anim = pipe->AddComponent<Animation>();
            AnimationClip clip;
            clip.name = "flow";
            clip.length = 0.25f + 0.1f * static_cast<float>(i);
            clip.endEvent = "AnimationCompleted";
            clip.tracks.push_back({.kind = TrackKind::Float,
                                   .property = std::string(MeshRenderer::kTextureOffsetY),
                                   .keys = {{0, {0, 0, 0}}, {clip.length, {1, 0, 0}}}});
            anim->AddClip(std::move(clip));
            anim->Play();
        }
        for (std::size_t i = 0; i < tweened.size(); ++i) Restart(i);
        runtime.StepFrames(120);  // warm: every pool and list has reached its size
    }

    // Four kinds in turn, durations from 0.1 s to 0.5 s; each restarts from its completion.
    void Restart(std::size_t i) {
        SceneObject* o = tweened[i];
        TweenDesc d{.duration = 0.1f + 0.1f * static_cast<float>(i % 5)};
        auto again = [this, i] {
            ++completions;
            Restart(i);
        };
        switch (i % 4) {
            case 0:
                runtime.Tweens().LocalMoveZ(o, o->LocalPosition().z > 0.5f ? 0.0f : 1.0f, d, again);
                break;
            case 1:
                runtime.Tweens().Scale(o, o->LocalScale().x > 0.97f ? 0.95f : 1.0f, d, again);
                break;
            case 2:
                runtime.Tweens().LocalMove(
                    o, o->LocalPosition() + Vector3{0, o->LocalPosition().y > 0 ? -0.2f : 0.2f, 0}, d, again);
                break;
            default:
                runtime.Tweens().Move(o, o->Position() + Vector3{0, o->Position().y > 0 ? -0.1f : 0.1f, 0}, d,
                                      again);
                break;
        }
    }
};

// A component that only holds data, as most of a game's do: nothing to start, nothing per frame.
class Idle : public ComponentOf<Idle> {
public:
    int value = 0;
};

// The frame above next to the same frame with state.range(0) idle components more: 100 groups,
// every other one inactive (so half the idle components never start). Idle components should
// cost the frame next to nothing.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    Scene scene;
    const int idle = static_cast<int>(state.range(0));
    for (int group = 0; group * 100 < idle; ++group) {
        SceneObject* root = scene.world.Create("idle_" + std::to_string(group));
        root->SetActive(group % 2 == 0);
        for (int i = 0; i < 100 && group * 100 + i < idle; ++i)
            scene.world.Create("idle", root)->AddComponent<Idle>()->value = i;
    }
    scene.runtime.StepFrames(10);
    long before = bench::AllocationCount();
    for (auto _ : state) scene.runtime.Step();
    const long allocations = bench::AllocationCount() - before;
    state.counters["idle_components"] = idle;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Frame500Objects100Tweens(benchmark::State& state) {
    Scene scene;
    if (scene.world.ObjectCount() < 500 || scene.runtime.Tweens().RunningCount() != 100) {
        state.SkipWithError("scene not as described");
        return;
    }
    long before = bench::AllocationCount();
    long completionsBefore = scene.completions;
    for (auto _ : state) scene.runtime.Step();
    long allocations = bench::AllocationCount() - before;
    state.counters["objects"] = static_cast<double>(scene.world.ObjectCount());
    state.counters["tweens"] = scene.runtime.Tweens().RunningCount();
    state.counters["completions_per_frame"] = benchmark::Counter(
        static_cast<double>(scene.completions - completionsBefore) / static_cast<double>(state.iterations()));
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("a warmed frame allocated");
}

// The pointer's ray against the 200-odd colliders of the scene, with moving objects.
void BM_ScreenRaycast(benchmark::State& state) {
    Scene scene;
    Camera* cam = Camera::Main();
    Physics& physics = scene.runtime.GetPhysics();
    float x = 0;
    long hits = 0;
    for (auto _ : state) {
        x = x > 1 ? 0 : x + 0.01f;
        RaycastHit hit;
        hits += physics.Raycast(cam->ScreenPointToRay({cam->ScreenSize().x * x, cam->ScreenSize().y * 0.45f}),
                                32, LayerMask::kAll, hit);
    }
    state.counters["colliders"] = static_cast<double>(physics.Colliders().size());
    benchmark::DoNotOptimize(hits);
}

}  // namespace

BENCHMARK(BM_Frame500Objects100Tweens);
BENCHMARK(BM_ScreenRaycast);
BENCHMARK_MAIN();
