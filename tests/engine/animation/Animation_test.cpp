/*
 * Plays one short clip on small object trees and checks when its end event arrives and which
 * values its tracks write. MakePipe builds a tree whose EventLog appends to the fixture's shared
 * log, stamped with the clock's frame number; a test then starts the clip, steps the runtime a
 * counted number of frames and compares the log. The expected numbers rest on 60 frames a second,
 * so an uninterrupted play of 0.5 s ends 30 frames after its start. The final test needs no
 * runtime and samples a track directly.
 */
#include "engine/animation/Animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

// Tolerance for values read in the middle of a play, where summed frame times and interpolation
// leave rounding errors.
constexpr float kEps = 1e-4f;

// Records the events its object receives, as "<event> <frame>".
class EventLog : public ComponentOf<EventLog> {
public:
    // Must be set before the first event arrives, as OnAnimationEvent uses it without a check.
    std::vector<std::string>* log = nullptr;
    // Optional reaction, run inside the event call and after the entry is logged, so a test can
    // replay the clip or hide the object from within its own end event.
    std::function<void()> then;
    void OnAnimationEvent(std::string_view name) override {
        log->push_back(std::string(name) + " " + std::to_string(GetRuntime().Clock().FrameCount()));
        if (then) then();
    }
};

// A half-second clip (30 frames): the texture scrolls one full turn while the "Icon" child is
// pressed down and let go.
AnimationClip FlowClip() {
    AnimationClip clip;
    clip.name = "flow";
    clip.length = 0.5f;
    clip.endEvent = "AnimationCompleted";
    // No path is given: the property belongs to the renderer on the clip's own object. Offset y
    // goes from 0 to 1 linearly, so it is 0.5 at frame 15.
    clip.tracks.push_back({.kind = TrackKind::Float,
                           .property = std::string(MeshRenderer::kTextureOffsetY),
                           .keys = {{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}}});
    // The middle key falls on frame 15 (0.25 s × 60), where the tests look for a scale of 0.9.
    clip.tracks.push_back({.kind = TrackKind::LocalScale,
                           .path = "Icon",
                           .keys = {{0, {1, 1, 1}}, {0.25f, {0.9f, 0.9f, 0.9f}}, {0.5f, {1, 1, 1}}}});
    return clip;
}

class AnimationTest : public ::testing::Test {
protected:
    Runtime runtime;
    // Bound to the runtime above it, so it must stay declared after it: members are initialised in
    // order of declaration.
    World& world = runtime.GetWorld();
    std::vector<std::string> log;

    // Returns the Animation without starting it. The "Icon" child and the renderer are in place by
    // then, because Play looks up the track targets.
    Animation* MakePipe(const char* name = "pipe") {
        SceneObject* o = world.Create(name);
        world.Create("Icon", o);
        o->AddComponent<MeshRenderer>();
        o->AddComponent<EventLog>()->log = &log;
        auto* anim = o->AddComponent<Animation>();
        anim->AddClip(FlowClip());
        return anim;
    }
};

TEST_F(AnimationTest, EndEventReachesEveryComponentOfTheObjectOnceAtTheEnd) {
    Animation* anim = MakePipe();
    SceneObject* pipe = anim->Owner();
    pipe->AddComponent<EventLog>()->log = &log;                         // a second listener on the object
    world.Create("child", pipe)->AddComponent<EventLog>()->log = &log;  // not on the object: hears nothing
    ASSERT_TRUE(anim->Play("flow"));
    // 15 of 30 frames: the offset is half way and the icon is fully pressed.
    runtime.StepFrames(15);
    auto* renderer = pipe->GetComponent<MeshRenderer>();
    EXPECT_NEAR(renderer->textureOffset.y, 0.5f, kEps);
    EXPECT_NEAR(pipe->FindChild("Icon")->LocalScale().x, 0.9f, kEps);
    EXPECT_TRUE(anim->IsPlaying("flow"));
    // Frame 29, the last one before the end: an event sent a frame early would show up here.
    runtime.StepFrames(14);
    EXPECT_TRUE(log.empty());
    runtime.Step();
    // Two entries for two listeners on the object; the child's listener would have made a third.
    EXPECT_EQ(log, (std::vector<std::string>{"AnimationCompleted 30", "AnimationCompleted 30"}));
    EXPECT_FALSE(anim->IsPlaying());
    // Compared without tolerance: the end must write the last keys themselves, not a value sampled
    // slightly before or after them.
    EXPECT_EQ(renderer->textureOffset.y, 1) << "the end values exactly";
    EXPECT_EQ(pipe->FindChild("Icon")->LocalScale(), Vector3::One());
    runtime.StepFrames(60);
    EXPECT_EQ(log.size(), 2u) << "once only";
}

