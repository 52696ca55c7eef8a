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

void Component::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled && sleeping_ && !destroyed_ && owner_->ActiveInHierarchy()) owner_->GetWorld().Wake(this);
}

World::World(Runtime& runtime) : runtime_(runtime), destroyListeners_(std::make_shared<DestroyListeners>()) {
    objects_.reserve(256);
    updaters_.reserve(64);
    startQueue_.reserve(256);
    markedObjects_.reserve(64);
    doomed_.reserve(64);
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
    doomed_.clear();
    for (const auto& object : objects_)
        for (const auto& c : object->components_)
            if (!c->notified_) doomed_.push_back(c.get());
    std::sort(doomed_.begin(), doomed_.end(), StartsLater);
    for (auto it = doomed_.rbegin(); it != doomed_.rend(); ++it) {
        (*it)->destroyed_ = true;
        (*it)->notified_ = true;
        (*it)->OnDestroy();
    }
}

bool World::StartsLater(const Component* a, const Component* b) {
    return a->order_ > b->order_;
}

SceneObject* World::Create(std::string name, SceneObject* parent) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, nextId_++, std::move(name)));
    SceneObject* raw = object.get();
    raw->slot_ = AcquireSlot(raw, nullptr);
    raw->index_ = static_cast<std::uint32_t>(objects_.size());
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

SceneObject* World::CopyTree(const SceneObject& templ, SceneObject* parent, std::vector<Component*>& made) {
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
        Enlist(raw);
        made.push_back(raw);
    }
    for (const SceneObject* child : templ.children_)
        if (!child->destroyed_) CopyTree(*child, copy, made);
    return copy;
}

SceneObject* World::Instantiate(const SceneObject& templ, SceneObject* parent) {
    std::vector<Component*> made;
    SceneObject* copy = CopyTree(templ, parent, made);
    // OnCreate after the whole tree exists, so a component may look up its siblings and children.
    if (!dormant_)
        for (Component* c : made) c->OnCreate();
    return copy;
}

void World::RegisterComponent(Component* component) {
    component->order_ = nextComponentOrder_++;
    component->slot_ = AcquireSlot(nullptr, component);
    Enlist(component);
    if (!dormant_) component->OnCreate();
}

void World::Enlist(Component* component) {
    // A dormant world runs no hooks: its components never start nor update.
    if (dormant_) return;
    if (component->HasUpdate()) {
        component->updates_ = true;
        updaters_.push_back(component);
    }
    QueueStart(component);
}

void World::QueueStart(Component* component) {
    component->queued_ = true;
    // During the start walk, one behind the walk's position waits for the next frame, as it would
    // in a walk of a list in creation order.
    if (starting_ && component->order_ < startedUpTo_) {
        startLater_.push_back(component);
        return;
    }
    startQueue_.push_back(component);
    std::push_heap(startQueue_.begin(), startQueue_.end(), StartsLater);
}

void World::Sleep(Component* component) {
    component->sleeping_ = true;
    ++component->owner_->sleepers_;
}

void World::Wake(Component* component) {
    component->sleeping_ = false;
    --component->owner_->sleepers_;
    QueueStart(component);
}

void World::WakeSleepers(SceneObject* object) {
    // By index: a woken component's start cannot run from here, but the list must stay valid anyway.
    for (std::size_t i = 0; i < object->components_.size() && object->sleepers_ > 0; ++i) {
        Component* c = object->components_[i].get();
        if (c->sleeping_ && c->enabled_ && !c->destroyed_) Wake(c);
    }
}

