/*
 * Checks which UI object a screen point hits, how presses become button events, what the world
 * input still sees, and the drawing order. A press goes from Frame() into the headless platform,
 * through one Runtime step, to the button's listeners, which append to events. Hit tests, the draw
 * list and coordinate conversions are asked for directly, without a step. Tests that loop over
 * cases reuse one runtime, so they clear the world between cases or let the pointer go.
 */
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// A 1080 x 1920 screen, so canvas units are pixels and the centre is (540, 960).
class UiFixture : public ::testing::Test {
protected:
    // Has to come before the references set from it. The default Runtime must run on a
    // HeadlessPlatform, because the pointer from Headless() is dereferenced at once.
    Runtime runtime;
    World& world = runtime.GetWorld();
    HeadlessPlatform& platform = *runtime.Headless();

    SceneObject* MakeCanvas(const char* name, int sortOrder) {
        SceneObject* o = world.Create(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // A centred box of the given size and offset from the parent's centre.
    SceneObject* Box(const char* name, SceneObject* parent, Vector2 size, Vector2 offset = {}) {
        SceneObject* o = world.Create(name, parent);
        // Only the size is set: anchors and pivot keep their defaults, which are centred, and that
        // is what makes the offset run from the parent's centre.
        o->AddComponent<RectTransform>()->sizeDelta = size;
        o->SetLocalPosition({offset.x, offset.y, 0});
        return o;
    }
    Button* MakeButton(const char* name, SceneObject* parent, Vector2 size, Vector2 offset = {}) {
        SceneObject* o = Box(name, parent, size, offset);
        // The image makes the box block rays even while the button is not interactable; without a
        // raycast image such a button is passed over.
        o->AddComponent<Image>();
        Button* b = o->AddComponent<Button>();
        b->onPointerDown.AddListener([this, name] { events.push_back(std::string("down ") + name); });
        b->onPointerUp.AddListener([this, name] { events.push_back(std::string("up ") + name); });
        b->onClick.AddListener([this, name] { events.push_back(std::string("click ") + name); });
        return b;
    }
    // One call is one frame. The pointer is set first so that the step sees it, and a click needs
    // at least a pressed call and then a released one.
    void Frame(bool pressed, Vector2 position) {
        platform.SetPointer(pressed, position);
        runtime.Step();
    }

    std::vector<std::string> events;
};

std::string NameOf(const SceneObject* o) {
    return o ? o->Name() : "-";
}

TEST_F(UiFixture, HitTestingGoesFrontToBackAndBlocks) {
    // game canvas (order 0): button "board" over the whole centre.
    // screen canvas (order 1): button "a" at the centre with a face child and a raycast-free label,
    //   button "b" overlapping a's right half (a later sibling, so on top),
    //   "panel", a plain raycast image in the lower part, over the board button.
    struct Scene {
        SceneObject* game;
        SceneObject* screen;
        Button* board;
        Button* a;
        Button* b;
        SceneObject* face;
        SceneObject* panel;
    };
    auto build = [this]() {
        Scene s;
        s.game = MakeCanvas("game", 0);
        s.board = MakeButton("board", s.game, {1000, 1800});
        s.screen = MakeCanvas("screen", 1);
        s.a = MakeButton("a", s.screen, {200, 200});
        s.face = Box("face", s.a->Owner(), {100, 100});
        s.face->AddComponent<Image>();
        // Covers x 390 to 590, so it lies over both test points at x = 450. If text took hits,
        // those cases would name the label instead of a.
        Box("label", s.a->Owner(), {200, 200}, {-50, 0})->AddComponent<Text>()->text = "A";
        // Spans x 590 to 790 while a ends at 640, so the point at 620 is inside both and clear of
        // the face, which ends at 590.
        s.b = MakeButton("b", s.screen, {200, 200}, {150, 0});
        s.panel = Box("panel", s.screen, {600, 300}, {0, -600});
        s.panel->AddComponent<Image>();
        return s;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        Vector2 point;
        const char* hitObject;  // "-" for a miss
        const char* button;     // the button taking the press, "-" when blocked or missed
    };
    // The hit object is the frontmost raycast target; the button is then looked for on it and up
    // its parents. So the face gives a, while the panel has no button and still stops the press
    // from reaching the board.
    const Case cases[] = {
        {"a's bare left edge", {}, {450, 960}, "a", "a"},
        {"a's face bubbles to a", {}, {540, 960}, "face", "a"},
        {"a text is no hit area", [](Scene&) {}, {450, 1050}, "a", "a"},
        {"b overlaps a's right part", {}, {620, 960}, "b", "b"},
        {"b hidden: a again", [](Scene& s) { s.b->Owner()->SetActive(false); }, {620, 960}, "a", "a"},
        {"a's parent chain hidden",
         [](Scene& s) { s.screen->SetActive(false); },
         {540, 960},
         "board",
         "board"},
        {"b non-interactable still blocks with its image",
         [](Scene& s) { s.b->interactable = false; },
         {620, 960},
         "b",
         "-"},
        {"b non-interactable without image: ignored",
         [](Scene& s) {
             s.b->interactable = false;
             s.b->Owner()->GetComponent<Image>()->raycastTarget = false;
         },
         {620, 960},
         "a",
         "a"},
        {"a plain image blocks the board", {}, {540, 360}, "panel", "-"},
        {"a non-raycast image does not",
         [](Scene& s) { s.panel->GetComponent<Image>()->raycastTarget = false; },
         {540, 360},
         "board",
         "board"},
        {"outside the screen canvas: the game canvas", {}, {540, 1500}, "board", "board"},
        {"game canvas sorted on top",
         [](Scene& s) { s.game->GetComponent<Canvas>()->sortOrder = 2; },
         {540, 960},
         "board",
         "board"},
        {"miss everything", {}, {5, 5}, "-", "-"},
    };
    for (const Case& c : cases) {
        Scene s = build();
        if (c.change) c.change(s);
        UiHit hit = runtime.Ui().Raycast(c.point);
        EXPECT_EQ(NameOf(hit.object), c.hitObject) << c.what;
        EXPECT_EQ(NameOf(hit.button ? hit.button->Owner() : nullptr), c.button) << c.what;
        // True for a blocking image too, so the panel counts as a hit although no button takes it.
        EXPECT_EQ(runtime.Ui().HitTest(c.point), std::string(c.hitObject) != "-") << c.what;
        // Takes this scene away at once; otherwise its canvases would still be there for the next
        // case's raycast.
        world.ClearNonPersistent();
    }
}

TEST_F(UiFixture, HitTestingFollowsRotationAndScale) {
    SceneObject* canvas = MakeCanvas("screen", 0);
    Button* bar = MakeButton("bar", canvas, {400, 40});
    bar->Owner()->SetLocalEulerAngles({0, 0, 90});  // now upright: 40 wide, 400 high
    // Turned, the bar covers x 520 to 560 and y 760 to 1160. This point is inside only after the
    // turn, the next one only before it.
    EXPECT_EQ(runtime.Ui().Raycast({540, 1140}).button, bar);
    EXPECT_EQ(runtime.Ui().Raycast({720, 960}).button, nullptr);
    bar->Owner()->SetLocalScale({0, 0, 1});
    EXPECT_EQ(runtime.Ui().Raycast({540, 960}).button, nullptr) << "scaled to nothing";
}

TEST_F(UiFixture, ClickOnlyOnReleaseOverTheSameButton) {
    struct Step {
        bool pressed;
        Vector2 at;
    };
    const Vector2 kA{440, 960}, kB{640, 960}, kNowhere{100, 100};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::function<void(Button* a)> whileHeld;  // runs after the first step
        std::vector<std::string> expected;
    };
    // The up event goes to the button that took the press, wherever the pointer is let go; the
    // click also needs the release to be over that button and the button still interactable. A
    // hidden or destroyed button gets neither.
    const Case cases[] = {
        {"press and release on a", {{true, kA}, {true, kA}, {false, kA}}, {}, {"down a", "up a", "click a"}},
        {"dragged off to b", {{true, kA}, {true, kB}, {false, kB}}, {}, {"down a", "up a"}},
        {"dragged off and back",
         {{true, kA}, {true, kNowhere}, {false, kA}},
         {},
         {"down a", "up a", "click a"}},
        {"pressed elsewhere, released on a", {{true, kNowhere}, {true, kA}, {false, kA}}, {}, {}},
        {"a turned non-interactable while held",
         {{true, kA}, {false, kA}},
         [](Button* a) { a->interactable = false; },
         {"down a", "up a"}},
        {"a hidden while held",
         {{true, kA}, {false, kA}},
         [](Button* a) { a->Owner()->SetActive(false); },
         {"down a"}},
        {"a destroyed while held",
         {{true, kA}, {true, kA}, {false, kA}},
         [this](Button* a) { world.Destroy(a->Owner()); },
         {"down a"}},
    };
    for (const Case& c : cases) {
        SceneObject* canvas = MakeCanvas("screen", 0);
        Button* a = MakeButton("a", canvas, {150, 150}, {-100, 0});
        MakeButton("b", canvas, {150, 150}, {100, 0});
        events.clear();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Frame(c.steps[i].pressed, c.steps[i].at);
            if (i == 0 && c.whileHeld) c.whileHeld(a);
        }
        EXPECT_EQ(events, c.expected) << c.what;
        world.ClearNonPersistent();
        Frame(false, kNowhere);
    }
}

