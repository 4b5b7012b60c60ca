/*
 * Dresses a rider by switching objects on and off slot by slot, and passes control of the pose
 * between the animator and the constraint rig. ShowOnly hands back the piece it left visible, so
 * setRacerSkin can move that piece to the hidden layer. The rig and idle calls look up their
 * components themselves, so they work whether or not Awake has run.
 */
#include "presentation/RacerSetting.h"

#include <algorithm>

#include "platform/anim/RigBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// Hides every piece of the slot and shows one; returns it (none for an empty slot).
GameObject* ShowOnly(std::vector<GameObject*>& pieces, int32_t index) {
    if (pieces.empty()) return nullptr;
    // With three pieces, index 7 shows piece 2 and index -1 shows piece 0. The empty check above
    // keeps the upper bound from dropping below the lower one.
    const size_t chosen = size_t(std::clamp<int32_t>(index, 0, int32_t(pieces.size()) - 1));
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]) pieces[i]->SetActive(i == chosen);
    // Can still be null when the chosen entry is unset, so callers test it.
    return pieces[chosen];
}

}  // namespace

void RacerSetting::FindParts() {
    if (!animator) animator = GetComponent<Animator>();
    if (!rigBuilder) rigBuilder = GetComponent<RigBuilder>();
}

void RacerSetting::Awake() { FindParts(); }

void RacerSetting::setRacerSkin(const RacerSkinInformation& r, bool setHideOnFPSview) {
    if (setHideOnFPSview && head) head->setLayer(kFpsHiddenLayer);
    GameObject* helmet = ShowOnly(helmets, r.HelmetIndex);
    if (setHideOnFPSview && helmet) helmet->setLayer(kFpsHiddenLayer);
    ShowOnly(hands, r.HandIndex);
    GameObject* shirt = ShowOnly(shirts, r.ShirtIndex);
    if (setHideOnFPSview && shirt) shirt->setLayer(kFpsHiddenLayer);
    ShowOnly(pants, r.PantIndex);
    ShowOnly(shoes, r.ShoesIndex);
}

void RacerSetting::EnableRig(bool isEnable) {
    FindParts();
    if (rigBuilder) rigBuilder->SetLayerActive(0, isEnable);
    if (isEnable && animator) animator->avatar.clear();
}

void RacerSetting::setRandomAnimator() {
    FindParts();
    if (skinShowAnimators.empty() || !animator) return;
    // Every idle can come up, the last one included.
    const int index = Random::Range(0, int(skinShowAnimators.size()));
    animator->SetController(skinShowAnimators[size_t(index)]);
}

RL_REGISTER_COMPONENT(RacerSetting)

}  // namespace rl
