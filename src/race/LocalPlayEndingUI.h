#pragma once
// The result panel of an offline race: the race's numbers, the coins won (the mission's
// reward when won, plus a wheelie bonus either way), paid into the purse once per race, and
// the new balance.
//
// The texts (with their rich-text tags) and pictures go to the panel's widgets; the last ones
// set are also kept in `shown`, for tools and tests.
#include <memory>
#include <string>
#include <vector>

#include "economy/MissionItem.h"
#include "physics/WheeliePointRewardSO.h"
#include "platform/core/Component.h"
#include "race/RaceResult.h"

namespace rl {

class AudioSource;
class Text;
class UiImage;

class LocalPlayEndingUI : public Component {
    RL_COMPONENT(LocalPlayEndingUI)
public:
    Text* DistanceText = nullptr;
    Text* PlayerMoneyText = nullptr;
    Text* HeaderLabelText = nullptr;
    UiImage* xeSkinImage = nullptr;          // the chosen bike's paint
    std::vector<UiImage*> ItemSlotLists;     // one per equipment slot
    Text* TimeText = nullptr;
    Text* SpeedText = nullptr;
    Text* RacePointText = nullptr;
    Text* MissionReward = nullptr;
    // Our own row: the rival's time and the gap (a battle race) or the points asked (a training).
    Text* RivalCaptionText = nullptr;
    Text* RivalText = nullptr;
    AudioSource* HeaderShow_AS = nullptr;
    AudioSource* ReviewShow_AS = nullptr;
    AudioSource* RaceResultShow_AS = nullptr;
    AudioSource* RewardShow_AS = nullptr;
    AudioSource* FunctionButtonShow_AS = nullptr;
    std::shared_ptr<WheeliePointRewardSO> wheeliePointRewardSO;

    struct Shown {
        std::string distance, playerMoney, headerLabel, xeSkinIcon, time, speed, racePoint, missionReward;
        std::string rivalCaption, rival;
        std::vector<std::string> itemIcons;  // "" for an empty slot
    };
    const Shown& shown() const { return shown_; }
    // The coins paid by the last SetUI.
    int64_t paidCoins() const { return paidCoins_; }

    void Awake() override;
    // A rival still riding when the panel came up is shown as soon as it finishes.
    void Update() override;
    void SetUI(const RaceResult& raceResult, MissionItem missionItem);

    void PlayHeaderShow_FXsound();
    void PlayReviewShow_FXsound();
    void PlayRaceResultShow_FXsound();
    void PlayRewardShow_FXsound();
    void PlayFunctionButtonShow_FXsound();

    template <class V>
    void Fields(V& v) {
        v("DistanceText", DistanceText);
        v("PlayerMoneyText", PlayerMoneyText);
        v("HeaderLabelText", HeaderLabelText);
        v("xeSkinImage", xeSkinImage);
        v("ItemSlotLists", ItemSlotLists);
        v("TimeText", TimeText);
        v("SpeedText", SpeedText);
        v("RacePointText", RacePointText);
        v("MissionReward", MissionReward);
        v("RivalCaptionText", RivalCaptionText);
        v("RivalText", RivalText);
        v("HeaderShow_AS", HeaderShow_AS);
        v("ReviewShow_AS", ReviewShow_AS);
        v("RaceResultShow_AS", RaceResultShow_AS);
        v("RewardShow_AS", RewardShow_AS);
        v("FunctionButtonShow_AS", FunctionButtonShow_AS);
    }

private:
    void Publish();
    void ShowRival();

    MissionItem mission_;
    float playerTime_ = 0.f;
    bool waitingForRival_ = false;

    Shown shown_;
    int64_t paidCoins_ = 0;
};

}  // namespace rl
