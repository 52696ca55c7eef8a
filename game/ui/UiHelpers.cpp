#include "game/ui/UiHelpers.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"

namespace game {

namespace {
// How strongly a late button shows while it waits.
constexpr float kWaitingAlpha = 0.3f;
}  // namespace

void SetParentKeepScreen(engine::SceneObject* obj, engine::SceneObject* parent) {
    if (!obj) return;
    engine::Vector2 screen = engine::UiSystem::LocalToScreen(*obj, {0, 0});
    obj->SetParent(parent, false);
    engine::Vector2 local = engine::UiSystem::AnchoredPositionAt(*obj, screen);
    obj->SetLocalPosition({local.x, local.y, obj->LocalPosition().z});
}

engine::Button* OnClick(engine::SceneObject* obj, std::function<void()> handler) {
    if (!obj) return nullptr;
    auto* button = obj->GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error(obj->Path() + " has no button");
        return nullptr;
    }
    button->onClick.AddListener(std::move(handler));
    return button;
}

engine::Text* TextAt(std::string_view path, engine::SceneObject* obj) {
    engine::SceneObject* t = GameUtils::GetChild(path, obj);
    return t ? t->GetComponent<engine::Text>() : nullptr;
}

CoroutineUtils& Scheduler() {
    if (CoroutineUtils* s = CoroutineUtils::Instance()) return *s;
    return CoroutineUtils::CreatePersistent(engine::Runtime::Current().GetWorld());
}

void ShowWithDelayedButton(engine::SceneObject* dialog, engine::SceneObject* button, float delay) {
    // The button stands in its place from the start, so the panel has no hole while it waits: it
    // shows faintly and takes no presses until the delay is over. A dialog opened again while its
    // button still waits keeps the first wait (the faint colours are not taken for the real ones).
    engine::Button* press = button ? button->GetComponent<engine::Button>() : nullptr;
    GameUtils::SetActive(button, true);
    if (press && press->interactable) {
        press->interactable = false;
        std::vector<engine::Image*> images;
        std::vector<engine::Text*> texts;
        button->GetComponentsInChildren<engine::Image>(images, true);
        button->GetComponentsInChildren<engine::Text>(texts, true);
        std::vector<std::pair<engine::Handle<engine::Image>, float>> imageAlphas;
        std::vector<std::pair<engine::Handle<engine::Text>, float>> textAlphas;
        for (engine::Image* i : images) {
            imageAlphas.emplace_back(i, i->color.a);
            i->color.a *= kWaitingAlpha;
        }
        for (engine::Text* t : texts) {
            textAlphas.emplace_back(t, t->color.a);
            t->color.a *= kWaitingAlpha;
        }
        Scheduler().Delay(delay, [later = engine::Handle<engine::Button>(press),
                                  imageAlphas = std::move(imageAlphas), textAlphas = std::move(textAlphas)] {
            for (const auto& [image, alpha] : imageAlphas)
                if (image) image->color.a = alpha;
            for (const auto& [text, alpha] : textAlphas)
                if (text) text->color.a = alpha;
            if (later) later->interactable = true;
        });
    }
    GameUtils::SetActive(dialog, true);
}

}  // namespace game
