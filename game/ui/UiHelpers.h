#pragma once
// Small helpers shared by the screens: wiring clicks, reading texts, keeping an object in place on
// screen when it changes parent, and reaching the scheduler.

#include <functional>
#include <string_view>

namespace engine {
class SceneObject;
class Button;
class Text;
}  // namespace engine

namespace game {

class CoroutineUtils;

// Puts obj under parent with its pivot on the same screen point as before (its rotation and
// scale stay local). UI objects are laid out by their rectangles, not only by their transforms,
// so the scene graph's own "keep the world placement" does not keep them in place on screen.
void SetParentKeepScreen(engine::SceneObject* obj, engine::SceneObject* parent);

// Adds handler to the click event of obj's button; null (with nothing wired) when obj has none.
engine::Button* OnClick(engine::SceneObject* obj, std::function<void()> handler);
// The text widget of the object at path below obj (the path's lookup logs when it is missing).
engine::Text* TextAt(std::string_view path, engine::SceneObject* obj);

// The scheduler in use; one is made (persistent) when there is none yet.
CoroutineUtils& Scheduler();

// Opens a dialog whose second button comes later: the button stands in its place but shows faintly
// and takes no presses until `delay` seconds have passed (unless it is gone by then), so a hasty
// tap cannot hit it and the panel has no empty band meanwhile.
void ShowWithDelayedButton(engine::SceneObject* dialog, engine::SceneObject* button, float delay);

}  // namespace game