void World::MarkDestroyed(SceneObject* object) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    markedObjects_.push_back(object);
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
    // Start everything that has not started yet and is active and enabled (in creation order, also
    // those made or woken by a Start further on), then update what existed at the start of this
    // step: components added during updates begin next frame. Only classes with an Update of their
    // own are walked; the others' would do nothing.
    const std::size_t count = updaters_.size();
    starting_ = true;
    startedUpTo_ = 0;
    while (!startQueue_.empty()) {
        std::pop_heap(startQueue_.begin(), startQueue_.end(), StartsLater);
        Component* c = startQueue_.back();
        startQueue_.pop_back();
        c->queued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            Sleep(c);
            continue;
        }
        startedUpTo_ = c->order_;
        c->started_ = true;
        c->Start();
    }
    starting_ = false;
    for (Component* c : startLater_) {
        startQueue_.push_back(c);
        std::push_heap(startQueue_.begin(), startQueue_.end(), StartsLater);
    }
    startLater_.clear();
    for (std::size_t i = 0; i < count && i < updaters_.size(); ++i) {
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

void World::NotifyDestroyed(std::size_t& objectsDone, std::size_t& componentsDone, bool& updaters,
                            bool& queued) {
    // OnDestroy for every doomed component in creation order, while all objects are reachable; an
    // OnDestroy that destroys more gives those theirs in another round.
    for (;;) {
        doomed_.clear();
        auto doom = [&](Component* c) {
            if (c->notified_) return;
            c->notified_ = true;
            c->destroyed_ = true;
            updaters = updaters || c->updates_;
            queued = queued || c->queued_;
            doomed_.push_back(c);
        };
        for (; objectsDone < markedObjects_.size(); ++objectsDone)
            for (const auto& c : markedObjects_[objectsDone]->components_) doom(c.get());
        for (; componentsDone < componentsToFree_.size(); ++componentsDone)
            doom(componentsToFree_[componentsDone]);
        if (doomed_.empty()) return;
        std::sort(doomed_.begin(), doomed_.end(), StartsLater);
        if (!dormant_)
            for (auto it = doomed_.rbegin(); it != doomed_.rend(); ++it) (*it)->OnDestroy();
    }
}

void World::FreeMarked() {
    // Only what was marked is visited; the lists of the frame walks are filtered only when a doomed
    // component is in them.
    std::size_t objectsDone = 0, componentsDone = 0, announced = 0;
    bool updaters = false, queued = false;
    DestroyListeners& listeners = *destroyListeners_;
    do {
        NotifyDestroyed(objectsDone, componentsDone, updaters, queued);
        // Listeners hear of the objects in creation order, after every OnDestroy.
        std::sort(markedObjects_.begin() + static_cast<std::ptrdiff_t>(announced), markedObjects_.end(),
                  [](const SceneObject* a, const SceneObject* b) { return a->id_ < b->id_; });
        listeners.walking = true;
        for (const std::size_t end = markedObjects_.size(); announced < end; ++announced)
            // By index: a listener may register another one.
            for (std::size_t i = 0; i < listeners.entries.size(); ++i)
                if (listeners.entries[i].call) listeners.entries[i].call(markedObjects_[announced]);
        listeners.walking = false;
        listeners.Compact();
    } while (announced < markedObjects_.size() || componentsDone < componentsToFree_.size());

    auto gone = [](const Component* c) { return c->destroyed_; };
    if (updaters) updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), gone), updaters_.end());
    if (queued) {
        startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), gone), startQueue_.end());
        std::make_heap(startQueue_.begin(), startQueue_.end(), StartsLater);
        startLater_.erase(std::remove_if(startLater_.begin(), startLater_.end(), gone), startLater_.end());
    }
    // Components destroyed alone leave their surviving objects now (the others go with theirs).
    for (Component* c : componentsToFree_) {
        SceneObject* owner = c->owner_;
        if (owner->destroyed_) continue;
        if (c->sleeping_) --owner->sleepers_;
        ReleaseSlot(c->slot_);
        auto& list = owner->components_;
        list.erase(std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }));
    }
    componentsToFree_.clear();
    // Detach the top of each doomed subtree from a surviving parent, then free.
    for (SceneObject* object : markedObjects_) {
        if (!object->parent_)
            RemoveRoot(object);
        else if (!object->parent_->destroyed_) {
            auto& siblings = object->parent_->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), object));
        }
    }
    for (SceneObject* object : markedObjects_) {
        ReleaseSlot(object->slot_);
        for (auto& c : object->components_) ReleaseSlot(c->slot_);
    }
    for (SceneObject* object : markedObjects_) {
        // Into the freed place goes the last object of the list.
        const std::uint32_t index = object->index_;
        std::unique_ptr<SceneObject> freed = std::move(objects_[index]);
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->index_ = index;
        }
        objects_.pop_back();
    }
    markedObjects_.clear();
    hasDestroyed_ = false;
}

void World::FlushDestroyed() {
    if (hasDestroyed_) FreeMarked();
}

void World::ClearNonPersistent() {
    for (SceneObject* root : std::vector<SceneObject*>(roots_))
        if (!root->persistent_) MarkDestroyed(root);
    FreeMarked();
}

}  // namespace engine
