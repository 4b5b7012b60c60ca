/*
 * Draws the widget's rectangle as one quad, choosing an icon, a picture or a plain fill as its
 * source. A fill amount shortens the rectangle and the texture rectangle by the same share, so the
 * picture keeps its scale.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>

#include "platform/json/FieldIO.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/UiSystem.h"

namespace rl {

std::string UiImage::textureKey() const {
    if (!icon.empty()) return "icon:" + icon;
    return texture;
}

void UiImage::Draw(UiDrawContext& ctx) {
    const UiFrame& frame = ctx.node.frame;
    UiRect local = frame.rect;
    UiRect uv{Vec2(0.f), Vec2(1.f)};
    std::string& key = drawKey_;
    if (!icon.empty()) {
        key.assign("icon:");
        key += icon;
    } else {
        key = texture;
    }
    const bool solid = key.empty();
    if (solid) {
        // A plain panel uses atlas page 0 in coverage mode, so it can share a batch with
        // neighbouring quads from that page.
        static const std::string kSolid = UiDrawList::AtlasKey(0);
        key = kSolid;
        uv = ctx.fonts.whiteUv();
    }
    if (fillMethod != ImageFill::None) {
        const float t = std::clamp(fillAmount, 0.f, 1.f);
        if (t <= 0.f) return;
        const int axis = fillMethod == ImageFill::Horizontal ? 0 : 1;
        const float full = local.size[axis];
        local.size[axis] = full * t;
        // A 200 wide bar at 0.25 is 50 wide; filled from the right, it starts 150 further along.
        if (fillOrigin == 1) local.min[axis] += full * (1.f - t);
        if (!solid) {
            // v runs down the picture, x runs along it.
            if (axis == 0) {
                uv.size.x = t;
                if (fillOrigin == 1) uv.min.x = 1.f - t;
            } else {
                uv.size.y = t;
                // Since v grows downward, a bar rising from the bottom keeps the end of the v
                // range.
                if (fillOrigin == 0) uv.min.y = 1.f - t;
            }
        }
    }
    ctx.list.Quad(key, frame.toScreen, local, uv, ctx.Color(color), solid ? 1.f : 0.f, std::max(cornerRadius, 0.f),
                  ctx.clip());
}

RL_REGISTER_COMPONENT(UiImage)

}  // namespace rl