// Runs a table of scripts on one Animation and one clock. The clock keeps counting from case to
// case, so the logged frames are turned into frames since the case began before they are compared.
TEST_F(AnimationTest, RewindPlayAndStop) {
    Animation* anim = MakePipe();
    struct Case {
        const char* what;
        std::function<void()> script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rewind while playing: the full length again from there",
         [&] {
             anim->Play("flow");
             runtime.StepFrames(10);
             // At frame 10 the clip goes back to 0 and needs another 30 frames, so it ends at 40.
             // The 40 frames stepped next run on to 50, which would also show a second event.
             anim->Rewind();
             runtime.StepFrames(40);
         },
         {"AnimationCompleted 40"}},
        {"play while playing keeps going",
         [&] {
             anim->Play("flow");
             runtime.StepFrames(10);
             // Must not restart the clip: a restart at frame 10 would move the end from 30 to 40.
             anim->Play("flow");
             runtime.StepFrames(20);
         },
         {"AnimationCompleted 30"}},
        {"play again after the end: from the start",
         [&] {
             anim->Play();
             runtime.StepFrames(35);
             // The first play ended at 30 and the clip has been idle since; started at 35, it ends
             // at 65.
             anim->Play();
             runtime.StepFrames(30);
         },
         {"AnimationCompleted 30", "AnimationCompleted 65"}},
        {"stop: no event; play after stop starts over",
         [&] {
             anim->Play("flow");
             runtime.StepFrames(20);
             // Stopped at frame 20 with 10 frames left. The new play at 40 ends at 70; resuming
             // the old one would give 50.
             anim->Stop();
             runtime.StepFrames(20);
             anim->Play("flow");
             runtime.StepFrames(30);
         },
         {"AnimationCompleted 70"}},
        {"a listener that replays the clip from its end event",
         [&] {
             // The replay starts inside the event of the play that is just ending, so ending must
             // not cancel the new play. No frame is lost between them: 30, then 60.
             anim->Owner()->GetComponent<EventLog>()->then = [&] { anim->Play(); };
             anim->Play();
             runtime.StepFrames(60);
             // The event at frame 60 has started a third play; without the hook it can't start
             // more.
             anim->Owner()->GetComponent<EventLog>()->then = nullptr;
         },
         {"AnimationCompleted 30", "AnimationCompleted 60"}},
    };
    for (const Case& c : cases) {
        std::int64_t start = runtime.Clock().FrameCount();
        log.clear();
        c.script();
        // Leaves nothing playing for the next case, whatever state the script ended in.
        anim->Stop();
        // Frames relative to the case's start.
        std::vector<std::string> relative;
        for (const std::string& line : log) {
            std::size_t space = line.find(' ');
            // Keeps the name and the space and rebases the number: the second case starts at frame
            // 50, so "AnimationCompleted 80" becomes "AnimationCompleted 30".
            relative.push_back(line.substr(0, space + 1) +
                               std::to_string(std::stoll(line.substr(space + 1)) - start));
        }
        EXPECT_EQ(relative, c.expected) << c.what;
    }
    EXPECT_FALSE(anim->Play("missing"));
}

TEST_F(AnimationTest, CopiesPlayApartAndEachReportsItsOwnEnd) {
    // Like pooled pipes: copies of one template, set up once each, overlapping in time.
    Animation* templ = MakePipe("template");
    // Hidden before it is copied; the copies are activated one by one below.
    templ->Owner()->SetActive(false);
    // Nothing below sets the copies' log pointer, so the entries expected at the end also show
    // that Instantiate carries component fields over.
    SceneObject* a = world.Instantiate(*templ->Owner());
    SceneObject* b = world.Instantiate(*templ->Owner());
    a->SetActive(true);
    b->SetActive(true);
    a->SetName("a");
    b->SetName("b");
    std::vector<std::string> ends;
    for (SceneObject* o : {a, b}) {
        // The object is captured by value because the hook runs long after this loop iteration is
        // over.
        o->GetComponent<EventLog>()->then = [&ends, o] { ends.push_back(o->Name()); };
        ASSERT_TRUE(o->GetComponent<Animation>()->SetEndEvent("flow", "PipeDone"));
    }
    EXPECT_EQ(templ->GetClip("flow")->endEvent, "AnimationCompleted") << "the template's clip is its own";
    a->GetComponent<Animation>()->Play();
    runtime.StepFrames(6);
    // Six frames after the first copy, so the two plays overlap and the second ends at 36.
    b->GetComponent<Animation>()->Play();
    runtime.StepFrames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"PipeDone 30", "PipeDone 36"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AnimationTest, PlaysAutomaticallyEachTimeTheObjectIsShown) {
    // An arrow that hides itself when its animation ends, and is shown again later.
    Animation* anim = MakePipe("arrow");
    SceneObject* arrow = anim->Owner();
    // Set before the first step, with no call to Play: the clip still counts from frame 0 and ends
    // at 30.
    anim->playAutomatically = true;
    arrow->GetComponent<EventLog>()->then = [arrow] { arrow->SetActive(false); };
    runtime.StepFrames(40);
    EXPECT_FALSE(arrow->ActiveSelf());
    // Shown again at frame 40, which starts a new full play that ends at 70.
    arrow->SetActive(true);
    runtime.StepFrames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"AnimationCompleted 30", "AnimationCompleted 70"}));
}

