#pragma once
// A handle to a scene object or a component: the slot the world gave it (index + generation),
// resolved through that world on every use. Once the object or component is freed at the end of
// the frame of its destruction, the slot's generation moves on and the handle is empty for good,
// even if the slot is reused. Hold a handle, not a raw pointer, for anything kept past the frame:
//     engine::Handle<engine::SceneObject> panel_;   engine::Handle<engine::Text> title_;
// A handle converts to the raw pointer (null once gone), so it reads like one at the call site.

#include <cstdint>
#include <type_traits>

namespace engine {

class World;
class SceneObject;
class Component;

namespace handles {
struct Slot {
    World* world = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: empty
};
Slot SlotOf(const SceneObject* object);
Slot SlotOf(const Component* component);
SceneObject* ResolveObject(const Slot& slot);
Component* ResolveComponent(const Slot& slot);
}  // namespace handles

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}                              // NOLINT: reads like a pointer
    Handle(T* target) : slot_(handles::SlotOf(target)) {}  // NOLINT: reads like a pointer
    Handle& operator=(std::nullptr_t) {
        slot_ = {};
        return *this;
    }

    // The object or component, or null once it is gone.
    T* Get() const {
        if (slot_.generation == 0) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>)
            return handles::ResolveObject(slot_);
        else
            return static_cast<T*>(handles::ResolveComponent(slot_));
    }
    operator T*() const { return Get(); }  // NOLINT: reads like a pointer
    T* operator->() const { return Get(); }

    // Whether both name the same slot and generation (empty handles are equal).
    bool SameAs(const Handle& other) const {
        return slot_.generation == other.slot_.generation && slot_.index == other.slot_.index &&
               slot_.world == other.slot_.world;
    }

private:
    handles::Slot slot_;
};

}  // namespace engine
