#pragma once
// A camera placed by its object: it looks along the object's local +z with local +y up
// (left-handed, as in common game engines); the object's scale is ignored. The aspect ratio
// follows the platform's screen size.
//
// Screen points are pixels with the origin at the bottom left and y up; their z is the depth in
// world units along the view direction (distance from the camera's plane, not from its position).

#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
public:
    float fieldOfView = 60;  // vertical, degrees (perspective)
    float nearClip = 0.3f;   // world units
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units (orthographic)
    bool isMain = false;         // preferred by the main-camera lookup

    // The main camera of the current runtime (see Physics::MainCamera), or null.
    static Camera* Main();

    Vector2 ScreenSize() const;  // pixels
    float Aspect() const;        // width / height

    // World to view space (x right, y up, z forward) and view space to clip space (OpenGL depth
    // -1..1), for a renderer.
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;

    // z of the result is the view depth; a point behind the camera gets a negative z (its x and y
    // are then mirrored and should not be used).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at screen (x, y) and view depth z.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through the screen point, directed away from the camera.
    Ray ScreenPointToRay(Vector2 screen) const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    // View-space point at screen (x, y) and depth z.
    Vector3 ScreenToView(Vector3 screen) const;
};

}  // namespace engine
