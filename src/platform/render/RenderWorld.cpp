/*
 * Chooses the main camera and the sun from the registered components and turns sRGB colours into
 * linear light. Both choices compare strictly, so on a tie the component enabled first wins.
 */
#include "platform/render/RenderWorld.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace rl {

Camera* RenderWorld::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->CompareTag("MainCamera")) return c;
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth < best->depth) best = c;
    return best;
}

Light* RenderWorld::sun() const {
    Light* best = nullptr;
    for (Light* l : lights_)
        if (!best || l->intensity > best->intensity) best = l;
    return best;
}

float SrgbToLinear(float c) {
    // Near black the curve is a straight line; above that, 0.5 becomes about 0.214.
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 SrgbToLinear(Vec3 c) { return {SrgbToLinear(c.x), SrgbToLinear(c.y), SrgbToLinear(c.z)}; }

Vec4 SrgbToLinear(Vec4 c) { return {SrgbToLinear(Vec3(c)), c.w}; }

}  // namespace rl
