// The browser's one pointer from the mouse and the fingers (engine/platform/web/SinglePointer.h):
// pure logic, so it is checked here with the desktop's pointer parts.
#include "engine/platform/web/SinglePointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::web {
namespace {

// One event between frames. Touch events carry their changed touches as (id, x) pairs; y is 0.
struct Event {
    // Frame is no input: it marks where the pointer is sampled and compared with `pressed` and
    // `x`.
    enum Kind { MouseDown, MouseMove, MouseUp, TouchStart, TouchMove, TouchEnd, Frame } kind;
    std::vector<std::pair<long, float>> touches;  // touch events; for mouse events one entry {0, x}
    bool pressed = false;                         // Frame: the sample expected
    float x = 0;                                  // Frame: the position expected
};

// A mouse event travels as a single touch entry, so the replay can read its position in the same
// way; the id 0 is dropped there.
Event Mouse(Event::Kind kind, float x) {
    return {kind, {{0, x}}};
}
Event Touch(Event::Kind kind, std::vector<std::pair<long, float>> touches) {
    return {kind, std::move(touches)};
}
Event Frame(bool pressed, float x) {
    return {Event::Frame, {}, pressed, x};
}

// The pointer has one owner from press to release, either the mouse button or one finger, known by
// its id. Events from others change neither the position nor the button until the owner lets go.
TEST(SinglePointer, OnlyTheFirstFingerOrTheMouseMovesAndReleasesThePointer) {
    struct Case {
        const char* what;
        std::vector<Event> events;
    };
    // In the second-finger case, finger 2 moves to 320 and lifts while the sample stays pressed at
    // 10. Later one event lists finger 2 at 330 before finger 1 at 20, and the sample reads 20:
    // the owner is looked up by id, not by its place in the list. In the last case the ignored
    // releases at 70 and 90 leave the position at its initial 0.
    const Case cases[] = {
        {"the mouse as on the desktop",
         {Mouse(Event::MouseMove, 5), Frame(false, 5), Mouse(Event::MouseDown, 10), Frame(true, 10),
          Mouse(Event::MouseMove, 30), Frame(true, 30), Mouse(Event::MouseUp, 40), Frame(false, 40)}},
        {"a tap between two frames is still seen pressed for one frame",
         {Touch(Event::TouchStart, {{7, 50}}), Touch(Event::TouchEnd, {{7, 50}}), Frame(true, 50),
          Frame(false, 50)}},
        {"a drag with one finger",
         {Touch(Event::TouchStart, {{1, 10}}), Frame(true, 10), Touch(Event::TouchMove, {{1, 60}}),
          Frame(true, 60), Touch(Event::TouchEnd, {{1, 80}}), Frame(false, 80)}},
        {"a second finger neither moves nor releases the first one's drag",
         {Touch(Event::TouchStart, {{1, 10}}), Touch(Event::TouchStart, {{2, 300}}), Frame(true, 10),
          Touch(Event::TouchMove, {{2, 320}}), Frame(true, 10), Touch(Event::TouchEnd, {{2, 320}}),
          Frame(true, 10), Touch(Event::TouchMove, {{2, 330}, {1, 20}}), Frame(true, 20),
          Touch(Event::TouchEnd, {{1, 25}}), Frame(false, 25)}},
        {"fingers landing together: the first listed counts",
         {Touch(Event::TouchStart, {{4, 100}, {5, 200}}), Frame(true, 100),
          Touch(Event::TouchEnd, {{5, 200}}), Frame(true, 100), Touch(Event::TouchEnd, {{4, 110}}),
          Frame(false, 110)}},
        {"after the first finger lifts, a new finger takes the pointer",
         {Touch(Event::TouchStart, {{1, 10}}), Touch(Event::TouchEnd, {{1, 10}}), Frame(true, 10),
          Touch(Event::TouchStart, {{2, 90}}), Frame(true, 90), Touch(Event::TouchEnd, {{2, 90}}),
          Frame(false, 90)}},
        {"the mouse is ignored while a finger is down",
         {Touch(Event::TouchStart, {{1, 10}}), Mouse(Event::MouseMove, 500), Mouse(Event::MouseDown, 500),
          Frame(true, 10), Mouse(Event::MouseUp, 500), Frame(true, 10), Touch(Event::TouchEnd, {{1, 15}}),
          Frame(false, 15)}},
        {"a finger is ignored while the mouse button is held",
         {Mouse(Event::MouseDown, 10), Touch(Event::TouchStart, {{1, 400}}), Frame(true, 10),
          Touch(Event::TouchEnd, {{1, 400}}), Frame(true, 10), Mouse(Event::MouseUp, 12), Frame(false, 12)}},
        {"a release with no press changes nothing",
         {Mouse(Event::MouseUp, 70), Touch(Event::TouchEnd, {{3, 90}}), Frame(false, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pointer for each case, so no owner, button or position carries over.
        SinglePointer pointer;
        int frame = 0;
        for (const Event& e : c.events) {
            // Rebuilt for each event and alive until the call below returns. A Frame event has no
            // touches, so the list is then empty and goes unused.
            std::vector<SinglePointer::Touch> touches;
            for (auto [id, x] : e.touches) touches.push_back({id, {x, 0}});
            const int n = static_cast<int>(touches.size());
            switch (e.kind) {
                case Event::MouseDown:
                    // Entry 0 exists because Mouse() puts exactly one in; a mouse event built
                    // without it would read past the end here.
                    pointer.MouseDown(touches[0].position);
                    break;
                case Event::MouseMove:
                    pointer.MouseMove(touches[0].position);
                    break;
                case Event::MouseUp:
                    pointer.MouseUp(touches[0].position);
                    break;
                case Event::TouchStart:
                    // The whole list goes over in one call, as fingers that change together do;
                    // splitting it would no longer test which of them is chosen.
                    pointer.TouchStart(touches.data(), n);
                    break;
                case Event::TouchMove:
                    pointer.TouchMove(touches.data(), n);
                    break;
                case Event::TouchEnd:
                    pointer.TouchEnd(touches.data(), n);
                    break;
                case Event::Frame: {
                    // Counted before the checks, so failure messages number frames from 1.
                    ++frame;
                    // Sampling uses up a tap held over from the gap: after a start and end at 50,
                    // the first Frame sees it pressed and the second released, both still at 50.
                    PointerSample sample = pointer.Sample();
                    EXPECT_EQ(sample.pressed, e.pressed) << "frame " << frame;
                    EXPECT_FLOAT_EQ(sample.position.x, e.x) << "frame " << frame;
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace engine::web
