/*
 * Turns a mission's stored fields into what is shown and raced: a label, a coin reward and a
 * computer rider. The label and reward calls without an argument load a shared asset and pass it
 * to the overload that computes the result and refreshes the cache. The rider profile is built
 * anew on each call and is not cached.
 */
#include "economy/MissionItem.h"

#include <algorithm>

#include "economy/AiManagerSettingSO.h"
#include "economy/DistanceSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"

namespace rl {

MissionItem::MissionItem(MissionType missionType, int32_t distanceIndex, AI_Level aiLevel, float racePointTarget,
                         float constantCoinReward)
    : missionType(missionType),
      distanceIndex(distanceIndex),
      _aiLevel(aiLevel),
      _racePointTarget(racePointTarget),
      constantCoinReward(constantCoinReward) {}

std::string MissionItem::getMissionTypeText() const {
    switch (missionType) {
        case MissionType::BattleRace: return "BATTLE RACE";
        case MissionType::RacePointRequest: return "WHEELIE TRAINING";
    }
    return "";
}

std::string MissionItem::getAiLevelLabel() const { return AiLevelLabel(_aiLevel); }

std::string MissionItem::getMissionName() {
    auto distances = DistanceSO::GetLocalFile();
    if (!distances) return missionLabel;
    return getMissionName(*distances);
}

std::string MissionItem::getMissionName(const DistanceSO& distances) {
    // With four distances, indices 0 to 3 pass; 4 or -1 is logged and returns the label cached
    // earlier, which may be empty.
    if (distanceIndex < 0 || size_t(distanceIndex) >= distances.distanceItems.size()) {
        Log::Error("MissionItem: no distance " + std::to_string(distanceIndex) + " for the mission name");
        return missionLabel;
    }
    // Plain assignment starts the label over, so repeated calls never append the level twice.
    missionLabel = FormatFloat(distances.distanceItems[size_t(distanceIndex)].distanceValue) + "m ";
    if (missionType == MissionType::BattleRace) missionLabel += "- " + getAiLevelLabel();
    return missionLabel;
}

std::optional<int32_t> MissionItem::getRewardCoin() {
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return std::nullopt;
    return getRewardCoin(*constants);
}

int32_t MissionItem::getRewardCoin(const UnifiedConstantSO& constants) {
    // Until this runs, VirtualCoinReward() returns the loaded or previous amount.
    virtualCoinReward = constants.getChallengeReward(constantCoinReward);
    return virtualCoinReward;
}

}  // namespace rl

namespace rl {

// Skin and outfit are drawn at random, so two calls can differ; keep one result per race. A
// missing asset leaves its part of the profile at the defaults.
AiProfile MissionItem::getAiProfile() const {
    AiProfile profile;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    profile.xeIndex = saves ? saves->playerData().XeDangChon : 0;
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (catalogue && catalogue->Length() > 0) {
        // The length check above keeps the upper bound from becoming -1. With five bikes, a saved
        // index of 7 looks up bike 4, while xeIndex stays 7.
        auto bike = catalogue->getXeInformationSO(std::min(profile.xeIndex, catalogue->Length() - 1));
        if (bike) profile.xeSkinIndex = bike->getRandomSkin();
    }
    if (auto settings = AiManagerSettingSO::GetLocalFile()) {
        profile.shiftDelayTimes = settings->getShiftDelayTime(_aiLevel);
        profile.XocGaOnTime = settings->XocGaOnTime;
        profile.racerSkinInformation = settings->getRandomRacerSkinInf();
    }
    return profile;
}

}  // namespace rl
