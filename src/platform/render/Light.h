#pragma once
// The sun: a directional light shining along its object's forward axis. The renderer lights
// the world with one of them (the brightest) and casts its shadows when asked to.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class RenderWorld;

class Light : public Component {
    RL_COMPONENT(Light)
public:
    Vec3 color{1.f, 0.96f, 0.88f};  // sRGB
    float intensity = 1.f;
    bool shadows = true;
    float shadowStrength = 1.f;  // 0: shadows not drawn, 1: only ambient light in them
    float shadowBias = 1.f;      // multiplies the renderer's depth and normal offsets

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
        v("shadowBias", shadowBias);
    }

    // The way the light travels, in world space.
    Vec3 direction() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace rl
