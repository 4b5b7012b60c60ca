#pragma once
// Procedural meshes. Every shape is centred on its origin; round shapes stand along +Y.
// Triangles wind counter-clockwise about their outward normal (so the usual cross product
// (b - a) x (c - a) points out of the surface).
#include <cstdint>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

// Written as integers in templates: 0 Box, 1 Cylinder, 2 Sphere, 3 Capsule, 4 Torus, 5 Plane.
enum class MeshKind { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3, Torus = 4, Plane = 5 };

struct MeshShape {
    MeshKind kind = MeshKind::Box;
    Vec3 size{1.f};            // box: edge lengths; plane: x and z
    float radius = 0.5f;       // cylinder, sphere, capsule; torus: ring radius
    float height = 1.f;        // cylinder; capsule end to end
    float tubeRadius = 0.15f;  // torus
    int segments = 24;         // around the axis (sphere, capsule and torus also use it for rings)

    bool operator==(const MeshShape&) const = default;
    // The same shape with sizes that only matter for its kind, and sane segment counts.
    MeshShape Normalized() const;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    Vec3 boundsMin{0.f}, boundsMax{0.f};
};

MeshData BuildMesh(const MeshShape& shape);

}  // namespace rl
