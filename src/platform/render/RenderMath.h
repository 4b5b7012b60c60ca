#pragma once
// The maths between the game's world and OpenGL.
//
// The world reads +X right, +Y up, +Z forward; OpenGL's eye space looks down -Z. Turning a
// camera's frame (right, up, forward) into eye space therefore negates the forward axis, a
// mirror: triangles that wind counter-clockwise about their outward normal reach the screen
// clockwise, so the renderer takes clockwise as front-facing.
#include <array>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

// World to eye space for a viewer at `position` with `rotation` (scale ignored).
Mat4 EyeFromWorld(Vec3 position, Quat rotation);

// The six planes of a view-projection's frustum, normals pointing inward (xyz, w).
struct Frustum {
    std::array<Vec4, 6> planes{};

    static Frustum FromViewProjection(const Mat4& viewProjection);
    bool IntersectsSphere(Vec3 center, float radius) const;
};

// A directional light's shadow camera fitted around a slice of the view: an orthographic
// box around the slice's bounding sphere, with its centre snapped to whole shadow-map texels
// so that the shadows do not crawl when the camera moves.
struct ShadowFit {
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Mat4 viewProjection{1.f};
    float worldTexelSize = 0.f;  // metres covered by one shadow-map texel
};

ShadowFit FitDirectionalShadow(const std::array<Vec3, 8>& sliceCorners, Quat lightRotation, int mapSize,
                               float casterDistance);

// The same, but as tight as a set of points allows (e.g. the part of the view slice where
// there is anything to take shadows): a box aligned with the light, which need not be
// square. Its half sizes are rounded up to whole `sizeStep`s and its centre is snapped to
// whole texels, so that shadows neither crawl while the view moves nor swim while it turns
// a little. worldTexelSize is then the larger side of a texel.
ShadowFit FitDirectionalShadowToPoints(const std::vector<Vec3>& points, Quat lightRotation, int mapSize,
                                       float casterDistance, float sizeStep);

// The corners of the part of a view slice (corners as ViewSliceCorners gives them) that
// lies between two heights; none when the slice misses that band.
void ClipSliceToHeights(const std::array<Vec3, 8>& sliceCorners, float yMin, float yMax, std::vector<Vec3>& out);

// Corners of the part of a perspective view between two distances along its axis.
std::array<Vec3, 8> ViewSliceCorners(Vec3 position, Quat rotation, float verticalFovDegrees, float aspect,
                                     float nearDistance, float farDistance);

}  // namespace rl
