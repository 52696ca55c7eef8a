/*
 * Connects the cache's typed Load to the running engine: each kind forwards the path to the
 * matching lookup in the engine's resources and returns its pointer, while sound clips go through
 * the audio device instead.
 */
#include "game/foundation/ResourcesUtils.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"

namespace game {

ResourcesUtils& ResourcesUtils::GetInstance() {
    return engine::Runtime::Current().Get<ResourcesUtils>();
}

// Defined here so that the template code in the header gets by with a forward declaration of
// Runtime.
engine::Runtime& ResourcesUtils::CurrentRuntime() {
    return engine::Runtime::Current();
}

const nlohmann::json* ResourceKind<nlohmann::json>::Load(engine::Runtime& runtime, std::string_view path) {
    return runtime.GetResources().Json(path);
}

const std::string* ResourceKind<std::string>::Load(engine::Runtime& runtime, std::string_view path) {
    return runtime.GetResources().Text(path);
}

const std::vector<unsigned char>* ResourceKind<std::vector<unsigned char>>::Load(engine::Runtime& runtime,
                                                                                 std::string_view path) {
    return runtime.GetResources().Bytes(path);
}

const engine::SceneObject* ResourceKind<engine::SceneObject>::Load(engine::Runtime& runtime,
                                                                   std::string_view path) {
    return runtime.GetResources().Template(path);
}

// The device's answer is copied into a small object the cache shares ownership of. A failed load
// gives null, which the cache remembers as nothing found.
std::shared_ptr<const AudioClip> ResourceKind<AudioClip>::LoadOwned(engine::Runtime& runtime,
                                                                    std::string_view path) {
    engine::AudioClipInfo info = runtime.Audio().Load(path);
    if (!info.loaded) return nullptr;
    return std::make_shared<const AudioClip>(AudioClip{std::string(path), info.lengthSeconds});
}

}  // namespace game
