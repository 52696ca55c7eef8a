#pragma once
// The built-in meshes: unit-sized shapes centred on the origin, with normals and texture coordinates.

#include <cstdint>
#include <vector>

namespace engine::desktop {

enum class MeshShape : std::uint8_t {
    Box,       // 1 × 1 × 1 cube
    BevelBox,  // cube with chamfered edges: a raised tile
    Quad,      // 1 × 1 in the x–y plane, facing −z (towards a camera looking along +z)
    Plane,     // 1 × 1 in the x–z plane, facing +y (the floor of the board)
    Cylinder,  // radius 0.5, height 1, axis y (a coin)
    Count
};

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

MeshData BuildMesh(MeshShape shape);

}  // namespace engine::desktop
