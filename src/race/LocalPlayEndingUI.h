#pragma once
// The result panel of an offline race: the race's numbers, the coins won (the mission's
// reward when won, plus a wheelie bonus either way), paid into the purse once per race, and
// the new balance.
//
// The texts and pictures are kept as the strings the panel shows (texts with their rich-text
// tags, image paths); the panel's widgets display them.
#include <memory>
#include <string>
#include <vector>

#include "physics/WheeliePointRewardSO.h"
#include "platform/core/Component.h"
#include "race/MissionItem.h"
#include "race/RaceResult.h"

namespace rl {

class AudioSource;

class LocalPlayEndingUI : public Component {
    RL_COMPONENT(LocalPlayEndingUI)
public:
    std::string DistanceText, PlayerMoneyText, HeaderLabelText;
    std::string xeSkinImage;                  // icon of the chosen bike's paint
    std::vector<std::string> ItemSlotLists;   // icon per equipment slot, "" for an empty one
    std::string TimeText, SpeedText, RacePointText, MissionReward;
    AudioSource* HeaderShow_AS = nullptr;
    AudioSource* ReviewShow_AS = nullptr;
    AudioSource* RaceResultShow_AS = nullptr;
    AudioSource* RewardShow_AS = nullptr;
    AudioSource* FunctionButtonShow_AS = nullptr;
    std::shared_ptr<WheeliePointRewardSO> wheeliePointRewardSO;

    // The coins paid by the last SetUI.
    int64_t paidCoins() const { return paidCoins_; }

    void Awake() override;
    void SetUI(const RaceResult& raceResult, MissionItem missionItem);

    void PlayHeaderShow_FXsound();
    void PlayReviewShow_FXsound();
    void PlayRaceResultShow_FXsound();
    void PlayRewardShow_FXsound();
    void PlayFunctionButtonShow_FXsound();

    template <class V>
    void Fields(V& v) {
        v("HeaderShow_AS", HeaderShow_AS);
        v("ReviewShow_AS", ReviewShow_AS);
        v("RaceResultShow_AS", RaceResultShow_AS);
        v("RewardShow_AS", RewardShow_AS);
        v("FunctionButtonShow_AS", FunctionButtonShow_AS);
    }

private:
    int64_t paidCoins_ = 0;
};

}  // namespace rl
