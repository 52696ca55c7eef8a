#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

Runtime& Component::GetRuntime() const {
    return owner_->GetWorld().GetRuntime();
}

World::World(Runtime& runtime) : runtime_(runtime), destroyListeners_(std::make_shared<DestroyListeners>()) {
    objects_.reserve(256);
    updateList_.reserve(256);
    updaters_.reserve(64);
    slots_.reserve(1024);
}

std::uint32_t World::AcquireSlot(SceneObject* object, Component* component) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].object = object;
    slots_[index].component = component;
    return index;
}

void World::ReleaseSlot(std::uint32_t index) {
    HandleSlot& slot = slots_[index];
    slot.object = nullptr;
    slot.component = nullptr;
    // Every handle to the slot's last holder is empty from now on; 0 is never a live generation.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(index);
}

handles::Slot World::SlotFor(std::uint32_t index) {
    return {this, index, slots_[index].generation};
}

namespace handles {

Slot SlotOf(const SceneObject* object) {
    if (!object) return {};
    return object->GetWorld().SlotFor(object->slot_);
}

Slot SlotOf(const Component* component) {
    if (!component || !component->Owner()) return {};
    return component->Owner()->GetWorld().SlotFor(component->slot_);
}

SceneObject* ResolveObject(const Slot& slot) {
    const World::HandleSlot& s = slot.world->slots_[slot.index];
    return s.generation == slot.generation ? s.object : nullptr;
}

Component* ResolveComponent(const Slot& slot) {
    const World::HandleSlot& s = slot.world->slots_[slot.index];
    return s.generation == slot.generation ? s.component : nullptr;
}

}  // namespace handles

World::~World() {
    if (dormant_) return;
    // Components see OnDestroy in creation order; their objects are all still there.
    for (Component* c : updateList_)
        if (!c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
}

SceneObject* World::Create(std::string name, SceneObject* parent) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, nextId_++, std::move(name)));
    SceneObject* raw = object.get();
    raw->slot_ = AcquireSlot(raw, nullptr);
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    return raw;
}

SceneObject* World::CopyTree(const SceneObject& templ, SceneObject* parent) {
    SceneObject* copy = Create(templ.name_, parent);
    copy->tag_ = templ.tag_;
    copy->layer_ = templ.layer_;
    copy->activeSelf_ = templ.activeSelf_;
    copy->activeInHierarchy_ = templ.activeSelf_ && (!parent || parent->activeInHierarchy_);
    copy->localPosition_ = templ.localPosition_;
    copy->localRotation_ = templ.localRotation_;
    copy->localScale_ = templ.localScale_;
    for (const auto& c : templ.components_) {
        if (c->destroyed_) continue;
        std::unique_ptr<Component> clone = c->Clone();
        Component* raw = clone.get();
        raw->owner_ = copy;
        copy->components_.push_back(std::move(clone));
        raw->order_ = nextComponentOrder_++;
        raw->slot_ = AcquireSlot(nullptr, raw);
        updateList_.push_back(raw);
        if (raw->HasUpdate()) updaters_.push_back(raw);
        pendingStart_.push_back(raw);
    }
    for (const SceneObject* child : templ.children_)
        if (!child->destroyed_) CopyTree(*child, copy);
    return copy;
}

SceneObject* World::Instantiate(const SceneObject& templ, SceneObject* parent) {
    std::size_t firstNew = updateList_.size();
    SceneObject* copy = CopyTree(templ, parent);
    // OnCreate after the whole tree exists, so a component may look up its siblings and children.
    if (!dormant_)
        for (std::size_t i = firstNew; i < updateList_.size(); ++i) updateList_[i]->OnCreate();
    return copy;
}

void World::RegisterComponent(Component* component) {
    component->order_ = nextComponentOrder_++;
    component->slot_ = AcquireSlot(nullptr, component);
    updateList_.push_back(component);
    if (component->HasUpdate()) updaters_.push_back(component);
    pendingStart_.push_back(component);
    if (!dormant_) component->OnCreate();
}

