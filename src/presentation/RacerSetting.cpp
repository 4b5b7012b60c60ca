#include "presentation/RacerSetting.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

void ShowOnly(std::vector<GameObject*>& pieces, int32_t index) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i]) pieces[i]->SetActive(int32_t(i) == index);
    }
}

}  // namespace

void RacerSetting::setRacerSkin(const RacerSkinInformation& r, bool /*setHideOnFPSview*/) {
    ShowOnly(helmets, r.HelmetIndex);
    ShowOnly(hands, r.HandIndex);
    ShowOnly(shirts, r.ShirtIndex);
    ShowOnly(pants, r.PantIndex);
    ShowOnly(shoes, r.ShoesIndex);
}

RL_REGISTER_COMPONENT(RacerSetting)

}  // namespace rl
