#pragma once
// A node of the scene graph: a name, an active flag, a place in the hierarchy, a local transform
// and components. Objects belong to the World; pointers to them stay valid until the end of the
// frame in which they are destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class World;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    // Identity
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t Id() const { return id_; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    World& GetWorld() const { return *world_; }
    // Survives scene changes (only meaningful on root objects).
    bool Persistent() const { return persistent_; }
    void SetPersistent(bool persistent) { persistent_ = persistent; }
    bool IsDestroyed() const { return destroyed_; }

    // Activity
    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active; kept up to date as flags and parents change.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy
    SceneObject* Parent() const { return parent_; }
    const std::vector<SceneObject*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* Child(int index) const;
    // worldPositionStays keeps the world position, rotation and scale; otherwise the local values stay.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // Sets the local placement, under the parent this object has, so that it stands where `other`
    // stands: the same world position, rotation and scale. The same as taking other as parent
    // with a zero local placement and moving back keeping the world placement, without the moves.
    void PlaceAt(const SceneObject& other);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    // The direct child with this name, or null.
    SceneObject* FindChild(std::string_view name) const;
    // A path of child names below this object ("InMap/MapLock"), or null.
    SceneObject* Find(std::string_view relativePath) const;
    bool IsChildOf(const SceneObject* ancestor) const;
    // "/root/child/grandchild"
    std::string Path() const;

    // Local transform
    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    // Inline: tweens and animations set these every frame.
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkTransformDirty();
    }
    void SetLocalRotation(Quaternion r) {
        localRotation_ = r;
        MarkTransformDirty();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        MarkTransformDirty();
    }
    void SetLocalEulerAngles(Vector3 degrees) {
        SetLocalRotation(Quaternion::Euler(degrees.x, degrees.y, degrees.z));
    }

    // World transform. Inline: placing objects reads them many times a frame, mostly kept.
    Vector3 Position() const {
        const Matrix4& m = LocalToWorld();
        return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
    }
    Quaternion Rotation() const {
        LocalToWorld();
        return worldRotation_;
    }
    Vector3 LossyScale() const {
        LocalToWorld();
        return worldScale_;
    }
    void SetPosition(Vector3 worldPosition);
    void SetRotation(Quaternion worldRotation);
    const Matrix4& LocalToWorld() const {
        if (worldDirty_) ComputeWorld();
        return localToWorld_;
    }
    // The inverse of LocalToWorld(), kept until the placement changes.
    const Matrix4& WorldToLocal() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint3x4(world); }
    // Moves on when this object's world placement may have changed since LocalToWorld() last
    // computed it: compare it with the value kept next to anything derived from that matrix.
    std::uint64_t TransformVersion() const;

    // Components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    // Every component of kind T on this object, in the order they were added.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    // Depth-first, this object first; includeInactive also visits inactive objects.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (SceneObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    void Attach(std::unique_ptr<Component> component);

private:
    friend class World;
    friend handles::Slot handles::SlotOf(const SceneObject*);
    SceneObject(World& world, std::uint64_t id, std::string name);
    // A dirty object has dirty descendants: reading any of their world matrices would have
    // computed this one too. So a subtree already dirty has not been read since its last change,
    // and a tween moving it every frame costs one flag here.
    void MarkTransformDirty() {
        if (!worldDirty_) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();
    // Computes the world matrix, rotation and scale from the parent's and the local placement.
    void ComputeWorld() const;
    void RemoveFromParent();
    // Sets the local placement from a world placement, under the current parent.
    void SetWorldPlacement(Vector3 position, const Quaternion& rotation, Vector3 scale);
    // Recomputes the cached activity of this subtree from the parent's.
    void RefreshActiveInHierarchy();

    // What a frame reads and writes most (tweens and animations move objects every frame) comes
    // first, so that it shares one cache line: the flags, the parent and the local placement.
    World* world_;
    SceneObject* parent_ = nullptr;
    std::uint32_t slot_ = 0;   // the world's handle slot
    std::uint32_t index_ = 0;  // place in the world's list of objects
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    mutable std::uint64_t transformVersion_ = 1;
    std::vector<SceneObject*> children_;

    std::uint64_t id_;
    // Components not yet started that sleep until this object is active in the hierarchy.
    std::uint32_t sleepers_ = 0;
    int layer_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";

    mutable Matrix4 localToWorld_{};
    mutable Matrix4 worldToLocal_{};
    // Kept with the world matrix: the parent's times the local, so reading them walks no parents.
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};

    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
