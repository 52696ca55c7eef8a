/*
 * Creates, destroys, switches and finds scene objects, taking the world from the object at hand
 * where there is one.
 */
#include "game/foundation/GameUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

engine::SceneObject* GameUtils::Create(std::string name, engine::SceneObject* parent) {
    // A child is made in its parent's world; only a parentless object needs the current runtime.
    engine::World& world = parent ? parent->GetWorld() : engine::Runtime::Current().GetWorld();
    engine::SceneObject* obj = world.Create(std::move(name));
    if (parent) obj->SetParent(parent, true);
    return obj;
}

void GameUtils::Destroy(engine::SceneObject* obj) {
    if (obj) obj->GetWorld().Destroy(obj);
}

void GameUtils::SetActive(engine::SceneObject* obj, bool state) {
    if (obj && obj->ActiveSelf() != state) obj->SetActive(state);
}

engine::SceneObject* GameUtils::GetChild(std::string_view name, engine::SceneObject* obj) {
    // A null obj returns null without a log entry, unlike a failed search below.
    if (!obj) return nullptr;
    if (engine::SceneObject* child = obj->Find(name)) return child;
    std::string line = obj->Name();
    line.append("is not find child of:");
    line.append(name);
    engine::Log::Error(line);
    return nullptr;
}

}  // namespace game
