/*
 * Keeps the scene tree and the values cached from it: activity through all ancestors, and the
 * world matrix, rotation and scale. Activity is pushed down at once when a flag or a parent
 * changes. Transforms are pulled instead: a change marks the subtree dirty, and the next read
 * computes the parent first and then the object. An object is listed either in its parent's
 * children or among the world's roots, and a move between them updates the links before it
 * refreshes the caches.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::uint64_t id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Unchanged here means unchanged below: the children's flags already follow this one.
    if (active == activeInHierarchy_) return;
    // Stored before the recursion, since each child works out its own flag from this one.
    activeInHierarchy_ = active;
    if (active && sleepers_ > 0) world_->WakeSleepers(this);
    for (SceneObject* c : children_) c->RefreshActiveInHierarchy();
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

void SceneObject::RemoveFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        // Pooled objects leave their holder from either end: the newest parked one is taken
        // again first, the oldest shown one is parked first. So the search looks at both ends.
        std::size_t front = 0, back = siblings.size();
        while (front < back && siblings[front] != this && siblings[back - 1] != this) ++front, --back;
        // The loop stops with the object at front or at back - 1. For C in [A, B, C, D] it ends at
        // front 1, back 3; B is not C, so the place is 2.
        const std::size_t at = front < back && siblings[front] != this ? back - 1 : front;
        assert(at < siblings.size() && siblings[at] == this && "an object missing from its parent");
        if (at < siblings.size() && siblings[at] == this)
            siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
        parent_ = nullptr;
    } else {
        world_->RemoveRoot(this);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    assert(parent != this && (!parent || !parent->IsChildOf(this)) && "SetParent would make a cycle");
    if (parent && parent->IsChildOf(this)) return;
    // The world placement is read only when it is to be kept: reading it computes the world
    // matrix and walks the parents for rotation and scale.
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    if (worldPositionStays) {
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }

    // The world values have to be read before this. Afterwards parent_ is null, and a dirty object
    // would compute its matrix as if it were a root.
    RemoveFromParent();
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
    else
        world_->AddRoot(this);
    // Needs the new parent_ in place, because the flag follows the new parent's activity.
    RefreshActiveInHierarchy();

    if (worldPositionStays)
        SetWorldPlacement(worldPos, worldRot, worldScale);
    else
        MarkTransformDirty();
}

void SceneObject::PlaceAt(const SceneObject& other) {
    SetWorldPlacement(other.Position(), other.Rotation(), other.LossyScale());
}

// Solves ComputeWorld backwards: world rotation is parent times local, so local is the parent's
// inverse times world, and scale is divided axis by axis.
void SceneObject::SetWorldPlacement(Vector3 position, const Quaternion& rotation, Vector3 scale) {
    if (parent_) {
        Vector3 ps = parent_->LossyScale();
        // With a parent scale of 2, a wanted 6 becomes a local 3. On an axis where the parent's
        // scale is 0 no local value can reach the wanted one, so it is stored undivided instead of
        // becoming infinite.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localRotation_ = (parent_->Rotation().Inverse() * rotation).Normalized();
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        localPosition_ = parent_->InverseTransformPoint(position);
    } else {
        localRotation_ = rotation;
        localScale_ = scale;
        localPosition_ = position;
    }
    MarkTransformDirty();
}

int SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

// The index counts places after the object has been taken out: moving A to 2 in [A, B, C, D] gives
// [B, C, A, D]. A negative or too large index puts it last.
void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    list.erase(std::find(list.begin(), list.end(), this));
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, this);
}

// Objects marked destroyed are passed over, so a replacement with the same name is found while the
// old one is still listed. Among equal names the first sibling wins.
SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* c : children_)
        if (!c->destroyed_ && c->name_ == name) return c;
    return nullptr;
}

// Takes one name per turn: "InMap/MapLock" looks up InMap, then MapLock below it. Empty parts are
// skipped, so "/A//B/" finds the same object as "A/B", and an empty path gives this object. A name
// that is not found ends the walk with null.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) current = current->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::Path() const {
    std::string path;
    for (const SceneObject* o = this; o; o = o->parent_) path.insert(0, "/" + o->name_);
    return path;
}

void SceneObject::MarkSubtreeDirty() {
    worldDirty_ = true;
    // Counts changes from clean to dirty, not single moves: three moves without a read between
    // them add one. A value kept for comparison should therefore be taken together with a read of
    // the matrix.
    ++transformVersion_;
    for (SceneObject* c : children_) c->MarkTransformDirty();
}

void SceneObject::ComputeWorld() const {
    if (!parent_) {
        localToWorld_ = Matrix4::TRS(localPosition_, localRotation_, localScale_);
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else if (localRotation_ == Quaternion::Identity() && localScale_ == Vector3{1, 1, 1}) {
        // Only shifted from its parent, as holders and anchors mostly are: the parent's axes,
        // and the origin moved along them, by the same sums as the full product.
        const Matrix4& p = parent_->LocalToWorld();
        const Vector3 t = localPosition_;
        localToWorld_ = p;
        // Elements 12 to 15 are the translation column. Under a parent at x = 10 with scale 2 and
        // no rotation, a local x of 1 gives 2 * 1 + 10 = 12.
        for (int r = 0; r < 4; ++r)
            localToWorld_.m[12 + r] = p.m[r] * t.x + p.m[4 + r] * t.y + p.m[8 + r] * t.z + p.m[12 + r];
        // Read straight from the parent's fields, which are fresh because LocalToWorld() has just
        // been called on it; the full product below relies on the same order.
        worldRotation_ = parent_->worldRotation_;
        worldScale_ = parent_->worldScale_;
    } else {
        localToWorld_ = parent_->LocalToWorld() * Matrix4::TRS(localPosition_, localRotation_, localScale_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Scale(parent_->worldScale_, localScale_);
    }
    worldDirty_ = false;
    // The inverse is left for WorldToLocal(), so objects that are never asked for it don't pay for
    // it.
    inverseDirty_ = true;
}

const Matrix4& SceneObject::WorldToLocal() const {
    // Has to come before the test of inverseDirty_: a move sets only worldDirty_, and it is the
    // recomputation in here that marks the inverse as stale.
    const Matrix4& m = LocalToWorld();
    if (inverseDirty_) {
        worldToLocal_ = m.Inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

std::uint64_t SceneObject::TransformVersion() const {
    return transformVersion_;
}

void SceneObject::SetPosition(Vector3 worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    MarkTransformDirty();
}

void SceneObject::SetRotation(Quaternion worldRotation) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * worldRotation).Normalized() : worldRotation;
    MarkTransformDirty();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    // Comes last, so that the world receives a component that already has its owner and its place
    // in components_.
    world_->RegisterComponent(raw);
}

}  // namespace engine
