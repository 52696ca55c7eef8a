/*
 * Casts rays against the registered boxes and picks the main camera. Each box keeps a cached
 * world-to-local matrix, which carries the ray into the box's own space for a slab test; the
 * nearest hit is then turned back into a world point and normal. The lists hold plain pointers
 * that components add and remove themselves, and their order settles ties.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

float Determinant3(const Matrix4& m) {
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

struct SlabHit {
    float distance;
    int axis;    // 0..2, the face entered
    float sign;  // -1 for the min face, +1 for the max face
};

// Slab test in the box's local space. The local ray is the world ray mapped by an affine
// transform, so its parameter is still the world distance.
bool IntersectBox(Vector3 origin, Vector3 dir, Vector3 lo, Vector3 hi, SlabHit& hit) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const float mn[3] = {lo.x, lo.y, lo.z};
    const float mx[3] = {hi.x, hi.y, hi.z};
    // The ray is inside the box where its intervals for all three axes overlap. For a box from
    // -0.5 to 0.5 and a ray from z = -5 along +z, x and y set no limit and z gives 4.5 to 5.5, so
    // the hit is at 4.5 on the min z face.
    float tEnter = -Physics::kInfinity, tExit = Physics::kInfinity;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab would divide by nearly zero. It misses if it starts outside the
        // slab; otherwise this axis sets no limit, and a start exactly on a face counts as inside.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        float t1 = (mn[i] - o[i]) / d[i];
        float t2 = (mx[i] - o[i]) / d[i];
        float tNear = t1, s = -1;
        // A ray travelling in the negative direction meets the max face first, so the two
        // distances swap and the sign becomes +1.
        if (t2 < t1) {
            tNear = t2;
            s = 1;
            t2 = t1;
        }
        if (tNear > tEnter) {
            tEnter = tNear;
            axis = i;
            sign = s;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // The origin lies inside (tEnter < 0) or the box is behind it: the ray enters nothing.
    if (axis < 0 || tEnter < 0) return false;
    hit = {tEnter, axis, sign};
    return true;
}

}  // namespace

bool Physics::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit& out) const {
    // Written as a negation so that NaN is rejected along with negative distances.
    if (!(maxDistance >= 0)) return false;
    const BoxCollider* best = nullptr;
    SlabHit bestHit{};
    for (BoxCollider* c : colliders_) {
        if (!LayerMask::Contains(layerMask, c->Layer()) || !c->IsActiveAndEnabled()) continue;
        const SceneObject* object = c->Owner();
        // Inverting a matrix for each box on each cast would be wasteful, so the result is kept
        // until the object's transform version changes.
        if (c->cachedVersion_ != object->TransformVersion()) {
            const Matrix4& m = object->LocalToWorld();
            // The determinant is the factor by which volume scales: a scale of (2, 3, 0) gives 0
            // and has no inverse. Very small scales count too, as 0.00005 on each axis gives about
            // 1.25e-13.
            c->degenerate_ = std::fabs(Determinant3(m)) < 1e-12f;
            if (!c->degenerate_) c->worldToLocal_ = m.Inverse();
            c->cachedVersion_ = object->TransformVersion();
        }
        if (c->degenerate_) continue;
        // Taking absolute values keeps the low corner below the high one when a size is negative.
        Vector3 half{std::fabs(c->size.x) * 0.5f, std::fabs(c->size.y) * 0.5f, std::fabs(c->size.z) * 0.5f};
        SlabHit hit{};
        if (!IntersectBox(c->worldToLocal_.MultiplyPoint3x4(ray.origin),
                          c->worldToLocal_.MultiplyVector(ray.direction), c->center - half, c->center + half,
                          hit))
            continue;
        if (hit.distance > maxDistance) continue;
        // The strict comparison means that of two boxes hit at the same distance, the one
        // registered earlier wins.
        if (!best || hit.distance < bestHit.distance) {
            best = c;
            bestHit = hit;
        }
    }
    if (!best) return false;
    // A face normal maps to world space by the inverse transpose of the object's matrix.
    Vector3 localNormal{bestHit.axis == 0 ? bestHit.sign : 0, bestHit.axis == 1 ? bestHit.sign : 0,
                        bestHit.axis == 2 ? bestHit.sign : 0};
    const Matrix4& inv = best->worldToLocal_;
    // Indexing inv by column applies its transpose. With an x scale of 2, normal (1, 0, 0) becomes
    // (0.5, 0, 0), hence the Normalized call below.
    Vector3 worldNormal{
        inv.At(0, 0) * localNormal.x + inv.At(1, 0) * localNormal.y + inv.At(2, 0) * localNormal.z,
        inv.At(0, 1) * localNormal.x + inv.At(1, 1) * localNormal.y + inv.At(2, 1) * localNormal.z,
        inv.At(0, 2) * localNormal.x + inv.At(1, 2) * localNormal.y + inv.At(2, 2) * localNormal.z};
    out.collider = const_cast<BoxCollider*>(best);
    out.object = best->Owner();
    out.distance = bestHit.distance;
    out.point = ray.GetPoint(bestHit.distance);
    out.normal = worldNormal.Normalized();
    return true;
}

Camera* Physics::MainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->IsActiveAndEnabled()) continue;
        // An active camera marked isMain wins at once; otherwise the earliest registered active
        // one is used, or null if there is none.
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

void Physics::Register(BoxCollider* collider) {
    collider->cachedVersion_ = 0;
    colliders_.push_back(collider);
}

void Physics::Unregister(BoxCollider* collider) {
    auto it = std::find(colliders_.begin(), colliders_.end(), collider);
    if (it != colliders_.end()) colliders_.erase(it);
}

void Physics::Register(Camera* camera) {
    cameras_.push_back(camera);
}

void Physics::Unregister(Camera* camera) {
    auto it = std::find(cameras_.begin(), cameras_.end(), camera);
    // Erasing keeps the remaining order, which the fallback in MainCamera depends on.
    if (it != cameras_.end()) cameras_.erase(it);
}

}  // namespace engine
