/*
 * Turns a finished race into the result panel's texts and pictures, and pays out the coins. SetUI
 * fills shown_ from the race result, the match and the chosen bike, adds the reward to the save,
 * and Publish copies shown_ to the widgets. If the rival has no time yet, ShowRival sets
 * waitingForRival_; Update then polls GameController until a time arrives and publishes again
 * without paying again.
 */
#include "race/LocalPlayEndingUI.h"

#include <cmath>

#include "economy/ChosenBikeInformation.h"
#include "economy/DistanceSO.h"
#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "economy/ItemInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeInformationSO.h"
#include "platform/audio/Audio.h"
#include "platform/core/NumberText.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "race/GameController.h"
#include "race/ResultPanelPictures.h"
#include "race/RiderCommon.h"

namespace rl {

void LocalPlayEndingUI::Awake() { wheeliePointRewardSO = WheeliePointRewardSO::GetLocalFile(); }

// Each call adds coins to the save, so the caller must make it once per race.
void LocalPlayEndingUI::SetUI(const RaceResult& raceResult, MissionItem missionItem) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    shown_ = Shown{};

    const ResultPanelPictures pictures = ResultPanelPictures::OfChosenBike();
    shown_.xeSkinIcon = pictures.bikeSkin;
    shown_.itemIcons = pictures.itemIcons;

    auto match = InMatchInformationSO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    // An index outside the distance list leaves the distance text empty.
    if (match && distances && match->distanceIndex >= 0 &&
        size_t(match->distanceIndex) < distances->distanceItems.size()) {
        shown_.distance = FormatFixed(distances->distanceItems[size_t(match->distanceIndex)].distanceValue, 0) + "m";
    }
    shown_.time = FormatFixed(raceResult.time, 2) + "<size=18>s</size>";
    shown_.speed = FormatFixed(raceResult.speed, 0) + "<size=18> km/h</size>";
    shown_.racePoint = FormatFixed(raceResult.RacePoint, 0);
    mission_ = missionItem;
    playerTime_ = raceResult.time;
    // ShowRival reads mission_ and playerTime_, so both are stored before this call.
    ShowRival();

    int64_t coins = 0;
    if (raceResult.isWin) {
        shown_.headerLabel = "MISSION COMPLETE!";
        coins = missionItem.getRewardCoin().value_or(0);
    } else {
        shown_.headerLabel = "MISSION FAIL";
    }
    // Added outside the win branch: with a mission reward of 500 and a bonus of 120, a win gives
    // 620 and a loss gives 120.
    if (wheeliePointRewardSO) coins += int64_t(wheeliePointRewardSO->getWheelieRewardCoin(raceResult.RacePoint));
    shown_.missionReward = (coins > 0 ? "+" : "") + GameMathf::ToMoneyString(coins);
    paidCoins_ = coins;
    // The balance is read after the coins go in, so the number shown already includes them.
    if (saves) {
        saves->AddMoney(coins);
        shown_.playerMoney = GameMathf::ToMoneyString(saves->playerData().getMoney());
    }
    Publish();
}

void LocalPlayEndingUI::Update() {
    const GameController* game = GameController::Instance;
    // A negative time means the rival has not finished. Once a time is there, ShowRival clears the
    // flag and the polling ends.
    if (!waitingForRival_ || !game || game->aiRaceTime() < 0.f) return;
    ShowRival();
    Publish();
}

// "+0.42 s" when the player was that much quicker, "-0.42 s" when slower.
void LocalPlayEndingUI::ShowRival() {
    // Cleared first, so that only the "still riding" branch can set it again; a points mission has
    // no rival to wait for.
    waitingForRival_ = false;
    if (mission_.missionType == MissionType::RacePointRequest) {
        shown_.rivalCaption = "<b>POINTS ASKED</b>";
        shown_.rival = FormatFixed(mission_.racePointTarget(), 0);
        return;
    }
    shown_.rivalCaption = "<b>RIVAL</b> <size=16>" + mission_.getAiLevelLabel() + "</size>";
    const GameController* game = GameController::Instance;
    const float rival = game ? game->aiRaceTime() : -1.f;
    if (rival < 0.f) {
        shown_.rival = "<size=22>still riding</size>";
        // Waiting needs a controller that can deliver the time later; without one the text stays
        // as it is.
        waitingForRival_ = game != nullptr;
        return;
    }
    // A rival time of 12.50 against the player's 12.92 gives -0.42, shown in red. A tie counts as
    // positive and shows "+0.00 s" in green. The sign is added by hand, hence the std::abs below.
    const float gap = rival - playerTime_;
    const std::string colour = gap >= 0.f ? "#2EE66B" : "#FF5A4E";
    shown_.rival = FormatFixed(rival, 2) + "<size=18>s</size> <size=20><color=" + colour + ">" + (gap >= 0.f ? "+" : "-") +
                   FormatFixed(std::abs(gap), 2) + " s</color></size>";
}

void LocalPlayEndingUI::Publish() {
    const std::pair<Text*, const std::string*> texts[] = {
        {DistanceText, &shown_.distance}, {PlayerMoneyText, &shown_.playerMoney},
        {HeaderLabelText, &shown_.headerLabel}, {TimeText, &shown_.time},
        {SpeedText, &shown_.speed}, {RacePointText, &shown_.racePoint},
        {MissionReward, &shown_.missionReward}, {RivalCaptionText, &shown_.rivalCaption},
        {RivalText, &shown_.rival}};
    // A label that is not bound is skipped, so a panel may lack some of these texts.
    for (const auto& [label, value] : texts)
        if (label) label->text = *value;
    ResultPanelPictures{shown_.xeSkinIcon, shown_.itemIcons}.ShowOn(xeSkinImage, ItemSlotLists);
}

namespace {
void PlaySource(AudioSource* source) {
    // A sound that is not bound is silently left out.
    if (source) source->Play();
}
}  // namespace

void LocalPlayEndingUI::PlayHeaderShow_FXsound() { PlaySource(HeaderShow_AS); }
void LocalPlayEndingUI::PlayReviewShow_FXsound() { PlaySource(ReviewShow_AS); }
void LocalPlayEndingUI::PlayRaceResultShow_FXsound() { PlaySource(RaceResultShow_AS); }
void LocalPlayEndingUI::PlayRewardShow_FXsound() { PlaySource(RewardShow_AS); }
void LocalPlayEndingUI::PlayFunctionButtonShow_FXsound() { PlaySource(FunctionButtonShow_AS); }

RL_REGISTER_COMPONENT(LocalPlayEndingUI)

}  // namespace rl
