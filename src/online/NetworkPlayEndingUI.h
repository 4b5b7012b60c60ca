#pragma once
// The result panel of an online race (the race screen's NetworkPlayEndingPannel): the own
// bike, equipment, distance, time, speed and wheelie points, win or loss, and the stake
// settled: the winner gets twice the stake back (both stakes were taken at the start).
//
// The texts (with their rich-text tags) and pictures go to the panel's widgets; the last ones
// set are also kept in `shown`, for tools and tests.
#include <memory>
#include <string>
#include <vector>

#include "physics/WheeliePointRewardSO.h"
#include "platform/core/Component.h"

namespace rl {

class AudioSource;
class Text;
class UiImage;

class NetworkPlayEndingUI : public Component {
    RL_COMPONENT(NetworkPlayEndingUI)
public:
    Text* DistanceText = nullptr;
    Text* PlayerMoneyText = nullptr;
    Text* HeaderLabelText = nullptr;
    UiImage* xeSkinImage = nullptr;
    std::vector<UiImage*> ItemSlotLists;  // one per equipment slot
    Text* TimeText = nullptr;
    Text* SpeedText = nullptr;
    Text* RacePointText = nullptr;
    Text* BetReward = nullptr;
    Text* HintText = nullptr;  // where the exit button leads
    // A quick match's rating after the race and its change ("RATING 1524  +24"), once the
    // server has rated it; empty for other races.
    Text* RatingText = nullptr;
    AudioSource* HeaderShow_AS = nullptr;
    AudioSource* ReviewShow_AS = nullptr;
    AudioSource* RaceResultShow_AS = nullptr;
    AudioSource* RewardShow_AS = nullptr;
    AudioSource* FunctionButtonShow_AS = nullptr;
    std::shared_ptr<WheeliePointRewardSO> wheeliePointRewardSO;

    struct Shown {
        std::string distance, playerMoney, headerLabel, xeSkinIcon, time, speed, racePoint, betReward, hint, rating;
        std::vector<std::string> itemIcons;  // "" for an empty slot
    };
    const Shown& shown() const { return shown_; }
    // What the last RefreshUI added to the coins (twice the stake on a win, else 0).
    int64_t paidCoins() const { return paidCoins_; }

    static constexpr const char* kHintToRoom = "<b>EXIT</b>: the button in the top corner takes you back to the room";
    static constexpr const char* kHintToMenu = "<b>EXIT</b>: the button in the top corner takes you back to the menu (the room is gone)";
    // Between the sounds of the panel's parts as they come in.
    static constexpr float kStageSeconds = 0.18f;

    void Awake() override;
    // The server's rating arrives when it has both results: shown the moment it is here.
    void Update() override;
    // Fills the panel and pays a win; once per race, when the race screen shows it.
    void RefreshUI();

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
        v("BetReward", BetReward);
        v("HintText", HintText);
        v("RatingText", RatingText);
        v("HeaderShow_AS", HeaderShow_AS);
        v("ReviewShow_AS", ReviewShow_AS);
        v("RaceResultShow_AS", RaceResultShow_AS);
        v("RewardShow_AS", RewardShow_AS);
        v("FunctionButtonShow_AS", FunctionButtonShow_AS);
    }

private:
    void Publish();
    void PlayStageSounds();

    void ShowRating();
    Shown shown_;
    int64_t paidCoins_ = 0;
};

}  // namespace rl
