/*
 * Places viewers in eye space, tests spheres against a frustum and fits shadow boxes for a
 * directional light. For shadows, ViewSliceCorners gives the slice, ClipSliceToHeights may trim
 * it, and one of the two fits wraps a box around the result. Both fits measure in the light's
 * frame, with the light at the world origin, snap the centre there and turn it back to world space
 * for the final view matrix.
 */
#include "platform/render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace rl {

Mat4 EyeFromWorld(Vec3 position, Quat rotation) {
    const Mat4 viewerToWorld = glm::translate(Mat4(1.f), position) * glm::mat4_cast(rotation);
    // The inverse brings the world into the viewer's frame, then z is flipped: a point 5 metres
    // ahead ends up at z = -5.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(viewerToWorld);
}

Frustum Frustum::FromViewProjection(const Mat4& m) {
    // Rows of the matrix (glm stores columns).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    // Clip space keeps -w <= x <= w, so row 3 plus row 0 is not negative right of the left edge.
    // The order is left, right, bottom, top, near, far.
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& p : f.planes) {
        const float len = glm::length(Vec3(p));
        // With unit normals the dot product is a distance in world units, which IntersectsSphere
        // can compare with a radius.
        if (len > 0.f) p /= len;
    }
    return f;
}

bool Frustum::IntersectsSphere(Vec3 center, float radius) const {
    // A sphere is rejected when it lies wholly behind one plane. One just outside a corner may
    // still pass, which costs some drawing but loses nothing visible.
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
    // Near before far, bottom before top, left before right: the edge table in ClipSliceToHeights
    // depends on this numbering.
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

ShadowFit FitDirectionalShadowToPoints(const std::vector<Vec3>& points, Quat lightRotation, int mapSize,
                                       float casterDistance, float sizeStep) {
    const Mat4 lightAtOrigin = EyeFromWorld(Vec3(0.f), lightRotation);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& p : points) {
        const Vec3 l = Vec3(lightAtOrigin * Vec4(p, 1.f));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    // Without points the loop leaves lo above hi, and the extents would be meaningless.
    if (points.empty()) lo = hi = Vec3(0.f);
    const float texels = float(std::max(mapSize, 1));
    const float step = std::max(sizeStep, 1e-3f);
    // Rounded up with room for the texel snap below, so every point stays inside.
    auto halfSize = [&](float extent) {
        const float half = std::max(extent * 0.5f, 1e-3f);
        const float texel = 2.f * (half + step) / texels;
        // With a map of 2048, an extent of 10 and a step of 2, half is 5 and the result 6; a half
        // of exactly 6 goes on to 8, leaving room for the snap.
        return (std::floor((half + texel) / step) + 1.f) * step;
    };
    const float hx = halfSize(hi.x - lo.x), hy = halfSize(hi.y - lo.y);
    const float hz = std::ceil(std::max((hi.z - lo.z) * 0.5f, 1e-3f) / step) * step;
    const float texelX = 2.f * hx / texels, texelY = 2.f * hy / texels;
    Vec3 lc = (lo + hi) * 0.5f;
    lc.x = std::floor(lc.x / texelX) * texelX;
    lc.y = std::floor(lc.y / texelY) * texelY;
    const Vec3 snapped = Vec3(glm::inverse(lightAtOrigin) * Vec4(lc, 1.f));

    ShadowFit fit;
    fit.worldTexelSize = std::max(texelX, texelY);
    fit.view = EyeFromWorld(snapped, lightRotation);
    // The near distance is negative: the box reaches back behind the shadow camera, toward the
    // light.
    fit.projection = glm::ortho(-hx, hx, -hy, hy, -hz - casterDistance, hz);
    fit.viewProjection = fit.projection * fit.view;
    return fit;
}

void ClipSliceToHeights(const std::array<Vec3, 8>& c, float yMin, float yMax, std::vector<Vec3>& out) {
    out.clear();
    // The band is upside down when a caller found nothing to measure, as DrawShadowMap's starting
    // values are.
    if (yMax < yMin) return;
    for (const Vec3& p : c)
        if (p.y >= yMin && p.y <= yMax) out.push_back(p);
    // The twelve edges of the slice (corner index = far * 4 + top * 2 + right).
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) {
        const Vec3 a = c[size_t(e[0])], b = c[size_t(e[1])];
        for (float y : {yMin, yMax}) {
            if ((a.y - y) * (b.y - y) >= 0.f) continue;  // both on one side (or touching)
            // For an edge from height 0 to 10 cut at 4, t is 0.4. The test above leaves only ends
            // on opposite sides, so the divisor is not zero.
            const float t = (y - a.y) / (b.y - a.y);
            out.push_back(a + (b - a) * t);
        }
    }
}

}  // namespace rl
