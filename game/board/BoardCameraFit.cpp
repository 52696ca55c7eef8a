/*
 * Moves a perspective camera until a box measured from the board's objects fills the free part of
 * the screen. MeasureBoard gathers the box in world space and should run first, or the default box
 * is framed. Apply passes the camera's current placement to FitPosition, which projects the box's
 * corners, compares their extent with the free area and corrects the position step by step.
 * Rotation and field of view are inputs only.
 */
#include "game/board/BoardCameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Camera.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

// Half the size of a waiting slot's pad and of the offered block's stand, on the board (x, z).
constexpr float SlotPadHalfX = 0.3f, SlotPadHalfZ = 0.33f;
constexpr float StandDepth = 0.1f;
// A tall coin pile: twelve layers of coins.
constexpr float PileHeight = 0.0592f * 12;

}  // namespace

void BoardCameraFit::MeasureBoard(const engine::SceneObject* model, const engine::SceneObject* pipe) {
    // The limits start inverted, so the first object taken sets both sides in x and z.
    engine::Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    bool any = false;
    // Grows the box around one object. The extent counts both ways in x and z but only upward in
    // y: the coin pile's twelve layers of 0.0592 add 0.7104 above its parent.
    auto take = [&](const engine::SceneObject* object, engine::Vector3 offset, engine::Vector3 extent) {
        if (!object) return;
        engine::Vector3 p = object->Position() + offset;
        lo.x = std::min(lo.x, p.x - extent.x), hi.x = std::max(hi.x, p.x + extent.x);
        lo.z = std::min(lo.z, p.z - extent.z), hi.z = std::max(hi.z, p.z + extent.z);
        hi.y = std::max(hi.y, p.y + extent.y);
        lo.y = std::min(lo.y, p.y);
        any = true;
    };
    if (model) {
        const float half = 0.0975f;
        const engine::Vector3 cell{half, 0, half};
        // Two opposite corner cells are enough, since the minimum and maximum cover the cells
        // between them.
        take(model->Find("KeyboardSlots/0_0"), {}, cell);
        take(model->Find("KeyboardSlots/6_7"), {}, cell);
        take(model->Find("block_not_in_map/NotMapSlot_0"), {}, {SlotPadHalfX, 0, SlotPadHalfZ});
        take(model->Find("block_not_in_map/NotMapSlot_2"), {}, {SlotPadHalfX, 0, SlotPadHalfZ});
        take(model->Find("ad_max_block"), {}, {0, 0, StandDepth});
        take(model->Find("multiple_parent/multiple_0"), {}, {0.06f, 0, 0});
        take(model->Find("multiple_parent/multiple_7"), {}, {0.06f, 0, 0});
        take(model->Find("money_parent"), {}, {0, PileHeight, 0});
    }
    if (pipe) {
        take(pipe->Find("Riser"), {}, {0.05f, 0.4f, 0});
        take(pipe->Find("Spout"), {}, {0.15f, 0.05f, 0});
    }
    if (!any) return;
    // lo.y starts at 0 and can only fall, so the clamp gives a ground height of 0, even when an
    // object lies lower.
    frameMin = {lo.x, std::max(lo.y, 0.0f), lo.z};
    frameMax = hi;
}

void BoardCameraFit::Apply(engine::Camera& camera) const {
    engine::Vector2 screen = camera.ScreenSize();
    // Distance does not change sizes in an orthographic view, and a screen without width or height
    // would lead to a division by zero.
    if (camera.orthographic || screen.x <= 0 || screen.y <= 0) return;
    engine::SceneObject* self = camera.Owner();
    self->SetPosition(FitPosition(self->Position(), self->Rotation(), camera.fieldOfView, screen));
}

engine::Vector3 BoardCameraFit::FitPosition(engine::Vector3 start, engine::Quaternion rotation,
                                            float fieldOfView, engine::Vector2 screen) const {
    const engine::Vector3 right = rotation * engine::Vector3{1, 0, 0};
    const engine::Vector3 up = rotation * engine::Vector3{0, 1, 0};
    const engine::Vector3 forward = rotation * engine::Vector3{0, 0, 1};
    const float aspect = screen.x / screen.y;
    // Projection factor of the vertical field of view: at 90 degrees it is 1, so a point 1 unit up
    // at depth 2 lands at height 0.5.
    const float f = 1 / std::tan(fieldOfView * 0.5f * 3.14159265f / 180);

    // The free area in normalized device units (-1 … 1 each way, y up).
    const float scale = std::min(screen.x / designWidth, screen.y / designHeight);
    // The band is scaled from canvas units to pixels, then to the range of 2. On a 1080 by 1920
    // screen the scale is 1 and 200 units put the top at about 0.79.
    const float top = 1 - 2 * (topBand * scale / screen.y);
    const float bottom = -1 + 2 * bottomBand;
    const float left = -1 + 2 * sideMargin, rightEdge = 1 - 2 * sideMargin;
    // Overlapping bands leave no height to fit into, and grow below divides by it.
    if (top <= bottom) return start;

    const engine::Vector3 corners[6] = {
        {frameMin.x, frameMin.y, frameMin.z}, {frameMax.x, frameMin.y, frameMin.z},
        {frameMin.x, frameMin.y, frameMax.z}, {frameMax.x, frameMin.y, frameMax.z},
        {frameMin.x, frameMax.y, frameMax.z}, {frameMax.x, frameMax.y, frameMax.z},
    };
    engine::Vector3 centre = (frameMin + frameMax) * 0.5f;
    engine::Vector3 position = start;
    // Each step scales the framed shape's size on screen to the free area and centres it; the
    // perspective makes that approximate, so a few steps settle it.
    for (int step = 0; step < 40; ++step) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        bool behind = false;
        for (const engine::Vector3& p : corners) {
            engine::Vector3 d = p - position;
            float z = engine::Dot(d, forward);
            // A point at or behind the camera has no usable projection, so the whole measurement
            // is given up for this step.
            if (z <= 0.01f) {
                behind = true;
                break;
            }
            float x = engine::Dot(d, right) * f / aspect / z, y = engine::Dot(d, up) * f / z;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        float depth = engine::Dot(centre - position, forward);
        if (behind) {
            // Backing off by the centre's depth doubles that distance; the minimum of 1 keeps the
            // camera moving when the centre itself is behind it.
            position = position - forward * std::max(depth, 1.0f);
            continue;
        }
        // The tighter axis decides. A shape twice as wide as the free area gives 2, so a depth of
        // 5 becomes 10 and the camera backs off by 5.
        float grow = std::max((x1 - x0) / (rightEdge - left), (y1 - y0) / (top - bottom));
        float newDepth = depth * grow;
        float ex = (x0 + x1) * 0.5f - (left + rightEdge) * 0.5f;
        float ey = (y0 + y1) * 0.5f - (top + bottom) * 0.5f;
        // Undoes the projection to turn the screen error into world units at the centre's depth. A
        // shape too far right moves the camera right, which shifts the shape left on screen.
        position = position + forward * (depth - newDepth) + right * (ex * depth * aspect / f) +
                   up * (ey * depth / f);
    }
    return position;
}

}  // namespace game
