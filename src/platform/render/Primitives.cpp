/*
 * Builds triangle meshes for boxes, planes and round shapes. BuildMesh normalises the shape, hands
 * it to one builder and then takes the bounds from the finished vertices. Flat faces come from
 * AddQuadFace, round surfaces are rows of rings joined by StitchRows, and all of them end in
 * AddTriangle, which settles the winding from the vertex normals. Builders may therefore list
 * corners in either order, but their vertices must be in place with outward normals before they
 * are indexed.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace rl {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Adds a triangle, winding it counter-clockwise about the outward direction given by its
// vertices' normals. Degenerate triangles (at the poles of a sphere) are dropped.
void AddTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    const Vec3 face = glm::cross(pb - pa, pc - pa);
    // The squared cross product is four times the squared area, so the limit drops triangles below
    // about 5e-8 in area.
    if (glm::dot(face, face) < 1e-14f) return;
    const Vec3 outward = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (glm::dot(face, outward) < 0.f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Rows of `columns + 1` vertices each (the seam is doubled for the texture), stitched into quads.
void StitchRows(MeshData& m, std::uint32_t first, int rows, int columns) {
    const std::uint32_t stride = std::uint32_t(columns + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // With 4 columns the stride is 5: row 1, column 2 gives corners 7 and 8 after the
            // first vertex, and 12 and 13 in the row after.
            const std::uint32_t i0 = first + std::uint32_t(r) * stride + std::uint32_t(c);
            const std::uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            AddTriangle(m, i0, i2, i3);
            AddTriangle(m, i0, i3, i1);
        }
}

// The vectors u and v are half edges, so the corners lie at center ± u ± v. Each face has four
// vertices of its own; sharing them would blend the normals and round off a box's edges.
void AddQuadFace(MeshData& m, Vec3 center, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = std::uint32_t(m.vertices.size());
    m.vertices.push_back({center - u - v, normal, {0.f, 0.f}});
    m.vertices.push_back({center + u - v, normal, {1.f, 0.f}});
    m.vertices.push_back({center + u + v, normal, {1.f, 1.f}});
    m.vertices.push_back({center - u + v, normal, {0.f, 1.f}});
    AddTriangle(m, base, base + 1, base + 2);
    AddTriangle(m, base, base + 2, base + 3);
}

void BuildBox(MeshData& m, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // (normal, u, v) with u x v = normal, so the texture reads upright from outside.
    const Vec3 faces[6][3] = {{X, -Z, Y}, {-X, Z, Y}, {Y, X, -Z}, {-Y, X, Z}, {Z, X, Y}, {-Z, -X, Y}};
    // For size (2, 4, 6), h is (1, 2, 3): the +X face gets centre (1, 0, 0), u (0, 0, -3) and v
    // (0, 2, 0).
    for (const auto& f : faces) AddQuadFace(m, f[0] * h, f[1] * h, f[2] * h, f[0]);
}

void BuildPlane(MeshData& m, Vec3 size) {
    AddQuadFace(m, Vec3(0.f), Vec3(size.x * 0.5f, 0, 0), Vec3(0, 0, -size.z * 0.5f), Vec3(0, 1, 0));
}

// One ring of a surface of revolution around Y: the point at angle phi is
// (ringRadius cos phi, y, ringRadius sin phi), its normal tilted by (nr, ny).
void AddRing(MeshData& m, int columns, float ringRadius, float y, float nr, float ny, float v) {
    // The last vertex repeats the first one's position with u = 1 instead of 0; without it the
    // last column would run the whole texture backwards.
    for (int c = 0; c <= columns; ++c) {
        const float phi = 2.f * kPi * float(c) / float(columns);
        const float cs = std::cos(phi), sn = std::sin(phi);
        m.vertices.push_back({{ringRadius * cs, y, ringRadius * sn}, glm::normalize(Vec3(nr * cs, ny, nr * sn)),
                              {float(c) / float(columns), v}});
    }
}

void BuildSphere(MeshData& m, float radius, int segments) {
    // Pole to pole is half a turn, so half the segment count keeps the steps even. 24 segments
    // give 12 bands, that is 13 rows of 25 vertices.
    const int rings = std::max(segments / 2, 2);
    const auto first = std::uint32_t(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * float(r) / float(rings);
        const float s = std::sin(theta), c = std::cos(theta);
        AddRing(m, segments, radius * s, radius * c, s + 1e-7f, c, 1.f - float(r) / float(rings));
    }
    StitchRows(m, first, rings + 1, segments);
}

// The rim vertices are separate from those of the side wall, because their normals point along the
// axis; this keeps the edge of a cylinder sharp. The texture coordinates cut a disc out of the
// middle of the picture.
void AddCap(MeshData& m, int segments, float radius, float y, float ny) {
    const auto centre = std::uint32_t(m.vertices.size());
    m.vertices.push_back({{0.f, y, 0.f}, {0.f, ny, 0.f}, {0.5f, 0.5f}});
    for (int c = 0; c <= segments; ++c) {
        const float phi = 2.f * kPi * float(c) / float(segments);
        const float cs = std::cos(phi), sn = std::sin(phi);
        m.vertices.push_back({{radius * cs, y, radius * sn}, {0.f, ny, 0.f}, {0.5f + 0.5f * cs, 0.5f + 0.5f * sn}});
    }
    for (int c = 0; c < segments; ++c)
        AddTriangle(m, centre, centre + 1 + std::uint32_t(c), centre + 2 + std::uint32_t(c));
}

void BuildCylinder(MeshData& m, float radius, float height, int segments) {
    const float h = height * 0.5f;
    const auto first = std::uint32_t(m.vertices.size());
    AddRing(m, segments, radius, h, 1.f, 0.f, 1.f);
    AddRing(m, segments, radius, -h, 1.f, 0.f, 0.f);
    StitchRows(m, first, 2, segments);
    AddCap(m, segments, radius, h, 1.f);
    AddCap(m, segments, radius, -h, -1.f);
}

void BuildCapsule(MeshData& m, float radius, float height, int segments) {
    // The height counts both round ends: radius 0.5 and height 2 leave 0.5 of straight wall on
    // either side of the middle.
    const float straight = std::max(height - 2.f * radius, 0.f) * 0.5f;
    const int half = std::max(segments / 4, 2);
    const float total = straight * 2.f + radius * 2.f;
    const auto first = std::uint32_t(m.vertices.size());
    int rows = 0;
    // Both halves emit the equator, one at +straight and one at -straight, and the stitching
    // between these two rows makes the wall. With no straight part the rows coincide and
    // AddTriangle drops the empty quads.
    for (int hemi = 0; hemi < 2; ++hemi)
        for (int r = 0; r <= half; ++r) {
            const float theta = kPi * 0.5f * (float(hemi) + float(r) / float(half));
            const float s = std::sin(theta), c = std::cos(theta);
            const float y = radius * c + (hemi == 0 ? straight : -straight);
            AddRing(m, segments, radius * s, y, s + 1e-7f, c, (y + total * 0.5f) / std::max(total, 1e-6f));
            ++rows;
        }
    StitchRows(m, first, rows, segments);
}

void BuildTorus(MeshData& m, float ringRadius, float tubeRadius, int segments) {
    // Around the tube the steps are about as long as along the ring: a thin ring (a tyre, a
    // stripe on a helmet) needs far fewer than half the ring's count to look round.
    const int most = std::max(segments / 2, 12);
    const float ratio = ringRadius > 0.f ? tubeRadius / ringRadius : 1.f;
    // 96 segments with a ratio of 0.3 give 29 steps around the tube; 24 segments would give 7 and
    // are raised to 12. The upper limit is at least 12 as well, which std::clamp needs.
    const int tube = std::clamp(int(std::lround(float(segments) * ratio)), 12, most);
    const auto first = std::uint32_t(m.vertices.size());
    for (int t = 0; t <= tube; ++t) {
        const float v = 2.f * kPi * float(t) / float(tube);
        const float cv = std::cos(v), sv = std::sin(v);
        AddRing(m, segments, ringRadius + tubeRadius * cv, tubeRadius * sv, cv, sv, float(t) / float(tube));
    }
    StitchRows(m, first, tube + 1, segments);
}

}  // namespace

MeshShape MeshShape::Normalized() const {
    MeshShape s;  // fields the kind does not use keep their defaults, so equal shapes compare equal
    s.kind = kind;
    const int seg = std::clamp(segments, 3, 256);
    switch (kind) {
        case MeshKind::Box:
            s.size = glm::abs(size);
            break;
        case MeshKind::Plane:
            // The y size of a plane is not used, so it is fixed at 1; planes that differ in y
            // alone then compare equal.
            s.size = Vec3(std::abs(size.x), 1.f, std::abs(size.z));
            break;
        case MeshKind::Sphere:
            s.radius = std::abs(radius);
            s.segments = seg;
            break;
        case MeshKind::Cylinder:
            s.radius = std::abs(radius);
            s.height = std::abs(height);
            s.segments = seg;
            break;
        case MeshKind::Capsule:
            s.radius = std::abs(radius);
            // A capsule cannot be shorter than its two round ends, so a smaller height becomes
            // that of a sphere.
            s.height = std::max(std::abs(height), 2.f * std::abs(radius));
            s.segments = std::max(seg, 4);
            break;
        case MeshKind::Torus:
            s.radius = std::abs(radius);
            s.tubeRadius = std::abs(tubeRadius);
            s.segments = seg;
            break;
    }
    return s;
}

MeshData BuildMesh(const MeshShape& shape) {
    // The builders divide by the segment count and take sizes as not negative, which holds after
    // normalising.
    const MeshShape s = shape.Normalized();
    MeshData m;
    switch (s.kind) {
        case MeshKind::Box: BuildBox(m, s.size); break;
        case MeshKind::Plane: BuildPlane(m, s.size); break;
        case MeshKind::Sphere: BuildSphere(m, s.radius, s.segments); break;
        case MeshKind::Cylinder: BuildCylinder(m, s.radius, s.height, s.segments); break;
        case MeshKind::Capsule: BuildCapsule(m, s.radius, s.height, s.segments); break;
        case MeshKind::Torus: BuildTorus(m, s.radius, s.tubeRadius, s.segments); break;
    }
    if (!m.vertices.empty()) {
        // Starting from a real vertex keeps the origin out of the bounds unless the mesh reaches
        // it.
        m.boundsMin = m.boundsMax = m.vertices.front().position;
        for (const MeshVertex& v : m.vertices) {
            m.boundsMin = glm::min(m.boundsMin, v.position);
            m.boundsMax = glm::max(m.boundsMax, v.position);
        }
    }
    return m;
}

}  // namespace rl