TEST_F(UiFixture, CopiedButtonStartsWithoutTheOriginalsListeners) {
    SceneObject* canvas = MakeCanvas("screen", 0);
    Button* original = MakeButton("a", canvas, {150, 150}, {-300, 0});
    SceneObject* copy = world.Instantiate(*original->Owner(), canvas);
    // Moves the copy clear of the original, to x 765 to 915, so the press below can land only on
    // the copy.
    copy->SetLocalPosition({300, 0, 0});
    int copyClicks = 0;
    copy->GetComponent<Button>()->onClick.AddListener([&] { ++copyClicks; });
    Frame(true, {840, 960});
    Frame(false, {840, 960});
    EXPECT_EQ(copyClicks, 1);
    EXPECT_TRUE(events.empty()) << "the copy called the original's handlers";
}

TEST_F(UiFixture, UiPressIsHiddenFromTheWorld) {
    SceneObject* canvas = MakeCanvas("screen", 0);
    MakeButton("a", canvas, {200, 200});
    Box("backdrop", canvas, {1080, 200}, {0, -800})->AddComponent<Image>();
    struct Case {
        const char* what;
        Vector2 at;
        bool worldSees;
    };
    const Case cases[] = {
        {"over a button", {540, 960}, false},
        {"over a blocking image", {540, 160}, false},
        {"over nothing", {540, 1600}, true},
    };
    Input& input = runtime.GetInput();
    for (const Case& c : cases) {
        Frame(true, c.at);
        EXPECT_EQ(input.GetMouseButtonDown(), c.worldSees) << c.what;
        Frame(true, c.at);
        EXPECT_EQ(input.GetMouseButton(), c.worldSees) << c.what;
        Frame(false, c.at);
        EXPECT_EQ(input.GetMouseButtonUp(), c.worldSees) << c.what;
        // The raw state is not filtered, so it reports the release even when the UI owns the
        // press.
        EXPECT_TRUE(input.Raw().up) << c.what;
        Frame(false, c.at);
    }
}

