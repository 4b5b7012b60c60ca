#pragma once
// How a surface looks: a base colour (times an optional texture), metallic and roughness
// for the lighting, an optional clear coat (painted bikes) and emission (lamps).
#include <string>

#include "platform/core/Types.h"

namespace rl {

struct Material {
    static constexpr const char* kCheckerTexture = "builtin:checker";

    Vec4 color{1.f};  // sRGB; alpha below 1 draws the surface see-through
    // A PNG under the content folder (or an absolute path), kCheckerTexture for a checker of
    // white and checkerColor, or empty for none.
    std::string texture;
    Vec4 checkerColor{0.25f, 0.25f, 0.25f, 1.f};  // sRGB
    Vec2 textureScale{1.f};  // repeats across the surface
    float metallic = 0.f;
    float roughness = 0.5f;
    float clearCoat = 0.f;        // 0..1, a glossy varnish over the base (car and bike paint)
    Vec3 emissionColor{0.f};      // sRGB
    float emissionIntensity = 1.f;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("texture", texture);
        v("checkerColor", checkerColor);
        v("textureScale", textureScale);
        v("metallic", metallic);
        v("roughness", roughness);
        v("clearCoat", clearCoat);
        v("emissionColor", emissionColor);
        v("emissionIntensity", emissionIntensity);
    }

    bool transparent() const { return color.w < 0.999f; }
    bool operator==(const Material&) const = default;
};

}  // namespace rl
