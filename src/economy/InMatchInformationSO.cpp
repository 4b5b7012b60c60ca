/*
 * Reads one of two network packages, chosen by isMaster, and sets the match's bet, track, time of
 * day and mission. The getOc methods all go through OcNetworkPackageData, so they agree on which
 * package they describe. Methods that need a settings resource come in pairs: one loads it and
 * does nothing, or returns no value, when it is missing, and the other works on the resource it is
 * given.
 */
#include "economy/InMatchInformationSO.h"

#include "economy/MissionListSO.h"
#include "economy/TrackSO.h"
#include "economy/UnifiedConstantSO.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<InMatchInformationSO> InMatchInformationSO::GetLocalFile() {
    return Resources::Load<InMatchInformationSO>(kPath);
}

NetworkPackageData& InMatchInformationSO::OcNetworkPackageData() {
    // The choice is made afresh at each call, so isMaster must be settled before anything is
    // written through this reference; changing it later makes the getters read the other package.
    return isMaster ? Oc_networkPackageData : master_networkPackageData;
}

const NetworkPackageData& InMatchInformationSO::OcNetworkPackageData() const {
    return isMaster ? Oc_networkPackageData : master_networkPackageData;
}

PlayerData InMatchInformationSO::getOcPlayerData() const { return PlayerData(OcNetworkPackageData()); }

std::string InMatchInformationSO::getOcName() const { return getOcPlayerData().PlayerName; }

int32_t InMatchInformationSO::getOcSkinIndex() const { return OcNetworkPackageData().skinIndex; }

XeEquipmentItems InMatchInformationSO::getOcXeEquipmentItems() const {
    return XeEquipmentItems(OcNetworkPackageData().xeEquipmentItems);
}

std::shared_ptr<AbilityVarible> InMatchInformationSO::getOcAbilityVarible() const {
    // The pointer shares the package's own levels record, so a change made through it shows in the
    // package too.
    return OcNetworkPackageData().abilityVarible;
}

RacerSkinInformation InMatchInformationSO::getOcRacerSkinInf() const {
    return RacerSkinInformation(OcNetworkPackageData());
}

std::optional<int32_t> InMatchInformationSO::getBetValue() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    // An empty result keeps missing constants distinct from a bet of 0.
    if (!constants) return std::nullopt;
    return getBetValue(*constants);
}

int32_t InMatchInformationSO::getBetValue(const UnifiedConstantSO& constants) const {
    return constants.getBetValue(betConstantValue);
}

void InMatchInformationSO::setBetValue(int32_t value) {
    if (auto constants = UnifiedConstantSO::GetLocalFile()) setBetValue(value, *constants);
}

void InMatchInformationSO::setBetValue(int32_t value, const UnifiedConstantSO& constants) {
    // Only the constant is stored, not the amount; getBetValue turns it back into an amount
    // through the same settings, so both directions need matching constants.
    betConstantValue = constants.getBetConstant(float(value));
}

void InMatchInformationSO::SetRandomTrack() {
    if (auto tracks = TrackSO::GetLocalFile()) SetRandomTrack(*tracks);
}

void InMatchInformationSO::SetRandomTrack(const TrackSO& tracks) { trackIndex = tracks.getRandomTrackIndex(); }

// The upper bound is exclusive, so this draws 0, 1 or 2, one for each time of day.
void InMatchInformationSO::SetRandomDaytime() { SetDaytimeWithValue(Random::Range(0, 3)); }

void InMatchInformationSO::SetDaytimeWithValue(int value) {
    switch (value) {
        case 0: daytime = Daytime::Morning; break;
        case 1: daytime = Daytime::Noon; break;
        // Any other value lands here, negatives included: 7 becomes AfterNoon and GetDaytimeValue
        // then returns 2.
        default: daytime = Daytime::AfterNoon; break;
    }
}

int InMatchInformationSO::GetDaytimeValue() const {
    switch (daytime) {
        case Daytime::Morning: return 0;
        case Daytime::Noon: return 1;
        default: return 2;
    }
}

void InMatchInformationSO::setRandomMissionItem() {
    if (auto missionList = MissionListSO::getCurrentMissionLists()) setRandomMissionItem(*missionList);
}

void InMatchInformationSO::setRandomMissionItem(const MissionListSO& missionList) {
    // An empty list has no valid index to draw, so the previous mission and distance both stay.
    if (missionList.missionItems.empty()) return;
    missionItem = missionList.missionItems[size_t(missionList.getRandomMissionIndex())];
    // The distance is copied along with the mission so that the two agree; code that replaces
    // missionItem must update distanceIndex as well.
    distanceIndex = missionItem.distanceIndex;
}

RL_REGISTER_RESOURCE(InMatchInformationSO)

}  // namespace rl
