#pragma once
// The game's cache of resources loaded by path. Every path is loaded once, with the kind asked
// for first; a later request for the same path answers from the cache, also when the first load
// found nothing (a missing resource is not looked for again) and also when it asks for another
// kind (then the answer is none). Entries are never removed.
//
// Kinds: JSON documents (nlohmann::json), texts (std::string), templates (engine::SceneObject,
// to copy with World::Instantiate), raw bytes (std::vector<unsigned char>) and sound clips
// (AudioClip). Everything stays owned by the cache for the whole run.

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/Debuger.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace game {

// A sound clip, played by its path on the engine's audio device.
struct AudioClip {
    std::string path;
    float lengthSeconds = 0.0f;
};

// How one kind is loaded, giving null when there is none: Load for what the engine's resources
// keep, LoadOwned for what the cache keeps itself.
template <class T>
struct ResourceKind;

template <>
struct ResourceKind<nlohmann::json> {
    static const nlohmann::json* Load(engine::Runtime& runtime, std::string_view path);
};
template <>
struct ResourceKind<std::string> {
    static const std::string* Load(engine::Runtime& runtime, std::string_view path);
};
template <>
struct ResourceKind<std::vector<unsigned char>> {
    static const std::vector<unsigned char>* Load(engine::Runtime& runtime, std::string_view path);
};
template <>
struct ResourceKind<engine::SceneObject> {
    static const engine::SceneObject* Load(engine::Runtime& runtime, std::string_view path);
};
template <>
struct ResourceKind<AudioClip> {
    static std::shared_ptr<const AudioClip> LoadOwned(engine::Runtime& runtime, std::string_view path);
};

class ResourcesUtils {
public:
    // The cache of this run, made on first use.
    static ResourcesUtils& GetInstance();

    template <class T>
    const T* Load(std::string_view path) {
        auto it = dic.find(path);
        if (it != dic.end())
            return it->second.kind == KindKey<T>() ? static_cast<const T*>(it->second.object) : nullptr;
        Debuger::Log({"load - ", path});
        Stored stored{KindKey<T>(), nullptr, nullptr};
        if constexpr (requires { ResourceKind<T>::LoadOwned(CurrentRuntime(), path); }) {
            std::shared_ptr<const T> owned = ResourceKind<T>::LoadOwned(CurrentRuntime(), path);
            stored.object = owned.get();
            stored.owned = std::move(owned);
        } else {
            stored.object = ResourceKind<T>::Load(CurrentRuntime(), path);
        }
        const void* object = stored.object;
        dic.emplace(std::string(path), std::move(stored));
        return static_cast<const T*>(object);
    }

    bool Contains(std::string_view path) const { return dic.find(path) != dic.end(); }
    std::size_t Size() const { return dic.size(); }

private:
    struct Stored {
        const void* kind;
        const void* object;                 // null: the load found nothing
        std::shared_ptr<const void> owned;  // kinds the cache keeps itself
    };
    template <class T>
    static const void* KindKey() {
        static const char key = 0;
        return &key;
    }
    static engine::Runtime& CurrentRuntime();

    std::map<std::string, Stored, std::less<>> dic;
};

}  // namespace game
