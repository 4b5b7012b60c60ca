/*
 * Folds the profiles of the enabled volumes into a single set of values. Volumes add themselves to
 * the scene's RenderWorld while enabled; Evaluate then sorts a copy of that list and blends each
 * profile over a neutral start.
 */
#include "platform/render/PostProcessVolume.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderWorld.h"

namespace rl {

PostProcessSettings PostProcessSettings::BlendedToward(const PostProcessSettings& to, float t) const {
    t = Clamp01(t);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    PostProcessSettings out;
    out.exposure = mix(exposure, to.exposure);
    out.contrast = mix(contrast, to.contrast);
    out.saturation = mix(saturation, to.saturation);
    out.tint = tint + (to.tint - tint) * t;
    out.vignetteIntensity = mix(vignetteIntensity, to.vignetteIntensity);
    out.vignetteSmoothness = mix(vignetteSmoothness, to.vignetteSmoothness);
    out.bloomIntensity = mix(bloomIntensity, to.bloomIntensity);
    out.bloomThreshold = mix(bloomThreshold, to.bloomThreshold);
    return out;
}

PostProcessSettings PostProcessVolume::Evaluate(const RenderWorld& world) {
    // A copy, because the world's list must keep the order of enabling. The stable sort relies on
    // that order for ties: of two volumes with priority 0, the one enabled later is applied last.
    std::vector<const PostProcessVolume*> order(world.volumes().begin(), world.volumes().end());
    std::stable_sort(order.begin(), order.end(),
                     [](const PostProcessVolume* a, const PostProcessVolume* b) { return a->priority < b->priority; });
    PostProcessSettings result;
    if (!world.quality().postProcessing) return result;
    // Exposure 2 at weight 0.5 takes 0 to 1; a following volume of exposure 3 at weight 1 replaces
    // that with 3.
    for (const PostProcessVolume* v : order) result = result.BlendedToward(v->profile, v->weight);
    return result;
}

void PostProcessVolume::OnEnable() {
    world_ = &scene().System<RenderWorld>();
    world_->Add(*this);
}

void PostProcessVolume::OnDisable() {
    if (world_) world_->Remove(*this);
}

RL_REGISTER_COMPONENT(PostProcessVolume)

}  // namespace rl
