#pragma once
// Owns every scene object and runs the component hooks. Destruction is deferred to the end of
// the frame so that pointers handed out during a frame stay valid until then.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // Called for every object about to be freed (after its components' OnDestroy).
    void AddDestroyListener(std::function<void(SceneObject*)> listener);

private:
    friend class SceneObject;
    void RegisterComponent(Component* component);
    void AddRoot(SceneObject* object) { roots_.push_back(object); }
    void RemoveRoot(SceneObject* object);
    SceneObject* CopyTree(const SceneObject& templ, SceneObject* parent);
    void MarkDestroyed(SceneObject* object);
    void FreeMarked();

    Runtime& runtime_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextComponentOrder_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> updateList_;  // creation order
    std::vector<Component*> pendingStart_;
    std::vector<Component*> componentsToFree_;  // destroyed one by one, their objects kept
    bool hasDestroyed_ = false;
    bool dormant_ = false;
    std::vector<std::function<void(SceneObject*)>> destroyListeners_;
};

}  // namespace engine
