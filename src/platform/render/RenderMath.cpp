#include "platform/render/RenderMath.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rl {

Mat4 EyeFromWorld(Vec3 position, Quat rotation) {
    const Mat4 viewerToWorld = glm::translate(Mat4(1.f), position) * glm::mat4_cast(rotation);
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(viewerToWorld);
}

Frustum Frustum::FromViewProjection(const Mat4& m) {
    // Rows of the matrix (glm stores columns).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& p : f.planes) {
        const float len = glm::length(Vec3(p));
        if (len > 0.f) p /= len;
    }
    return f;
}

bool Frustum::IntersectsSphere(Vec3 center, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
}

std::array<Vec3, 8> ViewSliceCorners(Vec3 position, Quat rotation, float fovDegrees, float aspect, float nearDistance,
                                     float farDistance) {
    const Vec3 right = rotation * kRight, up = rotation * kUp, forward = rotation * kForward;
    const float tanHalf = std::tan(glm::radians(fovDegrees) * 0.5f);
    std::array<Vec3, 8> corners;
    int i = 0;
    for (float d : {nearDistance, farDistance}) {
        const float h = d * tanHalf, w = h * aspect;
        for (float sy : {-1.f, 1.f})
            for (float sx : {-1.f, 1.f})
                corners[size_t(i++)] = position + forward * d + right * (sx * w) + up * (sy * h);
    }
    return corners;
}

ShadowFit FitDirectionalShadow(const std::array<Vec3, 8>& corners, Quat lightRotation, int mapSize,
                               float casterDistance) {
    Vec3 center(0.f);
    for (const Vec3& c : corners) center += c;
    center /= 8.f;
    float radius = 0.f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
    // Rounded up so that the box keeps its size (and texel grid) while the view turns.
    radius = std::ceil(radius * 16.f) / 16.f;

    ShadowFit fit;
    fit.worldTexelSize = 2.f * radius / float(std::max(mapSize, 1));
    // Snap the centre to the texel grid in the light's own frame.
    const Mat4 lightAtOrigin = EyeFromWorld(Vec3(0.f), lightRotation);
    Vec3 lc = Vec3(lightAtOrigin * Vec4(center, 1.f));
    lc.x = std::floor(lc.x / fit.worldTexelSize) * fit.worldTexelSize;
    lc.y = std::floor(lc.y / fit.worldTexelSize) * fit.worldTexelSize;
    const Vec3 snapped = Vec3(glm::inverse(lightAtOrigin) * Vec4(lc, 1.f));

    fit.view = EyeFromWorld(snapped, lightRotation);
    // Casters up to casterDistance toward the light still throw shadows into the slice.
    fit.projection = glm::ortho(-radius, radius, -radius, radius, -radius - casterDistance, radius);
    fit.viewProjection = fit.projection * fit.view;
    return fit;
}

}  // namespace rl
