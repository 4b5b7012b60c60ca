#pragma once
// The visual of one bike: turns the drivetrain's outputs, written in every frame by the
// controller that drives the bike, into suspension, wheel spin, front-end wobble, the rider's
// pose and smoke. It also owns the bike's engine-sound module and exhaust smoke.
#include "economy/ExhoustSoundOnAbility.h"
#include "economy/RacerSkinInformation.h"
#include "platform/core/Component.h"

namespace rl {

class AudioListener;
class ExhoustSoundModule;
class GameObject;
class RacerSetting;

class SkinSetting : public Component {
    RL_COMPONENT(SkinSetting)
public:
    std::string ExhoustSoundModuleTemplate;  // template of the engine-sound module; may be empty
    ExhoustSoundModule* exhoustSoundModule = nullptr;
    RacerSetting* racerSetting = nullptr;
    GameObject* racerObject = nullptr;

    // Inputs, written every frame by the rider controllers.
    float RPM = 0.f;
    float phanTramRPM = 0.f;
    bool isBopCon = false;
    bool isTangGa = false;
    bool isBrake = false;
    float wheeliePower = 0.f;
    float moveSpeed = 0.f;
    float RearFrictionValue = 1.f;
    bool isWheelie = false;
    bool isUpStandWheelie = false;
    float wheelieAngle = 0.f;

    // The rider on this bike, dressed; with setHideOnFPSview its head, helmet and shirt are
    // hidden from the first-person camera.
    void KhoiTaoRacer(const RacerSkinInformation& racerSkinInf, bool setHideOnFPSview);
    void InstantiateExhoustSound(const ExhoustSoundOnAbility& exhoustValue, AudioListener* listener, bool isUseForMine);
    void PlaySmokeVFX();
    void OnShift();
    void DestroyRacerObject();
    RacerSetting* getRacerSkinSetting() const { return racerSetting; }

    template <class V>
    void Fields(V& v) {
        v("ExhoustSoundModuleTemplate", ExhoustSoundModuleTemplate);
        v("exhoustSoundModule", exhoustSoundModule);
        v("racerSetting", racerSetting);
        v("racerObject", racerObject);
    }
};

}  // namespace rl
