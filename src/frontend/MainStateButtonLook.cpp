/*
 * Eases one selection value towards 0 or 1 each frame, depending on the animator's current state,
 * and derives the button's colours and scale from it.
 */
#include "frontend/MainStateButtonLook.h"

#include <algorithm>

#include "frontend/CanvasManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiImage.h"

namespace rl {

void MainStateButtonLook::Update() {
    const Animator* animator = GetComponent<Animator>();
    const bool selected = animator && animator->currentState() == CanvasManager::kSelectAnimation;
    const float target = selected ? 1.f : 0.f;
    // At rate 10 and a 0.02 s frame the step is 0.2, so selection goes 0, 0.2, 0.36. The cap at 1
    // stops a long frame from overshooting.
    const float step = std::min(1.f, rate * time().deltaTime);
    selection_ += (target - selection_) * step;
    // The easing only ever approaches its target, so the last sliver is snapped.
    if (std::abs(target - selection_) < 0.002f) selection_ = target;

    Graphic* back = background ? background : GetComponent<UiImage>();
    if (back) back->color = glm::mix(unselectedColor, selectedColor, selection_);
    if (label) label->color = glm::mix(unselectedLabelColor, selectedLabelColor, selection_);
    transform().setLocalScale(Vec3(1.f + (selectedScale - 1.f) * selection_));
}

RL_REGISTER_COMPONENT(MainStateButtonLook)

}  // namespace rl
