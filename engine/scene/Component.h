#pragma once
// Behaviour attached to a scene object. The world calls the hooks:
//   OnCreate  right after the component is added (or copied from a template),
//   Start     once, before the component's first Update,
//   Update    every frame while the component is enabled and its object active in the hierarchy,
//   OnDestroy when the component's object is destroyed at the end of the frame.

#include <cassert>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/scene/Handle.h"

namespace engine {

class SceneObject;
class World;
class Runtime;

class Component {
public:
    virtual ~Component() = default;

    SceneObject* Owner() const { return owner_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // Marked for destruction (alone or with its object); gone at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }
    Runtime& GetRuntime() const;

    virtual void OnCreate() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // An animation clip on this object reached a named event.
    virtual void OnAnimationEvent(std::string_view /*eventName*/) {}
    // Application notices, sent to every component of every object.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // A copy for a copied object tree; the copy belongs to no object until the world attaches it.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Whether the class has an Update of its own: the world's frame walks only those that do.
    virtual bool HasUpdate() const { return true; }
    // One address per concrete class (see ComponentOf): an exact type test without dynamic_cast.
    virtual const void* ExactType() const { return nullptr; }

protected:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class SceneObject;
    friend class World;
    friend handles::Slot handles::SlotOf(const Component*);
    SceneObject* owner_ = nullptr;
    std::uint64_t order_ = 0;  // creation order, for the update walk
    std::uint32_t slot_ = 0;   // the world's handle slot
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    bool updates_ = false;   // in the world's update walk
    bool queued_ = false;    // in the world's start queue
    bool sleeping_ = false;  // not started, waiting for its object to become active or itself enabled
    bool notified_ = false;  // OnDestroy has run
};

template <class T>
inline constexpr char kComponentType = 0;

// The component as a T, or null. For a final class an exact type test is enough, and it is far
// cheaper than dynamic_cast, which matters in lookups that run every frame.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        T* t = c->ExactType() == &kComponentType<T> ? static_cast<T*>(c) : nullptr;
        assert(t == dynamic_cast<T*>(c) && "a final component class must derive from ComponentOf<itself>");
        return t;
    } else {
        return dynamic_cast<T*>(c);
    }
}

// Gives a component its Clone() through its copy constructor:
//   class Spinner : public ComponentOf<Spinner> { ... };
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    const void* ExactType() const override { return &kComponentType<Derived>; }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // An Update inherited from Component itself does nothing. One the class cannot name from here
    // (not public) counts as its own.
    bool HasUpdate() const override {
        if constexpr (requires { &Derived::Update; })
            return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
        else
            return true;
    }
};

}  // namespace engine
