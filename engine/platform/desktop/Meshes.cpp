/*
 * Generates vertex and index lists for a handful of fixed shapes, without touching GL. BuildMesh
 * picks the shape and passes its dimensions to Box or Cylinder, or lays out a single quad itself.
 * Flat pieces go through AddQuad, which appends to the mesh it is given, so a shape grows piece by
 * piece. Vertices are repeated wherever two surfaces meet, because each surface needs its own
 * normal for a hard edge.
 */
#include "engine/platform/desktop/Meshes.h"

#include <cmath>

namespace engine::desktop {

namespace {

constexpr float kPiF = 3.14159265358979323846f;

// Corners must run around the outline, since the quad is split along the diagonal from corner 0 to
// corner 2. Indices are offset by the vertices already present: a quad added after 4 vertices gets
// 4, 5, 6, 4, 6, 7. They are 16-bit, so a mesh must stay within 65536 vertices.
void AddQuad(MeshData& mesh, const float corners[4][3], const float normal[3]) {
    auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    static const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back({{corners[i][0], corners[i][1], corners[i][2]},
                                 {normal[0], normal[1], normal[2]},
                                 {uvs[i][0], uvs[i][1]}});
    const std::uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    for (std::uint16_t o : order) mesh.indices.push_back(static_cast<std::uint16_t>(base + o));
}

// Six faces; `inset` pulls each face's corners in, and the chamfer strips and corner triangles
// close the gaps, giving a bevelled cube whose edges catch the light.
MeshData Box(float inset) {
    MeshData mesh;
    const float h = 0.5f;
    // Half the width of the flat part of a face: an inset of 0.08 leaves 0.42, while the face
    // itself stays 0.5 from the centre.
    const float i = h - inset;
    // For each face: normal and the two in-plane axes (u, v) with u × v = normal.
    struct Face {
        float n[3], u[3], v[3];
    };
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Places a point on a face's plane, at su and sv along its two in-plane axes.
    auto point = [&](const Face& f, float su, float sv, float out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = f.n[k] * h + f.u[k] * su + f.v[k] * sv;
    };
    for (const Face& f : faces) {
        float c[4][3];
        point(f, -i, -i, c[0]);
        point(f, i, -i, c[1]);
        point(f, i, i, c[2]);
        point(f, -i, i, c[3]);
        AddQuad(mesh, c, f.n);
    }
    // Without an inset the faces already meet, and the strips and corners below would have no
    // area.
    if (inset <= 0) return mesh;
    // Chamfer strips along the 12 edges: between face A's edge and face B's edge.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            const Face& fa = faces[a];
            const Face& fb = faces[b];
            float dot = fa.n[0] * fb.n[0] + fa.n[1] * fb.n[1] + fa.n[2] * fb.n[2];
            // Each pair of faces is met once because b starts after a. Of the 15 pairs, 3 are
            // opposite with a dot product of -1, which leaves the 12 edges.
            if (dot != 0) continue;  // opposite faces
            // The edge runs along the axis perpendicular to both normals.
            float axis[3] = {fa.n[1] * fb.n[2] - fa.n[2] * fb.n[1], fa.n[2] * fb.n[0] - fa.n[0] * fb.n[2],
                             fa.n[0] * fb.n[1] - fa.n[1] * fb.n[0]};
            float c[4][3];
            for (int k = 0; k < 3; ++k) {
                // For the +x and +y faces with an inset of 0.08, onA is (0.5, 0.42, 0) and onB is
                // (0.42, 0.5, 0). The axis is then z, and the strip runs from -0.42 to 0.42 along
                // it, ending where the corner triangles begin.
                float onA = fa.n[k] * h + fb.n[k] * i;  // on face A, near B
                float onB = fb.n[k] * h + fa.n[k] * i;  // on face B, near A
                c[0][k] = onA - axis[k] * i;
                c[1][k] = onA + axis[k] * i;
                c[2][k] = onB + axis[k] * i;
                c[3][k] = onB - axis[k] * i;
            }
            float n[3];
            // The sum of two perpendicular unit normals has length √2, so this factor, 1/√2,
            // brings it back to unit length.
            for (int k = 0; k < 3; ++k) n[k] = (fa.n[k] + fb.n[k]) * 0.70710678f;
            // Winding: keep the quad facing outwards.
            float e1[3], e2[3];
            for (int k = 0; k < 3; ++k) {
                e1[k] = c[1][k] - c[0][k];
                e2[k] = c[2][k] - c[0][k];
            }
            float cr[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
            if (cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2] < 0) {
                float t[3] = {c[1][0], c[1][1], c[1][2]};
                for (int k = 0; k < 3; ++k) {
                    c[1][k] = c[3][k];
                    c[3][k] = t[k];
                }
            }
            AddQuad(mesh, c, n);
        }
    // Corner triangles.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                // One point on each of the three faces that meet here, equal to the corners of
                // those faces and of the strips, so no gap is left.
                float p[3][3] = {
                    {sx * h, sy * i, sz * i}, {sx * i, sy * h, sz * i}, {sx * i, sy * i, sz * h}};
                // Each component is 1/√3 with the corner's sign, which gives a unit normal along
                // the cube's diagonal.
                float n[3] = {sx * 0.57735f, sy * 0.57735f, sz * 0.57735f};
                auto base = static_cast<std::uint16_t>(mesh.vertices.size());
                for (auto& q : p)
                    mesh.vertices.push_back({{q[0], q[1], q[2]}, {n[0], n[1], n[2]}, {0.5f, 0.5f}});
                // Mirroring one axis reverses the turn of the three points. An odd number of minus
                // signs therefore swaps the last two indices, so that all eight corners turn the
                // same way about their normals.
                bool flip = sx * sy * sz < 0;
                mesh.indices.push_back(base);
                mesh.indices.push_back(static_cast<std::uint16_t>(base + (flip ? 2 : 1)));
                mesh.indices.push_back(static_cast<std::uint16_t>(base + (flip ? 1 : 2)));
            }
    return mesh;
}

