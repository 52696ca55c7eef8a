#pragma once
// Ray casts against box colliders, and the list of cameras (for the main camera and screen rays).
// Colliders and cameras register themselves while they exist; nothing here owns them.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Ray.h"

namespace engine {

class BoxCollider;
class Camera;
class SceneObject;

// Layers are 0..31; a mask has one bit per layer.
struct LayerMask {
    static constexpr std::uint32_t kAll = 0xffffffffu;
    static constexpr std::uint32_t kNone = 0;
    static constexpr std::uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
    static constexpr bool Contains(std::uint32_t mask, int layer) { return (mask & Bit(layer)) != 0; }
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    Vector3 point{};                // where the ray enters the box, in world space
    Vector3 normal{};               // outward unit normal of the face entered
    float distance = 0;             // from the ray's origin to point
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    Physics() {
        colliders_.reserve(256);
        cameras_.reserve(4);
    }

    // The nearest box that the ray enters within maxDistance, among colliders that are enabled,
    // on an object active in the hierarchy and not destroyed, on a layer of layerMask. A box that
    // contains the ray's origin is not hit (the ray never enters it), as in common game engines.
    // On a tie the collider registered first wins. Fills out only on a hit.
    bool Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit& out) const;
    bool Raycast(const Ray& ray, RaycastHit& out) const {
        return Raycast(ray, kInfinity, LayerMask::kAll, out);
    }

    // The first active, enabled camera flagged main; else the first active, enabled camera; else null.
    Camera* MainCamera() const;

    const std::vector<BoxCollider*>& Colliders() const { return colliders_; }
    const std::vector<Camera*>& Cameras() const { return cameras_; }

    // Called by the components themselves.
    void Register(BoxCollider* collider);
    void Unregister(BoxCollider* collider);
    void Register(Camera* camera);
    void Unregister(Camera* camera);

private:
    std::vector<BoxCollider*> colliders_;  // registration order
    std::vector<Camera*> cameras_;
};

}  // namespace engine
