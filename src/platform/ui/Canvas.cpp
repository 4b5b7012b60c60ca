/*
 * Works out how many screen pixels a canvas unit covers, and keeps the UI system's set of enabled
 * canvases up to date.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/json/FieldIO.h"
#include "platform/ui/UiSystem.h"

namespace rl {

float Canvas::ScaleFor(Vec2 screen) const {
    // Sizes of zero or less have no usable logarithm, so they take the fixed factor, held above
    // zero.
    if (!scaleWithScreenSize || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f ||
        screen.y <= 0.f)
        return std::max(scaleFactor, 1e-3f);
    // For 2560x720 against 1280x720 the logs are 1 and 0: a match of 0.5 gives 2^0.5 = 1.41,
    // Expand 1 and Shrink 2.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(byWidth, byHeight));
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::exp2(std::max(byWidth, byHeight));
    const float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(byWidth + (byHeight - byWidth) * t);
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() { scene().System<UiSystem>().Add(*this); }

void Canvas::OnDisable() {
    if (UiSystem* ui = scene().FindSystem<UiSystem>()) ui->Remove(*this);
}

RL_REGISTER_COMPONENT(Canvas)
RL_REGISTER_COMPONENT(CanvasGroup)
RL_REGISTER_COMPONENT(RectMask)

}  // namespace rl
