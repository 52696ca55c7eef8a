#include "game/ui/UiHelpers.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"

namespace game {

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
    GameUtils::SetActive(button, false);
    Scheduler().Delay(
        delay, [later = engine::Handle<engine::SceneObject>(button)] { GameUtils::SetActive(later, true); });
    GameUtils::SetActive(dialog, true);
}

}  // namespace game
