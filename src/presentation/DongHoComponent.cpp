/*
 * Shows the own rider's gear, speed, engine revs and progress on the race display. RefreshUI
 * settles what depends on the match, namely the track's distance and whether the opponent's bar is
 * shown. SetUI reads the rider's current values, keeps them in the component's fields and writes
 * them to the texts, bars and needle. A display element that is not set is skipped, so a layout
 * may leave some out.
 */
#include "presentation/DongHoComponent.h"

#include <algorithm>
#include <cmath>

#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "physics/XeController.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "online/NetworkPlayerController.h"
#include "race/PlayerController.h"

namespace rl {
namespace {

// Does nothing for a null object or one without a Slider. Setting without notifying keeps the
// slider's change listeners from taking this for player input.
void SetBar(GameObject* object, float value) {
    if (Slider* s = object ? object->GetComponent<Slider>() : nullptr) s->SetValueWithoutNotify(value);
}

}  // namespace

Vec4 DongHoComponent::LaunchBarColour(float overflow) {
    // Hue in 0..0.25 of the colour wheel: red through orange to yellow-green.
    const float h = 0.25f * std::clamp(overflow, 0.f, 1.f) * 6.f;  // sextant position, 0..1.5
    const float x = 1.f - std::abs(std::fmod(h, 2.f) - 1.f);
    return h < 1.f ? Vec4(1.f, x, 0.f, 1.f) : Vec4(x, 1.f, 0.f, 1.f);
}

void DongHoComponent::RefreshUI() {
    // Hidden first, so that it stays hidden when there is no match to read. An index outside the
    // distance list leaves trackDistance as it was.
    if (OcJourneySlider) OcJourneySlider->SetActive(false);
    auto match = InMatchInformationSO::GetLocalFile();
    if (!match) return;
    if (auto distances = DistanceSO::GetLocalFile();
        distances && match->distanceIndex >= 0 && size_t(match->distanceIndex) < distances->distanceItems.size())
        trackDistance = distances->distanceItems[size_t(match->distanceIndex)].distanceValue;
    const bool opponent = match->networkType == NetworkType::NetworkRace || match->missionType == MissionType::BattleRace;
    if (OcJourneySlider && opponent) OcJourneySlider->SetActive(true);
}

void DongHoComponent::SetUI() {
    // The own rider: the local player offline, this client's own network rider online.
    auto match = InMatchInformationSO::GetLocalFile();
    const bool online = match && match->networkType == NetworkType::NetworkRace;
    // At most one of the two riders is non-null, and the online flag decides which.
    const PlayerController* player = online ? nullptr : PlayerController::Instance;
    const NetworkPlayerController* mine = online ? NetworkPlayerController::MineInstance() : nullptr;
    const XeController* xe = player ? player->Out_XeController() : mine ? mine->Out_XeController() : nullptr;
    // With no rider yet, the display keeps what it last showed.
    if (!xe) return;
    gear = xe->CurrentGear;
    const auto settings = XeControllerSettingSO::GetLocalFile();
    // The speed shown is scaled by a curve over the rear tyre's friction, or left unscaled when
    // there are no settings.
    speed = xe->currentSpeed * (settings ? settings->SpeedOnTiresFriction.Evaluate(xe->RearTireFriction) : 1.f);
    // A percentage of 10000 rpm: 6500 gives 65.
    rpmValue = xe->outputRPM * 100.f / 10000.f;
    phanTramOverflowValue = xe->PhanTramOverFlow;
    // mine cannot be null here: without a player, xe can only have come from it.
    wheeliePointValue = player ? player->getCurrentWheeliePoint() : mine->wheeliePoint;
    mineJourneyValue = player ? player->mineJourney : mine->mineJourney;

    if (currentGearText) currentGearText->text = std::to_string(gear);
    if (speedText) speedText->text = FormatFixed(speed, 0);
    if (RpmSlider) {
        if (Animator* a = RpmSlider->GetComponent<Animator>()) a->SetFloat("rpm", rpmValue);
        // The bar fills to three quarters at most, so 65 gives 0.4875. The animator above gets the
        // value unclamped.
        RpmSlider->SetValueWithoutNotify(0.75f * std::clamp(rpmValue / 100.f, 0.f, 1.f));
    }
    kimZrotation = NeedleAngle(rpmValue);
    if (KimRect) KimRect->transform().setLocalRotation(EulerToQuat({0.f, 0.f, kimZrotation}));
    if (DebaPowerSlider) DebaPowerSlider->SetValueWithoutNotify(phanTramOverflowValue);
    if (DebaPowerSliderFillImage) DebaPowerSliderFillImage->color = LaunchBarColour(phanTramOverflowValue);
    if (RacePointText) RacePointText->text = FormatFixed(wheeliePointValue, 0);
    SetBar(MineJourneySlider, mineJourneyValue);
    SetBar(OcJourneySlider, ocJourneyValue);
}

RL_REGISTER_COMPONENT(DongHoComponent)

}  // namespace rl