void World::MarkDestroyed(SceneObject* object) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    for (auto& c : object->components_) c->destroyed_ = true;
    for (SceneObject* child : object->children_) MarkDestroyed(child);
}

void World::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    MarkDestroyed(object);
    hasDestroyed_ = true;
}

void World::DestroyComponent(Component* component) {
    if (!component || component->destroyed_) return;
    component->destroyed_ = true;
    componentsToFree_.push_back(component);
    hasDestroyed_ = true;
}

SceneObject* World::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->destroyed_ || root->name_ != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void World::UpdateComponents() {
    if (dormant_) return;
    // Start everything that has not started yet (in creation order), then update what existed at
    // the start of this step: components added during updates begin next frame. Only classes with
    // an Update of their own are walked; the others' would do nothing.
    std::size_t count = updaters_.size();
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_ || c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->started_ || c->destroyed_; }),
                        pendingStart_.end());
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (!c->started_ || !c->IsActiveAndEnabled()) continue;
        c->Update();
    }
}

World::ListenerToken World::AddDestroyListener(DestroyListener listener) {
    std::uint64_t id = destroyListeners_->nextId++;
    destroyListeners_->entries.push_back({id, std::move(listener)});
    return ListenerToken(destroyListeners_, id);
}

void World::DestroyListeners::Compact() {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.call; }),
                  entries.end());
}

void World::ListenerToken::Reset() {
    if (std::shared_ptr<DestroyListeners> list = list_.lock()) {
        for (DestroyListeners::Entry& entry : list->entries)
            if (entry.id == id_) entry.call = nullptr;
        if (!list->walking) list->Compact();  // else after the walk that is running
    }
    list_.reset();
}

void World::RemoveRoot(SceneObject* object) {
    auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) roots_.erase(it);
}

void World::FreeMarked() {
    // OnDestroy first for every doomed component, while all objects are still reachable.
    if (!dormant_)
        for (Component* c : updateList_)
            if (c->destroyed_) c->OnDestroy();
    DestroyListeners& listeners = *destroyListeners_;
    listeners.walking = true;
    for (auto& object : objects_) {
        if (!object->destroyed_) continue;
        // By index: a listener may register another one.
        for (std::size_t i = 0; i < listeners.entries.size(); ++i)
            if (listeners.entries[i].call) listeners.entries[i].call(object.get());
    }
    listeners.walking = false;
    listeners.Compact();
    updateList_.erase(
        std::remove_if(updateList_.begin(), updateList_.end(), [](Component* c) { return c->destroyed_; }),
        updateList_.end());
    updaters_.erase(
        std::remove_if(updaters_.begin(), updaters_.end(), [](Component* c) { return c->destroyed_; }),
        updaters_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->destroyed_; }),
                        pendingStart_.end());
    // Components destroyed alone leave their surviving objects now (the others go with theirs).
    for (Component* c : componentsToFree_) {
        SceneObject* owner = c->owner_;
        if (owner->destroyed_) continue;
        ReleaseSlot(c->slot_);
        auto& list = owner->components_;
        list.erase(std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }));
    }
    componentsToFree_.clear();
    // Detach the top of each doomed subtree from a surviving parent, then free.
    for (auto& object : objects_) {
        if (!object->destroyed_) continue;
        if (!object->parent_)
            RemoveRoot(object.get());
        else if (!object->parent_->destroyed_) {
            auto& siblings = object->parent_->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), object.get()));
        }
    }
    for (auto& object : objects_) {
        if (!object->destroyed_) continue;
        ReleaseSlot(object->slot_);
        for (auto& c : object->components_) ReleaseSlot(c->slot_);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

void World::FlushDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    FreeMarked();
}

void World::ClearNonPersistent() {
    for (SceneObject* root : std::vector<SceneObject*>(roots_))
        if (!root->persistent_) MarkDestroyed(root);
    FreeMarked();
    hasDestroyed_ = false;
}

}  // namespace engine
