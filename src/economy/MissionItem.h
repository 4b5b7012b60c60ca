#pragma once
// One offline mission: a battle race against a computer rider of some level, or a wheelie
// training run with a points target, over one of the race distances. Missions are content;
// only the two caches (the display name and the last computed reward) change at run time.
#include <cstdint>
#include <optional>
#include <string>

#include "economy/AI_Level.h"
#include "economy/AiProfile.h"
#include "economy/MissionType.h"

namespace rl {

class DistanceSO;
class UnifiedConstantSO;

class MissionItem {
public:
    MissionItem() = default;
    // For missions made in code (tests, tools); the game reads its missions from the lists.
    MissionItem(MissionType missionType, int32_t distanceIndex, AI_Level aiLevel, float racePointTarget,
                float constantCoinReward);

    std::string missionLabel;  // cache of getMissionName
    MissionType missionType = MissionType::BattleRace;
    int32_t distanceIndex = 0;  // into the race distances

    AI_Level aiLevel() const { return _aiLevel; }
    float racePointTarget() const { return _racePointTarget; }
    int32_t VirtualCoinReward() const { return virtualCoinReward; }
    float ConstantCoinReward() const { return constantCoinReward; }

    // "BATTLE RACE", "WHEELIE TRAINING", or "" for another value.
    std::string getMissionTypeText() const;
    // "Easy" .. "Very hard", or "" for another value.
    std::string getAiLevelLabel() const;
    // "402.3m - Hard" for a battle race, "402.3m " for wheelie training; also kept in
    // missionLabel. Without the distance list, or with an index outside it, the cache is
    // left as it was (one error line).
    std::string getMissionName();
    std::string getMissionName(const DistanceSO& distances);
    // Whole coins for winning; also kept in virtualCoinReward. None when the scale factors
    // asset is missing.
    std::optional<int32_t> getRewardCoin();
    // The computer rider of this mission: the player's chosen bike in a random paint, this
    // level's wait before each up-shift, and the settings' blips and a random outfit.
    AiProfile getAiProfile() const;
    int32_t getRewardCoin(const UnifiedConstantSO& constants);

    template <class V>
    void Fields(V& v) {
        v("missionLabel", missionLabel);
        v("missionType", missionType);
        v("distanceIndex", distanceIndex);
        v("_aiLevel", _aiLevel);
        v("_racePointTarget", _racePointTarget);
        v("virtualCoinReward", virtualCoinReward);
        v("constantCoinReward", constantCoinReward);
    }

private:
    AI_Level _aiLevel = AI_Level::Easy;  // battle races only
    float _racePointTarget = 0.f;        // wheelie training only
    int32_t virtualCoinReward = 0;
    float constantCoinReward = 0.f;  // coins = challengeRewardUC x this
};

}  // namespace rl
