#include "race/LocalPlayEndingUI.h"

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
#include "platform/json/FieldIO.h"
#include "race/RiderCommon.h"

namespace rl {

void LocalPlayEndingUI::Awake() { wheeliePointRewardSO = WheeliePointRewardSO::GetLocalFile(); }

void LocalPlayEndingUI::SetUI(const RaceResult& raceResult, MissionItem missionItem) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    ChosenBikeInformation* owned = saves ? saves->getCurrentChosenBikeInf() : nullptr;

    xeSkinImage.clear();
    if (auto bike = CatalogueEntryFor(saves ? saves->playerData().XeDangChon : 0); bike && owned) {
        if (const SkinItem* skin = bike->getSkinItem(owned->skinIndex())) xeSkinImage = skin->SkinIcon;
    }
    ItemSlotLists.assign(XeEquipmentItems::kSlotCount, std::string());
    if (owned && owned->getXeEquipmentItem()) {
        auto library = ShopLibrarySO::GetLocalFile();
        for (int slot = 0; slot < XeEquipmentItems::kSlotCount; ++slot) {
            auto item = library ? library->getItemInf(owned->getXeEquipmentItem()->getPointerAtSlot(slot)) : nullptr;
            if (item) ItemSlotLists[size_t(slot)] = item->itemIcon;
        }
    }

    DistanceText = PlayerMoneyText = HeaderLabelText = TimeText = SpeedText = RacePointText = MissionReward = "";
    auto match = InMatchInformationSO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    if (match && distances && match->distanceIndex >= 0 &&
        size_t(match->distanceIndex) < distances->distanceItems.size()) {
        DistanceText = FormatFixed(distances->distanceItems[size_t(match->distanceIndex)].distanceValue, 0) + "m";
    }
    TimeText = FormatFixed(raceResult.time, 2) + "<size=18>s</size>";
    SpeedText = FormatFixed(raceResult.speed, 0) + "<size=18> km/h</size>";
    RacePointText = FormatFixed(raceResult.RacePoint, 0);

    int64_t coins = 0;
    if (raceResult.isWin) {
        HeaderLabelText = "MISSION COMPLETE!";
        coins = missionItem.getRewardCoin().value_or(0);
    } else {
        HeaderLabelText = "MISSION FAIL";
    }
    if (wheeliePointRewardSO) coins += int64_t(wheeliePointRewardSO->getWheelieRewardCoin(raceResult.RacePoint));
    MissionReward = (coins > 0 ? "+" : "") + GameMathf::ToMoneyString(coins);
    paidCoins_ = coins;
    if (saves) {
        saves->AddMoney(coins);
        PlayerMoneyText = GameMathf::ToMoneyString(saves->playerData().getMoney());
    }
}

namespace {
void PlaySource(AudioSource* source) {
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
