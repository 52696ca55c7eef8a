/*
 * Reads tag and layer through to the owning object, and keeps Physics' collider list in step with
 * the component's lifetime.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Runtime.h"

namespace engine {

const std::string& BoxCollider::Tag() const {
    return Owner()->Tag();
}

int BoxCollider::Layer() const {
    return Owner()->Layer();
}

void BoxCollider::OnCreate() {
    GetRuntime().GetPhysics().Register(this);
}

void BoxCollider::OnDestroy() {
    GetRuntime().GetPhysics().Unregister(this);
}

}  // namespace engine
