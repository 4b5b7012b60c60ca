#pragma once
// Vector and rotation types shared by the whole game.
//
// The world is laid out as the game's design describes it: +X right, +Y up, +Z forward
// (the track runs along +Z). Rotation maths is the usual quaternion maths; the renderer
// mirrors X when it projects, so these numbers read the same as in the design.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};

inline Quat IdentityQuat() { return Quat(1.f, 0.f, 0.f, 0.f); }

// Euler angles in degrees, applied Z first, then X, then Y (roll, pitch, yaw).
Quat EulerToQuat(Vec3 degrees);
// The inverse of EulerToQuat, each angle in [0, 360).
Vec3 QuatToEuler(Quat q);
// A rotation whose forward axis points along `direction`, with `up` as the up hint.
Quat LookRotation(Vec3 direction, Vec3 up = kUp);
// Unsigned angle in degrees between two vectors; 0 when either is (nearly) zero.
float AngleBetween(Vec3 a, Vec3 b);

}  // namespace rl
