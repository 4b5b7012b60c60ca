/*
 * Builds the camera's view and projection matrices and uses them to carry points between world
 * space and screen pixels in both directions. WorldToScreenPoint and ScreenPointToRay count pixels
 * from the bottom left and take the aspect from the screen size. While enabled, the camera is
 * registered with the scene's RenderWorld, which is where Main looks for it.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderWorld.h"

namespace rl {

Mat4 Camera::ViewMatrix() const { return EyeFromWorld(transform().position(), transform().rotation()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
    const float nearClip = std::max(nearClipPlane, 1e-4f);
    // The far plane has to lie beyond the near one or the depth terms divide by zero: near 0.3
    // with far 0.1 gives far 0.3003.
    const float farClip = std::max(farClipPlane, nearClip * 1.001f);
    const float fov = std::clamp(fieldOfView, 1e-3f, 179.f);
    return glm::perspective(glm::radians(fov), std::max(aspect, 1e-4f), nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    const Vec4 eye = ViewMatrix() * Vec4(world, 1.f);
    const Vec4 clip = ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.f)) * eye;
    // A point level with the camera has w 0, which would divide to infinity. Behind the camera w
    // is negative and the picture position comes out mirrored, so z has to be looked at too.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const Vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, -eye.z};
}

Ray Camera::ScreenPointToRay(Vec2 point, Vec2 screenSize) const {
    const Mat4 inverse = glm::inverse(ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.f)) * ViewMatrix());
    const Vec2 ndc(point.x / std::max(screenSize.x, 1.f) * 2.f - 1.f,
                   point.y / std::max(screenSize.y, 1.f) * 2.f - 1.f);
    // The ray starts on the near plane, not at the camera's position.
    Vec4 nearPoint = inverse * Vec4(ndc, -1.f, 1.f);
    Vec4 farPoint = inverse * Vec4(ndc, 1.f, 1.f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Vec3(nearPoint), glm::normalize(Vec3(farPoint - nearPoint))};
}

Camera* Camera::Main(const Scene& scene) {
    const RenderWorld* world = scene.FindSystem<RenderWorld>();
    return world ? world->mainCamera() : nullptr;
}

void Camera::OnEnable() {
    world_ = &scene().System<RenderWorld>();
    world_->Add(*this);
}

void Camera::OnDisable() {
    if (world_) world_->Remove(*this);
}

RL_REGISTER_COMPONENT(Camera)

}  // namespace rl
