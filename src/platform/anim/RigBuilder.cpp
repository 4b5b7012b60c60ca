/*
 * Switches rig layers on and off through their own objects by index; an index outside the list or
 * an empty slot is ignored and reads as inactive.
 */
#include "platform/anim/RigBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {

void RigBuilder::SetLayerActive(int index, bool active) {
    if (index < 0 || index >= int(layers.size()) || !layers[size_t(index)]) return;
    layers[size_t(index)]->SetActive(active);
}

bool RigBuilder::IsLayerActive(int index) const {
    if (index < 0 || index >= int(layers.size()) || !layers[size_t(index)]) return false;
    return layers[size_t(index)]->activeSelf();
}

RL_REGISTER_COMPONENT(RigBuilder)

}  // namespace rl
