#pragma once
// Owns every scene object and runs the component hooks. Destruction is deferred to the end of
// the frame so that pointers handed out during a frame stay valid until then.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class Runtime;

class World {
public:
    explicit World(Runtime& runtime);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Runtime& GetRuntime() const { return runtime_; }

    // A dormant world only holds object trees to copy from (templates, a scene being loaded): none
    // of its components' hooks run, not even OnCreate and OnDestroy. Their copies in a live world
    // get the hooks as usual. Set it before adding anything.
    void SetDormant(bool dormant) { dormant_ = dormant; }
    bool Dormant() const { return dormant_; }

    // A new object, a root when parent is null.
    SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    // Copies a whole object tree with its components (each copy gets OnCreate). The copy keeps
    // the template's local transform and is placed under parent (a root when null); it keeps the
    // template's name and active flag.
    SceneObject* Instantiate(const SceneObject& templ, SceneObject* parent = nullptr);
    // Marks the object and its subtree; they are removed at the end of the frame.
    void Destroy(SceneObject* object);
    // Marks one component: it is hidden from lookups and updates at once, gets OnDestroy and is
    // removed from its object at the end of the frame; the object stays.
    void DestroyComponent(Component* component);

    // "/model_game" or "/model_game/KeyboardSlots/0_0"; a name without a slash finds a root by name.
    // Finds inactive objects too.
    SceneObject* Find(std::string_view path) const;
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }

    // Frame steps the Runtime calls.
    void UpdateComponents();
    void FlushDestroyed();
    // Destroys every root object that is not persistent, at once (used by scene activation).
    void ClearNonPersistent();

    // Called for every object about to be freed (after its components' OnDestroy), until the
    // returned token is dropped or reset.
    using DestroyListener = std::function<void(SceneObject*)>;
    struct DestroyListeners;
    // Unregisters its listener when reset or dropped; outliving the world is harmless.
    class ListenerToken {
    public:
        ListenerToken() = default;
        ListenerToken(ListenerToken&&) noexcept = default;
        ListenerToken& operator=(ListenerToken&& other) noexcept {
            if (this != &other) {
                Reset();
                list_ = std::move(other.list_);
                id_ = other.id_;
            }
            return *this;
        }
        ~ListenerToken() { Reset(); }
        void Reset();

    private:
        friend class World;
        ListenerToken(std::weak_ptr<DestroyListeners> list, std::uint64_t id)
            : list_(std::move(list)), id_(id) {}
        std::weak_ptr<DestroyListeners> list_;
        std::uint64_t id_ = 0;
    };
    [[nodiscard]] ListenerToken AddDestroyListener(DestroyListener listener);

public:
    struct DestroyListeners {
        struct Entry {
            std::uint64_t id;
            DestroyListener call;
        };
        std::vector<Entry> entries;
        std::uint64_t nextId = 1;
        bool walking = false;
        void Compact();
    };

private:
    friend class SceneObject;
    friend class Component;
    friend handles::Slot handles::SlotOf(const SceneObject*);
    friend handles::Slot handles::SlotOf(const Component*);
    friend SceneObject* handles::ResolveObject(const handles::Slot&);
    friend Component* handles::ResolveComponent(const handles::Slot&);
    struct HandleSlot {
        SceneObject* object = nullptr;
        Component* component = nullptr;
        std::uint32_t generation = 1;
    };
    std::uint32_t AcquireSlot(SceneObject* object, Component* component);
    handles::Slot SlotFor(std::uint32_t index);
    void ReleaseSlot(std::uint32_t index);

    void RegisterComponent(Component* component);
    // The start queue: components not yet started, popped in creation order.
    void QueueStart(Component* component);
    void Sleep(Component* component);
    void Wake(Component* component);
    void WakeSleepers(SceneObject* object);
    void AddRoot(SceneObject* object) { roots_.push_back(object); }
    void RemoveRoot(SceneObject* object);
    SceneObject* CopyTree(const SceneObject& templ, SceneObject* parent, std::vector<Component*>& made);
    void Enlist(Component* component);
    static bool StartsLater(const Component* a, const Component* b);
    void MarkDestroyed(SceneObject* object);
    void NotifyDestroyed(std::size_t& objectsDone, std::size_t& componentsDone, bool& updaters, bool& queued);
    void FreeMarked();

    Runtime& runtime_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextComponentOrder_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // any order: each knows its place
    std::vector<SceneObject*> roots_;
    std::vector<Component*> updaters_;  // the ones with an Update of their own, creation order
    // Components that have not started and may start now, a heap on creation order. Those whose
    // object is inactive or that are disabled sleep outside it until that changes, so the frame
    // never looks at them.
    std::vector<Component*> startQueue_;
    std::vector<Component*> startLater_;  // woken during the start walk behind its position
    std::uint64_t startedUpTo_ = 0;       // creation order of the last one started this walk
    bool starting_ = false;
    std::vector<SceneObject*> markedObjects_;   // destroyed this frame, each subtree's objects
    std::vector<Component*> componentsToFree_;  // destroyed one by one, their objects kept
    std::vector<Component*> doomed_;            // scratch of the destroy sweep
    bool hasDestroyed_ = false;
    bool dormant_ = false;
    std::shared_ptr<DestroyListeners> destroyListeners_;
    std::vector<HandleSlot> slots_;
    std::vector<std::uint32_t> freeSlots_;
};

}  // namespace engine