// Two cap fans come first, then the side wall with vertices of its own. With 20 segments each cap
// takes 22 vertices and the side 42, 86 in all. The segment count is a divisor, so it must not be
// zero.
MeshData Cylinder(int segments) {
    MeshData mesh;
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? 0.5f : -0.5f;
        float ny = cap ? 1.0f : -1.0f;
        auto centre = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
        // The rim has one point more than there are segments: the last repeats the first, so the
        // fan below needs no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPiF * static_cast<float>(s) / static_cast<float>(segments);
            float x = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
            mesh.vertices.push_back({{x, y, z}, {0, ny, 0}, {0.5f + x, 0.5f + z}});
        }
        for (int s = 0; s < segments; ++s) {
            auto a = static_cast<std::uint16_t>(centre + 1 + s);
            auto b = static_cast<std::uint16_t>(centre + 2 + s);
            mesh.indices.push_back(centre);
            // The caps face opposite ways, so their triangles list the rim points in opposite
            // order.
            mesh.indices.push_back(cap ? b : a);
            mesh.indices.push_back(cap ? a : b);
        }
    }
    auto side = static_cast<std::uint16_t>(mesh.vertices.size());
    // The repeated last column lets u reach 1 at the seam; sharing the first column would run the
    // texture backwards across the last segment.
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPiF * static_cast<float>(s) / static_cast<float>(segments);
        float cx = std::cos(a), sz = std::sin(a);
        float u = static_cast<float>(s) / static_cast<float>(segments);
        mesh.vertices.push_back({{0.5f * cx, -0.5f, 0.5f * sz}, {cx, 0, sz}, {u, 0}});
        mesh.vertices.push_back({{0.5f * cx, 0.5f, 0.5f * sz}, {cx, 0, sz}, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        // Each column adds a bottom and a top vertex, so b and b + 1 are this column and b + 2 and
        // b + 3 the next.
        auto b = static_cast<std::uint16_t>(side + 2 * s);
        const std::uint16_t quad[6] = {
            b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3),
            b, static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)};
        for (std::uint16_t q : quad) mesh.indices.push_back(q);
    }
    return mesh;
}

}  // namespace

MeshData BuildMesh(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box:
            return Box(0);
        case MeshShape::BevelBox:
            return Box(0.08f);
        case MeshShape::Quad: {
            MeshData mesh;
            const float c[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const float n[3] = {0, 0, -1};
            AddQuad(mesh, c, n);
            return mesh;
        }
        case MeshShape::Plane: {
            MeshData mesh;
            const float c[4][3] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
            const float n[3] = {0, 1, 0};
            AddQuad(mesh, c, n);
            return mesh;
        }
        case MeshShape::Cylinder:
            return Cylinder(20);
        // Count is no shape, so it falls through to the empty mesh below.
        case MeshShape::Count:
            break;
    }
    return {};
}

}  // namespace engine::desktop
