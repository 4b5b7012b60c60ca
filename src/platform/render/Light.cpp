/*
 * Keeps the light registered with the scene's RenderWorld while it is enabled and reads its
 * direction from the transform on each call.
 */
#include "platform/render/Light.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderWorld.h"

namespace rl {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() {
    world_ = &scene().System<RenderWorld>();
    world_->Add(*this);
}

void Light::OnDisable() {
    if (world_) world_->Remove(*this);
}

RL_REGISTER_COMPONENT(Light)

}  // namespace rl
