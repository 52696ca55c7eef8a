#pragma once
// Small helpers for scene objects, all safe to call with an absent object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace game {

class GameUtils {
public:
    // A new empty object named name. Under a parent it keeps the world placement of a new object
    // (the world origin), as attaching an object does by default.
    static engine::SceneObject* Create(std::string name, engine::SceneObject* parent = nullptr);
    static void Destroy(engine::SceneObject* obj);
    // Destroys obj's component of kind T when it has one; the object stays.
    template <class T>
    static void DestoryT(engine::SceneObject* obj) {
        if (!obj) return;
        if (T* c = obj->GetComponent<T>()) obj->GetWorld().DestroyComponent(c);
    }
    // Changes obj's own active flag only when it differs from state.
    static void SetActive(engine::SceneObject* obj, bool state);

    // The object at the path name below obj. A missing one is written to the engine's error log
    // as obj's name immediately followed by "is not find child of:" and name (in every build).
    static engine::SceneObject* GetChild(std::string_view name, engine::SceneObject* obj);

    // A component of kind T found by name below obj (no log when there is none):
    //   no object at the path name: the first T among obj and its active descendants whose
    //     object is named name;
    //   the object t at name has no children: t's T;
    //   otherwise the index-th T on t, when t is named name; failing that the index-th T of t
    //     and its active descendants (t first), when that T's object is named name.
    // "Named name" compares the whole of name, so with a path only the first two cases can match.
    template <class T>
    static T* GetChild(std::string_view name, engine::SceneObject* obj, int index = 0) {
        if (!obj) return nullptr;
        engine::SceneObject* t = obj->Find(name);
        std::vector<T*> found;
        if (!t) {
            obj->GetComponentsInChildren<T>(found, false);
            for (T* c : found)
                if (NameOf(c) == name) return c;
            return nullptr;
        }
        if (t->ChildCount() == 0) return t->GetComponent<T>();
        if (index < 0) return nullptr;
        auto at = static_cast<std::size_t>(index);
        t->GetComponents<T>(found);
        if (at < found.size() && t->Name() == name) return found[at];
        found.clear();
        t->GetComponentsInChildren<T>(found, false);
        if (at < found.size() && NameOf(found[at]) == name) return found[at];
        return nullptr;
    }

    // Today's day key by the device's local date: year, month and day without leading zeros, run
    // together (5 March 2027 is "202735").
    static std::string GetNowDay();
    static std::string DayKey(int year, int month, int day);
    // Milliseconds from the local time of 1 January 1970 00:00 UTC to the local time now, each with
    // its own date's zone offset: where the offset changed since 1970 (summer time, another zone)
    // it differs from the true UTC milliseconds by that change.
    static std::int64_t NowTimeStamp_MillSeconds();

private:
    static const std::string& NameOf(const engine::Component* c) { return c->Owner()->Name(); }
};

}  // namespace game
