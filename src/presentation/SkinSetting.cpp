#include "presentation/SkinSetting.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "presentation/ExhoustSoundModule.h"
#include "presentation/RacerSetting.h"

namespace rl {

void SkinSetting::KhoiTaoRacer(const RacerSkinInformation& racerSkinInf, bool setHideOnFPSview) {
    if (racerSetting) racerSetting->setRacerSkin(racerSkinInf, setHideOnFPSview);
}

void SkinSetting::InstantiateExhoustSound(const ExhoustSoundOnAbility& exhoustValue, AudioListener* listener,
                                          bool isUseForMine) {
    if (!exhoustSoundModule) return;
    exhoustSoundModule->isMine = isUseForMine;
    exhoustSoundModule->SetListener(listener);
    exhoustSoundModule->Adjust(exhoustValue.volumeValue, exhoustValue.pitchValue);
}

void SkinSetting::PlaySmokeVFX() {}

void SkinSetting::OnShift() {
    if (exhoustSoundModule) exhoustSoundModule->OnShift();
}

void SkinSetting::DestroyRacerObject() {
    if (racerObject) scene().Destroy(*racerObject);
    racerObject = nullptr;
    racerSetting = nullptr;
}

RL_REGISTER_COMPONENT(SkinSetting)

}  // namespace rl
