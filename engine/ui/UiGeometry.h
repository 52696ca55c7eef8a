#pragma once
// 2D geometry of the UI: axis-aligned rectangles and affine maps (canvas units to screen pixels).
// Screen pixels have their origin at the bottom left, y up; canvas units are y up too.

#include <cmath>

#include "engine/math/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive of the minimum edges, exclusive of the maximum ones, so two rects sharing an edge
    // never both contain a point on it.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// p' = (a*p.x + c*p.y + tx, b*p.x + d*p.y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Translation * rotation (radians, counter-clockwise) * scale.
    static Affine2 TRS(Vector2 t, float radians, Vector2 s) {
        if (radians == 0) return {s.x, 0, 0, s.y, t.x, t.y};
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // Only for an invertible map (a zero scale has no inverse; callers check Determinant).
    Affine2 Inverse() const {
        float det = Determinant();
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // The axis-aligned bounds of a rect after this map.
    Rect Bounds(const Rect& r) const {
        Vector2 p[4] = {Apply({r.x, r.y}), Apply({r.x + r.width, r.y}), Apply({r.x, r.y + r.height}),
                        Apply({r.x + r.width, r.y + r.height})};
        float minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
        for (const Vector2& q : p) {
            minX = std::fmin(minX, q.x);
            minY = std::fmin(minY, q.y);
            maxX = std::fmax(maxX, q.x);
            maxY = std::fmax(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

}  // namespace engine
