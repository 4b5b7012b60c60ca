/*
 * Turns the race's outcome into the panel's texts, pictures, sounds and coins. RefreshUI fills
 * shown_ from the match data, the own RaceResult and the save, pays a win or a draw if the
 * controller's SettleOnce allows it, then lets Publish copy shown_ to the wired widgets and
 * PlayStageSounds spread the sounds out. The rating takes its own path, since it can arrive after
 * the panel has opened: Update keeps calling ShowRating until shown_.rating is filled.
 */
#include "online/NetworkPlayEndingUI.h"

#include <string>

#include "economy/ChosenBikeInformation.h"
#include "economy/DistanceSO.h"
#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "economy/ItemInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeInformationSO.h"
#include "online/NetworkGameController.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "race/ResultPanelPictures.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "race/RiderCommon.h"

namespace rl {

void NetworkPlayEndingUI::Awake() { wheeliePointRewardSO = WheeliePointRewardSO::GetLocalFile(); }

void NetworkPlayEndingUI::Update() {
    // The empty text doubles as the "not shown yet" flag: polling ends with the first rating
    // found, and RefreshUI's reset of shown_ starts it again.
    if (gameObject().activeInHierarchy() && shown_.rating.empty()) ShowRating();
}

void NetworkPlayEndingUI::ShowRating() {
    NetworkGameController* game = NetworkGameController::Instance;
    const RoomClient* client = game ? game->room() : nullptr;
    // Only a rating the server sent during this race.
    if (!client || !game || client->ratingUpdates() <= game->ratingUpdatesAtStart || !client->lastRatingUpdate()) return;
    const RatingUpdate& u = *client->lastRatingUpdate();
    const int32_t change = u.change();
    const char* colour = change > 0 ? "#5EE35E" : change < 0 ? "#FF5A4E" : "#FFFFFF";
    // With after = 1524 and change = 24 this reads "RATING 1524  +24", the change in green. A loss
    // brings its own minus from to_string, and a change of 0 is white without a sign.
    shown_.rating = "RATING <b>" + std::to_string(u.after) + "</b>  <color=" + colour + "><b>" + (change > 0 ? "+" : "") +
                    std::to_string(change) + "</b></color>";
    if (RatingText) RatingText->text = shown_.rating;
}

void NetworkPlayEndingUI::RefreshUI() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Cleared first, so a text whose source is missing below stays empty instead of keeping the
    // last race's value, and paidCoins_ stays 0 unless this very call pays.
    shown_ = Shown{};
    paidCoins_ = 0;
    if (RatingText) RatingText->text.clear();
    ShowRating();

    const ResultPanelPictures pictures = ResultPanelPictures::OfChosenBike();
    shown_.xeSkinIcon = pictures.bikeSkin;
    shown_.itemIcons = pictures.itemIcons;

    auto match = InMatchInformationSO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    if (match && distances && match->distanceIndex >= 0 &&
        size_t(match->distanceIndex) < distances->distanceItems.size())
        shown_.distance = FormatFixed(distances->distanceItems[size_t(match->distanceIndex)].distanceValue, 0) + "m";

    NetworkGameController* game = NetworkGameController::Instance;
    // Without a controller a default RaceResult stands in, and nothing can be paid, because payNow
    // needs the controller.
    const RaceResult mine = game ? game->mine_RaceResult() : RaceResult{};
    shown_.time = FormatFixed(mine.time, 2) + "<size=18>s</size>";
    shown_.speed = FormatFixed(mine.speed, 0) + "<size=18> km/h</size>";
    shown_.racePoint = FormatFixed(mine.RacePoint, 0);

    // No match data or no bet counts as a stake of 0. With a stake of 500 the panel shows +1000
    // for a win, +500 for a draw and -500 for a loss.
    const int64_t stake = match ? match->getBetValue().value_or(0) : 0;
    int64_t reward = 0;
    const bool draw = game && game->raceIsDraw();
    if (mine.isWin || draw) {
        // A win pays both stakes; a draw gives each player its own back.
        shown_.headerLabel = draw ? "DRAW" : "YOU WIN";
        reward = draw ? stake : 2 * stake;
        // Paid when the panel first opens after the verdict; shown again, it pays nothing.
        const bool payNow = game && game->SettleOnce();
        if (payNow && saves) {
            saves->AddMoney(reward);
            paidCoins_ = reward;
        } else if (payNow) {
            Log::Error("NetworkPlayEndingUI: no save system in the scene; the winnings are not paid");
        }
    } else {
        shown_.headerLabel = "YOU LOSE";
        reward = -stake;  // taken when the race started
    }
    shown_.betReward = (reward > 0 ? "+" : "") + std::to_string(reward);
    // A player whose master has gone has no room to go back to: the exit leads to the menu.
    const bool roomGone = game && game->is_OcLeftRoom && match && !match->isMaster;
    shown_.hint = roomGone ? kHintToMenu : kHintToRoom;
    // Read after AddMoney, so the balance on the panel already holds the reward.
    if (saves) shown_.playerMoney = GameMathf::ToMoneyString(saves->playerData().getMoney());
    Publish();
    PlayStageSounds();
}

void NetworkPlayEndingUI::PlayStageSounds() {
    // The panel comes in as one piece; its parts are told apart by ear, one after the other
    // as the eye reads them: header, own bike, the riders' results, the stake, the way out.
    StopAllRoutines();
    PlayHeaderShow_FXsound();
    // With kStageSeconds at 0.18 the five sounds start at 0, 0.18, 0.36, 0.54 and 0.72 seconds.
    Invoke(kStageSeconds, [this] { PlayReviewShow_FXsound(); });
    Invoke(2 * kStageSeconds, [this] { PlayRaceResultShow_FXsound(); });
    Invoke(3 * kStageSeconds, [this] { PlayRewardShow_FXsound(); });
    Invoke(4 * kStageSeconds, [this] { PlayFunctionButtonShow_FXsound(); });
}

void NetworkPlayEndingUI::Publish() {
    // Pairs a widget with its text; a widget the scene left out is skipped. RatingText is not in
    // the table because ShowRating writes it itself, whenever the rating comes.
    const std::pair<Text*, const std::string*> texts[] = {
        {DistanceText, &shown_.distance}, {PlayerMoneyText, &shown_.playerMoney},
        {HeaderLabelText, &shown_.headerLabel}, {TimeText, &shown_.time},
        {SpeedText, &shown_.speed}, {RacePointText, &shown_.racePoint},
        {BetReward, &shown_.betReward}, {HintText, &shown_.hint}};
    for (const auto& [label, value] : texts)
        if (label) label->text = *value;
    ResultPanelPictures{shown_.xeSkinIcon, shown_.itemIcons}.ShowOn(xeSkinImage, ItemSlotLists);
}

namespace {
void PlaySource(AudioSource* source) {
    if (source) source->Play();
}
}  // namespace

void NetworkPlayEndingUI::PlayHeaderShow_FXsound() { PlaySource(HeaderShow_AS); }
void NetworkPlayEndingUI::PlayReviewShow_FXsound() { PlaySource(ReviewShow_AS); }
void NetworkPlayEndingUI::PlayRaceResultShow_FXsound() { PlaySource(RaceResultShow_AS); }
void NetworkPlayEndingUI::PlayRewardShow_FXsound() { PlaySource(RewardShow_AS); }
void NetworkPlayEndingUI::PlayFunctionButtonShow_FXsound() { PlaySource(FunctionButtonShow_AS); }

RL_REGISTER_COMPONENT(NetworkPlayEndingUI)

}  // namespace rl
