#pragma once
// A global post-processing volume. Its effects are blended in by weight (0: none, 1: fully);
// several volumes apply in order of priority, each over the result of the ones before.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class RenderWorld;

// Neutral values (the defaults) change nothing.
struct PostProcessSettings {
    float exposure = 0.f;    // stops
    float contrast = 1.f;
    float saturation = 1.f;
    Vec3 tint{1.f};          // sRGB, multiplies the picture
    float vignetteIntensity = 0.f;  // 0..1, darkening at the corners
    float vignetteSmoothness = 0.5f;
    float bloomIntensity = 0.f;
    float bloomThreshold = 1.f;  // linear brightness above which pixels glow

    template <class V>
    void Fields(V& v) {
        v("exposure", exposure);
        v("contrast", contrast);
        v("saturation", saturation);
        v("tint", tint);
        v("vignetteIntensity", vignetteIntensity);
        v("vignetteSmoothness", vignetteSmoothness);
        v("bloomIntensity", bloomIntensity);
        v("bloomThreshold", bloomThreshold);
    }

    // This, moved toward `to` by t (0..1).
    PostProcessSettings BlendedToward(const PostProcessSettings& to, float t) const;
};

class PostProcessVolume : public Component {
    RL_COMPONENT(PostProcessVolume)
public:
    float weight = 1.f;
    float priority = 0.f;
    PostProcessSettings profile;

    template <class V>
    void Fields(V& v) {
        v("weight", weight);
        v("priority", priority);
        v("profile", profile);
    }

    // What the enabled volumes of the scene add up to.
    static PostProcessSettings Evaluate(const RenderWorld& world);

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace rl
