/*
 * Converts between Euler degrees and quaternions, builds facing rotations and measures angles, all
 * without shared state. EulerToQuat and QuatToEuler must agree on one order, since the matrix
 * entries the second reads follow from the product the first builds.
 */
#include "platform/core/Types.h"

#include <algorithm>
#include <cmath>

namespace rl {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0.f) d += 360.f;
    // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in float; this keeps
    // the result below 360.
    if (d >= 360.f) d -= 360.f;
    return d;
}
}  // namespace

Quat EulerToQuat(Vec3 degrees) {
    const Quat qx = glm::angleAxis(degrees.x * kDeg, kRight);
    const Quat qy = glm::angleAxis(degrees.y * kDeg, kUp);
    const Quat qz = glm::angleAxis(degrees.z * kDeg, kForward);
    return qy * qx * qz;
}

Vec3 QuatToEuler(Quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; the rotation is Ry * Rx * Rz.
    const float r12 = m[2][1];
    float x, y, z;
    if (std::abs(r12) < 0.99999f) {
        // The entry is minus the sine of pitch: -0.5 gives 30 degrees. Rounding may pass 1, hence
        // the clamp.
        x = std::asin(std::clamp(-r12, -1.f, 1.f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw share one axis, so put it all in yaw.
        x = r12 < 0.f ? 3.14159265f / 2.f : -3.14159265f / 2.f;
        // With pitch 90, yaw 50 and roll 20, this gives yaw 30 and roll 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quat LookRotation(Vec3 direction, Vec3 up) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return IdentityQuat();
    const Vec3 f = direction / len;
    Vec3 r = glm::cross(up, f);
    // Replaces an up hint that is zero or parallel to the direction, whose cross product has no
    // usable length.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(Vec3 a, Vec3 b) {
    const double lengths = std::sqrt(double(glm::dot(a, a)) * double(glm::dot(b, b)));
    if (lengths < 1e-15) return 0.f;
    const double c = std::clamp(double(glm::dot(a, b)) / lengths, -1.0, 1.0);
    return float(std::acos(c) * 180.0 / 3.14159265358979323846);
}

}  // namespace rl
