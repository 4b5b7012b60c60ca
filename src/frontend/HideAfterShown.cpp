#include "frontend/HideAfterShown.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {

// Routines stop when the object is hidden, so a banner shown again starts a fresh wait.
void HideAfterShown::OnEnable() {
    Invoke(seconds, [this] { gameObject().SetActive(false); });
}

RL_REGISTER_COMPONENT(HideAfterShown)

}  // namespace rl