TEST_F(AnimationTest, PausesWhileInactiveAndStopsSilentlyWhenDestroyed) {
    Animation* anim = MakePipe();
    anim->Play();
    runtime.StepFrames(10);
    anim->Owner()->SetActive(false);
    runtime.StepFrames(50);
    EXPECT_TRUE(log.empty());
    // A hidden object's clip still counts as playing; only its time stands still.
    EXPECT_TRUE(anim->IsPlaying());
    anim->Owner()->SetActive(true);
    // 10 frames were played before the pause of 50, so the other 20 end at frame 80.
    runtime.StepFrames(20);
    EXPECT_EQ(log, std::vector<std::string>{"AnimationCompleted 80"});

    Animation* doomed = MakePipe("doomed");
    doomed->Play();
    runtime.StepFrames(10);
    // Destroyed 10 frames into its play. The 40 frames after this would cover the rest, so an
    // unchanged log size means the event was dropped.
    world.Destroy(doomed->Owner());
    runtime.StepFrames(40);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(runtime.Animations().PlayingCount(), 0);
}

// A track's target is found when its clip starts: destroyed during the play, it is left alone;
// the next play finds whatever then answers to the path.
TEST_F(AnimationTest, ATrackTargetGoneMidPlayIsSkippedAndTheNextPlayFindsTheNewOne) {
    Animation* anim = MakePipe();
    SceneObject* icon = anim->Owner()->FindChild("Icon");
    anim->Play();
    runtime.StepFrames(15);  // 0.25 s: pressed all the way
    EXPECT_NEAR(icon->LocalScale().x, 0.9f, kEps);
    world.Destroy(icon);
    // The destroyed icon's track has nothing to write to, but the clip keeps its time and still
    // ends at frame 30.
    runtime.StepFrames(30);
    EXPECT_EQ(log, std::vector<std::string>{"AnimationCompleted 30"}) << "the clip still ends";

    SceneObject* newIcon = world.Create("Icon", anim->Owner());
    // Looks the path up again; a target remembered from the first play would leave the new icon at
    // its old scale.
    anim->Play();
    runtime.StepFrames(15);
    EXPECT_NEAR(newIcon->LocalScale().x, 0.9f, kEps);
}

TEST(AnimationTrackTest, SamplesLinearlyAndHoldsBeyondTheKeys) {
    // The two keys at 0.3 make a jump from {2, 4, -2} to {5, 5, 5}. Interpolation goes on from the
    // later one, so 0.4 gives x = 5 + 0.5 × (6 - 5) = 5.5.
    AnimationTrack t{.keys = {{0.1f, {0, 0, 0}}, {0.3f, {2, 4, -2}}, {0.3f, {5, 5, 5}}, {0.5f, {6, 5, 5}}}};
    struct Case {
        float time;
        Vector3 expected;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},                        // before the first key: its value
        {0.2f, {1, 2, -1}},                    // half way between the first two
        {0.3f, {5, 5, 5}},                     // two keys at one time: a step to the later one
        {0.4f, {5.5f, 5, 5}}, {9, {6, 5, 5}},  // after the last key: its value
    };
    for (const Case& c : cases) {
        Vector3 v = t.Sample(c.time);
        EXPECT_NEAR(v.x, c.expected.x, kEps) << c.time;
        EXPECT_NEAR(v.y, c.expected.y, kEps) << c.time;
        EXPECT_NEAR(v.z, c.expected.z, kEps) << c.time;
    }
}

}  // namespace
}  // namespace engine
