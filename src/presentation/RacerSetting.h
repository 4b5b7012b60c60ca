#pragma once
// The rider's appearance: one clothing piece shown per slot (helmet, hands, shirt, pants,
// shoes), the targets the bike pins the rider to, first-person hiding, the constraint rig
// switch and a random idle animation for showroom riders.
#include <cstdint>
#include <vector>

#include "economy/RacerSkinInformation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"

namespace rl {

class GameObject;
class RigBuilder;

class RacerSetting : public Component {
    RL_COMPONENT(RacerSetting)
public:
    static constexpr int kFpsHiddenLayer = 3;  // drawn by every camera but the first-person one

    GameObject* head = nullptr;
    std::vector<GameObject*> helmets, hands, shirts, pants, shoes;
    std::vector<AnimatorController> skinShowAnimators;
    Transform* FpsViewTransform = nullptr;  // the rider's eye point
    Transform* LookTarget = nullptr;
    Transform* BodyTarget = nullptr;  // shoulders
    Transform* LungTarget = nullptr;  // back
    Transform* TayPhaiTarget = nullptr;
    Transform* CuiTroPhaiTarget = nullptr;
    Transform* TayTraiTarget = nullptr;
    Transform* CuiTroTraiTarget = nullptr;
    Transform* ChanPhaiTarget = nullptr;
    Transform* DauGoiPhaiTarget = nullptr;
    Transform* ChanTraiTarget = nullptr;
    Transform* DauGoiTraiTarget = nullptr;
    // The rider's own animator and constraint rig; found on this object when not set.
    Animator* animator = nullptr;
    RigBuilder* rigBuilder = nullptr;

    template <class V>
    void Fields(V& v) {
        v("head", head);
        v("helmets", helmets);
        v("hands", hands);
        v("shirts", shirts);
        v("pants", pants);
        v("shoes", shoes);
        v("skinShowAnimators", skinShowAnimators);
        v("FpsViewTransform", FpsViewTransform);
        v("LookTarget", LookTarget);
        v("BodyTarget", BodyTarget);
        v("LungTarget", LungTarget);
        v("TayPhaiTarget", TayPhaiTarget);
        v("CuiTroPhaiTarget", CuiTroPhaiTarget);
        v("TayTraiTarget", TayTraiTarget);
        v("CuiTroTraiTarget", CuiTroTraiTarget);
        v("ChanPhaiTarget", ChanPhaiTarget);
        v("DauGoiPhaiTarget", DauGoiPhaiTarget);
        v("ChanTraiTarget", ChanTraiTarget);
        v("DauGoiTraiTarget", DauGoiTraiTarget);
        v("animator", animator);
        v("rigBuilder", rigBuilder);
    }

    int32_t helmetLength() const { return int32_t(helmets.size()); }
    int32_t handLength() const { return int32_t(hands.size()); }
    int32_t shirtLength() const { return int32_t(shirts.size()); }
    int32_t pantLength() const { return int32_t(pants.size()); }
    int32_t shoeLength() const { return int32_t(shoes.size()); }

    // Shows the chosen piece of each slot and hides the others; with setHideOnFPSview the
    // head, the chosen helmet and the chosen shirt go to the first-person-hidden layer. An
    // index outside its slot (a damaged save) shows the nearest piece there is.
    void setRacerSkin(const RacerSkinInformation& racerSkinInformation, bool setHideOnFPSview = false);
    // On: the first rig layer poses the rider after the targets, and the animator lets go of
    // the skeleton. Off: the rig layer stops; the animator keeps its skeleton description.
    void EnableRig(bool isEnable);
    // A showroom idle, drawn from skinShowAnimators.
    void setRandomAnimator();

    void Awake() override;

private:
    void FindParts();
};

}  // namespace rl
