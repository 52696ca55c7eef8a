/*
 * Converts between world, view and screen space from the owner's position and rotation and the
 * platform's screen size, all read afresh on each call. ScreenToView undoes the projection that
 * WorldToScreenPoint applies, and the two screen-to-world methods build on it, so a change to one
 * direction needs the same change in the other.
 */
#include "engine/physics/Camera.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

Camera* Camera::Main() {
    return Runtime::HasCurrent() ? Runtime::Current().GetPhysics().MainCamera() : nullptr;
}

void Camera::OnCreate() {
    GetRuntime().GetPhysics().Register(this);
}

void Camera::OnDestroy() {
    GetRuntime().GetPhysics().Unregister(this);
}

Vector2 Camera::ScreenSize() const {
    return GetRuntime().GetPlatform().ScreenSize();
}

float Camera::Aspect() const {
    Vector2 s = ScreenSize();
    // A screen without area counts as square, which keeps the divisions by aspect finite.
    return s.x > 0 && s.y > 0 ? s.x / s.y : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
    Quaternion inv = Owner()->Rotation().Normalized().Inverse();
    Matrix4 m = Matrix4::TRS({}, inv, {1, 1, 1});
    // The inverse of "rotate, then move by p" takes x to inv * x - inv * p, so the translation is
    // the negated position turned by the inverse rotation.
    Vector3 t = -(inv * Owner()->Position());
    m.At(0, 3) = t.x;
    m.At(1, 3) = t.y;
    m.At(2, 3) = t.z;
    return m;
}

Matrix4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (orthographic)
        return Matrix4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                              orthographicSize, nearClip, farClip);
    return Matrix4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = Owner()->Rotation().Normalized().Inverse() * (world - Owner()->Position());
    Vector2 size = ScreenSize();
    float aspect = Aspect();
    float halfH = orthographicSize;
    float depth = 1;
    if (!orthographic) {
        halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
        // A point on the camera's plane has no projection; keep the result finite.
        depth = std::fabs(v.z) < 1e-6f ? std::copysign(1e-6f, v.z) : v.z;
    }
    // With a 90 degree field of view, halfH is 1; on a 200 x 100 screen, view point (2, 0, 2)
    // gives ndcX = 2 / (2 * 1 * 2) = 0.5 and lands at pixel (150, 50). In orthographic mode depth
    // stays 1, so distance does not shrink anything.
    float ndcX = v.x / (depth * halfH * aspect);
    float ndcY = v.y / (depth * halfH);
    return {(ndcX + 1) * 0.5f * size.x, (ndcY + 1) * 0.5f * size.y, v.z};
}

Vector3 Camera::ScreenToView(Vector3 screen) const {
    Vector2 size = ScreenSize();
    float ndcX = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
    float ndcY = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
    float aspect = Aspect();
    if (orthographic) return {ndcX * orthographicSize * aspect, ndcY * orthographicSize, screen.z};
    float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    return {ndcX * screen.z * halfH * aspect, ndcY * screen.z * halfH, screen.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return Owner()->Position() + Owner()->Rotation().Normalized() * ScreenToView(screen);
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    Quaternion rot = Owner()->Rotation().Normalized();
    Vector3 onNear = ScreenToView({screen.x, screen.y, nearClip});
    // Perspective rays fan out from the view-space origin, so the near-plane point is also their
    // direction; orthographic rays all run parallel.
    Vector3 direction = orthographic ? Vector3::Forward() : onNear;
    return Ray(Owner()->Position() + rot * onNear, rot * direction);
}

}  // namespace engine
