/*
 * Derives a mesh's shape, matrix and culling sphere from the component's fields, and keeps the
 * component registered with the scene's RenderWorld from enable to disable. The sphere builds on
 * the other two: the shape gives the extents, the matrix the place and scale. Nothing is cached
 * here, so a changed field shows in the next call.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderWorld.h"

namespace rl {

MeshShape MeshRenderer::shape() const {
    MeshShape s;
    s.kind = mesh;
    s.size = size;
    s.radius = radius;
    s.height = height;
    s.tubeRadius = tubeRadius;
    s.segments = segments;
    return s.Normalized();
}

Mat4 MeshRenderer::localToWorld() const {
    const Mat4 m = transform().localToWorldMatrix();
    if (center == Vec3(0.f)) return m;
    return m * glm::translate(Mat4(1.f), center);
}

void MeshRenderer::WorldBoundingSphere(Vec3& worldCenter, float& worldRadius) const {
    const MeshShape s = shape();
    Vec3 half(0.f);
    switch (s.kind) {
        case MeshKind::Box: half = s.size * 0.5f; break;
        case MeshKind::Plane: half = Vec3(s.size.x * 0.5f, 0.f, s.size.z * 0.5f); break;
        case MeshKind::Sphere: half = Vec3(s.radius); break;
        case MeshKind::Cylinder: half = Vec3(s.radius, s.height * 0.5f, s.radius); break;
        case MeshKind::Capsule: half = Vec3(s.radius, std::max(s.height * 0.5f, s.radius), s.radius); break;
        case MeshKind::Torus: {
            const float r = s.radius + s.tubeRadius;
            half = Vec3(r, s.tubeRadius, r);
            break;
        }
    }
    const Mat4 m = localToWorld();
    // The matrix includes the centre offset, so its translation is the middle of the mesh, not the
    // object's origin.
    worldCenter = Vec3(m[3]);
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    // Half diagonal times the largest axis scale: a unit box scaled by (1, 2, 1) gets 0.87 * 2 =
    // 1.73.
    worldRadius = glm::length(half) * scale;
}

void MeshRenderer::OnEnable() {
    world_ = &scene().System<RenderWorld>();
    world_->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (world_) world_->Remove(*this);
}

RL_REGISTER_COMPONENT(MeshRenderer)

}  // namespace rl
