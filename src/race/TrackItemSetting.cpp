/*
 * Sets up a track for the current match and keeps its crowd in step with the watched rider.
 * ApplyTrackDistance and ApplyDaytime read the match information afresh on each call, so they can
 * be repeated after it changes. Start chooses which kind of rider to watch, and FixedUpdate
 * compares that rider's isFalldown with currentCrowdState, acting only when the two disagree.
 */
#include "race/TrackItemSetting.h"

#include <string>

#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "presentation/GraphicSettingSO.h"
#include "race/CrowdGroup.h"
#include "race/DaytimeSettingSO.h"
#include "race/GameController.h"
#include "race/GameControllerSettingSO.h"
#include "race/MainLight.h"
#include "online/NetworkPlayerController.h"
#include "race/PlayerController.h"

namespace rl {
namespace {

// Units per step of match distance: taken from the running race controller, else from the settings
// asset, else 1.
float MetterValue() {
    if (GameController* game = GameController::Instance; game && game->GCsettingSO) return game->GCsettingSO->MetterValue;
    // The race controller may not have woken yet (or the track is shown on its own).
    if (auto setting = GameControllerSettingSO::GetLocalFile()) return setting->MetterValue;
    return 1.f;
}

// Missing settings mean the shipped look: everything on.
GraphicSetting CurrentGraphics() {
    auto graphics = GraphicSettingSO::GetLocalFile();
    return graphics ? graphics->CurrentGraphicSetting : GraphicSetting{};
}

void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

}  // namespace

// Each failed check returns before the finish line is touched, so it keeps its place from the
// template.
void TrackItemSetting::ApplyTrackDistance() {
    if (!VachXuatPhatTransform || !VachDichTransform) {
        Log::Error("TrackItemSetting on '" + name() + "': the start or finish line is not set");
        return;
    }
    auto match = InMatchInformationSO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    if (!match || !distances) {
        Log::Error("TrackItemSetting: no match information or distance list; the finish line stays where it is");
        return;
    }
    const int index = match->distanceIndex;
    if (index < 0 || index >= int(distances->distanceItems.size())) {
        Log::Error("TrackItemSetting: distance index " + std::to_string(index) +
                   " is outside the distance list; the finish line stays where it is");
        return;
    }
    const float d = distances->distanceItems[size_t(index)].distanceValue;
    // Measured from the start line, so repeated calls do not add up. With the start at z 10, a
    // distance of 400 and a MetterValue of 1, the finish lands at z 410, with the start line's x
    // and y.
    VachDichTransform->setPosition(VachXuatPhatTransform->position() + Vec3(0.f, 0.f, d * MetterValue()));
}

// The light is applied before the post-processing test, so it follows the time of day even with
// the effects off. Without match information, morning is used.
void TrackItemSetting::ApplyDaytime() {
    auto match = InMatchInformationSO::GetLocalFile();
    const Daytime daytime = match ? match->daytime : Daytime::Morning;

    if (MainLight* sun = MainLight::Instance) {
        if (auto lights = DaytimeSettingSO::GetLocalFile()) sun->ApplySetting(lights->GetLightSettingOnDaytime(daytime));
    }

    // All three are hidden first, so a repeated call with another time of day does not leave two
    // looks on.
    Show(morningPostVolume, false);
    Show(noonPostVolume, false);
    Show(afternoonPostVolume, false);
    if (!CurrentGraphics().EnablePostProcessing) return;
    switch (daytime) {
        case Daytime::Noon: Show(noonPostVolume, true); break;
        case Daytime::AfterNoon: Show(afternoonPostVolume, true); break;
        default: Show(morningPostVolume, true); break;
    }
}

void TrackItemSetting::Start() {
    // Set to match the cheering started next; otherwise FixedUpdate could misread the first fall
    // or recovery.
    currentCrowdState = CrowdSoundState::Reaction;
    PlayAllCrowds();

    auto match = InMatchInformationSO::GetLocalFile();
    // No match information counts as a local race. This replaces any value that came in through
    // Fields.
    isLocalPlay = !match || match->networkType == NetworkType::LocalRace;

    Show(PropMesh, CurrentGraphics().FullMeshRender);
    ApplyDaytime();
}

// Acts on the change and not on the state, so a long fall cancels the cheers once and getting up
// restarts them once. With no rider to watch, the crowd stays as it is.
void TrackItemSetting::FixedUpdate() {
    const std::optional<bool> watched = WatchedRiderIsDown();
    if (!watched) return;
    const bool down = *watched;
    if (down && currentCrowdState == CrowdSoundState::Reaction) {
        currentCrowdState = CrowdSoundState::Laughing;
        // No cheer starts while the rider is down; the ones already playing run out.
        for (CrowdGroup* stand : crowdGroup)
            if (stand) stand->CancelPendingCheers();
    } else if (!down && currentCrowdState == CrowdSoundState::Laughing) {
        currentCrowdState = CrowdSoundState::Reaction;
        PlayAllCrowds();
    }
}

// Empty entries in crowdGroup are allowed and skipped.
void TrackItemSetting::PlayAllCrowds() {
    for (CrowdGroup* stand : crowdGroup)
        if (stand) stand->PlayReactionSound();
}

// An empty result differs from false: false would start the cheers again after a fall, while empty
// changes nothing.
std::optional<bool> TrackItemSetting::WatchedRiderIsDown() const {
    if (isLocalPlay) {
        if (const PlayerController* rider = PlayerController::Instance) return rider->isFalldown;
        return std::nullopt;
    }
    // Online the crowd watches this device's own networked rider.
    if (const NetworkPlayerController* rider = NetworkPlayerController::MineInstance()) return rider->isFalldown;
    return std::nullopt;
}

RL_REGISTER_COMPONENT(TrackItemSetting)

}  // namespace rl
