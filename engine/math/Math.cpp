/*
 * Builds and applies rotations, and makes the projection, view and inverse matrices used to place
 * and show things in 3D. Rotations start as axis and angle, are chained by Euler(), and are read
 * back by EulerAngles(), which must keep the same axis order. Matrices multiply column vectors,
 * with translation in column 3, and several builders start from the identity that a default
 * Matrix4 holds. Nothing here keeps state between calls.
 */
#include "engine/math/Math.h"

#include <algorithm>

namespace engine {

// The axis may have any length but zero. 90 degrees about y gives half = 45 degrees and (0, 0.707,
// 0, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first, so z turns before x and x before y. Changing this order
    // means changing the formulas in EulerAngles() too.
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// Expands q * v * q^-1 into two cross products, which holds only for a unit quaternion. With 90
// degrees about y and v = (0, 0, 1), t is (1.414, 0, 0) and the result is (1, 0, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 q{x, y, z};
    Vector3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

Quaternion Quaternion::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion has no direction to keep, so it becomes the identity instead of dividing
    // by zero.
    if (l <= 0) return {};
    return {x / l, y / l, z / l, w / l};
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    // Reports angles from 0 up to 360, so an x rotation of -30 comes back as 330.
    auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation stays precise for small angles, where acos does not.
    Quaternion d = a.Inverse() * b;
    float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // q and -q are the same rotation, so the sign of w is dropped and the result stays within
    // 0..180. Without fabs, a relative w of -0.707 would give 270 instead of 90. Both inputs must
    // be unit length, as Inverse() only conjugates.
    return 2.0f * std::atan2(v, std::fabs(d.w)) * kRad2Deg;
}

// Left-handed view space (camera looks down +z), clip depth -1..1 as OpenGL expects.
Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    Matrix4 out;
    float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    // The default matrix is the identity; its 1 in the bottom right corner would otherwise be
    // added to w.
    for (float& v : out.m) v = 0;
    out.At(0, 0) = f / aspect;
    out.At(1, 1) = f;
    // These two depth terms map zNear to -1 and zFar to 1 after the divide. With planes 1 and 3
    // they are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1. The planes must
    // differ.
    out.At(2, 2) = (zFar + zNear) / (zFar - zNear);
    out.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view depth into w, so the divide in MultiplyPoint() shrinks distant points.
    out.At(3, 2) = 1.0f;
    return out;
}

// Scales and shifts each range onto -1..1; for left 0 and right 800, x = 800 gives 800 * 0.0025 -
// 1 = 1. The bottom row stays that of the identity, so w remains 1. Each pair of bounds must
// differ.
Matrix4 Matrix4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4 out;
    out.At(0, 0) = 2.0f / (right - left);
    out.At(1, 1) = 2.0f / (top - bottom);
    out.At(2, 2) = 2.0f / (zFar - zNear);
    out.At(0, 3) = -(right + left) / (right - left);
    out.At(1, 3) = -(top + bottom) / (top - bottom);
    out.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return out;
}

// The rows are the camera's right, up and forward axes, and the last column moves eye to the
// origin, leaving target on +z. eye and target must differ and up must not be parallel to the view
// direction, or the normalized axes collapse to zero.
Matrix4 Matrix4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
    Vector3 f = (target - eye).Normalized();
    Vector3 r = Cross(up, f).Normalized();
    Vector3 u = Cross(f, r);
    Matrix4 out;
    out.At(0, 0) = r.x;
    out.At(0, 1) = r.y;
    out.At(0, 2) = r.z;
    out.At(0, 3) = -Dot(r, eye);
    out.At(1, 0) = u.x;
    out.At(1, 1) = u.y;
    out.At(1, 2) = u.z;
    out.At(1, 3) = -Dot(u, eye);
    out.At(2, 0) = f.x;
    out.At(2, 1) = f.y;
    out.At(2, 2) = f.z;
    out.At(2, 3) = -Dot(f, eye);
    return out;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // A w of 0 has no finite point to divide down to, so the undivided coordinates are returned; a
    // w of 1 needs no division.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Skips the bottom row, so it agrees with MultiplyPoint() only where that row is 0, 0, 0, 1, as in
// a TRS matrix.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Leaves out column 3, so directions are rotated and scaled but not moved; the result need not be
// unit length.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Matrix4 Matrix4::Inverse() const {
    // General 4x4 inverse by cofactors.
    const float* a = m;
    // Holds the transposed cofactors, kept apart from the result because the determinant is needed
    // before any entry can be scaled.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands the determinant along four source entries, reusing cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 out;
    // A singular matrix, such as one with a zero scale on an axis, yields the identity. The test
    // is for exactly 0, so a nearly singular matrix still goes through the division.
    if (det == 0) return out;
    float id = 1.0f / det;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] * id;
    return out;
}

}  // namespace engine