TEST_F(UiFixture, DrawListIsBackToFront) {
    // Made first but with the higher sort order, so listing by creation order would put it in the
    // wrong place.
    SceneObject* screen = MakeCanvas("screen", 1);
    SceneObject* game = MakeCanvas("game", 0);
    SceneObject* a = Box("a", screen, {10, 10});
    Box("a1", a, {10, 10});
    Box("b", screen, {10, 10});
    Box("hidden", screen, {10, 10})->SetActive(false);
    Box("g", game, {10, 10});
    std::vector<std::string> order;
    for (const UiDrawItem& item : runtime.Ui().DrawList()) order.push_back(item.object->Name());
    // Within a canvas the order is parent, its children, then the next sibling; inactive objects
    // are left out.
    EXPECT_EQ(order, (std::vector<std::string>{"game", "g", "screen", "a", "a1", "b"}));
}

TEST_F(UiFixture, AnchoredPositionAtPutsThePivotOnTheScreenPoint) {
    SceneObject* canvas = MakeCanvas("screen", 0);
    SceneObject* parent = Box("p", canvas, {400, 400}, {100, 50});
    parent->SetLocalScale({2, 2, 1});
    SceneObject* mark = world.Create("mark", parent);
    auto* rt = mark->AddComponent<RectTransform>();
    rt->SetAnchor({0, 1});
    rt->pivot = {0.5f, 0};
    Vector2 target{300, 1500};
    // The anchor's screen point is (240, 1410): the parent's centre (640, 1010) moved 400 left and
    // 400 up, its half size doubled. The target is (60, 90) from there, which halves to an
    // anchored position of (30, 45). The anchor is set first because the offset is measured from
    // it.
    rt->SetAnchoredPosition(UiSystem::AnchoredPositionAt(*mark, target));
    Vector2 pivotOnScreen = UiSystem::LocalToScreen(*mark, {0, 0});
    EXPECT_NEAR(pivotOnScreen.x, target.x, 1e-3f);
    EXPECT_NEAR(pivotOnScreen.y, target.y, 1e-3f);
    Vector2 back = UiSystem::ScreenToLocal(*mark, target);
    EXPECT_NEAR(back.x, 0, 1e-3f);
    EXPECT_NEAR(back.y, 0, 1e-3f);
}

}  // namespace
}  // namespace engine
