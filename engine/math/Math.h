#pragma once
// Small value types for 3D placement: vectors, quaternions and 4x4 matrices (column-major).

#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vector3 Normalized() const {
        float l = Length();
        return l > 0 ? *this / l : Vector3{};
    }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vector3 Scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Distance(Vector3 a, Vector3 b) {
    return (a - b).Length();
}
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation by z, then x, then y (degrees), the usual order for game editors.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(Vector3 v) const;
    Quaternion Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    Quaternion Normalized() const;
    Vector3 EulerAngles() const;
    constexpr bool operator==(const Quaternion&) const = default;
};

float Angle(const Quaternion& a, const Quaternion& b);  // degrees between two rotations

// Inline, as is the matrix product and TRS below: every world matrix of a moved object is made of
// them, and inlined they are computed in registers, straight into the matrix that keeps them.
inline Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major: m[col*4+row]
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4 Identity() { return {}; }
    static Matrix4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
    static Matrix4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
    static Matrix4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine only
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4 Inverse() const;
};

inline Matrix4 Matrix4::TRS(Vector3 t, const Quaternion& r, Vector3 s) {
    Matrix4 out;
    float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    out.At(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    out.At(1, 0) = (2 * (xy + wz)) * s.x;
    out.At(2, 0) = (2 * (xz - wy)) * s.x;
    out.At(0, 1) = (2 * (xy - wz)) * s.y;
    out.At(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    out.At(2, 1) = (2 * (yz + wx)) * s.y;
    out.At(0, 2) = (2 * (xz + wy)) * s.z;
    out.At(1, 2) = (2 * (yz - wx)) * s.z;
    out.At(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    out.At(0, 3) = t.x;
    out.At(1, 3) = t.y;
    out.At(2, 3) = t.z;
    return out;
}

inline Matrix4 Matrix4::operator*(const Matrix4& o) const {
    // Each column of the product is this matrix's columns weighted by the other's column: four
    // rows at a time, which the compiler turns into vector operations. The sums run in the same
    // order as the textbook loop.
    Matrix4 out;
    for (int c = 0; c < 4; ++c) {
        const float* w = &o.m[c * 4];
        for (int r = 0; r < 4; ++r)
            out.m[c * 4 + r] = m[r] * w[0] + m[4 + r] * w[1] + m[8 + r] * w[2] + m[12 + r] * w[3];
    }
    return out;
}

}  // namespace engine
