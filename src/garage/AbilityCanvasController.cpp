/*
 * Shows the ability levels of the bike viewed in the garage and lets the player spend, take back,
 * buy and reset ability points. RefreshUI has to run whenever another bike is viewed: it sets
 * viewXeIndex, which the button handlers use to find the bike. A handler checks the bike's record,
 * lets SaveLoadSystem make the change and then redraws from the record, so the screen follows the
 * saved data. apPrice links display and purchase: Refresh_NotUsedAP sets it and OnBuyAP charges
 * it.
 */
#include "garage/AbilityCanvasController.h"

#include <functional>
#include <string>

#include "economy/ChosenBikeInformation.h"
#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/AbilityPannel.h"
#include "garage/GarageMainStateController.h"
#include "garage/GarageRecords.h"
#include "garage/GarageRules.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// RefreshUI and RefreshPannels walk this list; an ability left out of it would get neither its
// levels drawn nor its add button wired.
constexpr AbilityType kAbilities[] = {AbilityType::EngineForce, AbilityType::MaxSpeed, AbilityType::OverflowDuration,
                                      AbilityType::DashForce};

}  // namespace

// The panels' add buttons are not wired here but in RefreshUI, through SetButtonEvent.
void AbilityCanvasController::Start() {
    WireClick(BuyAP_Button, [this] { OnBuyAP(); });
    WireClick(ResetAP_Button, [this] { OnResetAP(); });
    WireClick(EngineForce_RecoverButton, [this] { OnRecoverAbility(AbilityType::EngineForce); });
    WireClick(MaxSpeed_RecoverButton, [this] { OnRecoverAbility(AbilityType::MaxSpeed); });
    WireClick(OverflowDuration_RecoverButton, [this] { OnRecoverAbility(AbilityType::OverflowDuration); });
    WireClick(DashForce_RecoverButton, [this] { OnRecoverAbility(AbilityType::DashForce); });
}

// Null for a panel that is not assigned or a value outside the four cases, so callers test the
// result.
AbilityPannel* AbilityCanvasController::PannelOf(AbilityType type) const {
    switch (type) {
        case AbilityType::EngineForce: return EngineForce_AP;
        case AbilityType::MaxSpeed: return MaxSpeed_AP;
        case AbilityType::OverflowDuration: return OverflowDuration_AP;
        case AbilityType::DashForce: return DashForce_AP;
    }
    return nullptr;
}

void AbilityCanvasController::RefreshUI() {
    const GarageMainStateController* garage = GarageMainStateController::Instance;
    // Without a garage controller the first bike, index 0, is shown.
    viewXeIndex = garage ? garage->xeViewIndex : 0;
    auto bike = GarageCatalogueBike(viewXeIndex);
    apPrice = bike ? bike->getNextAbilityPointPrice(viewXeIndex).value_or(0) : 0;
    RefreshPannels();
    // The handler captures only the type and reads viewXeIndex when clicked, so it acts on the
    // bike refreshed last.
    for (AbilityType type : kAbilities)
        if (AbilityPannel* pannel = PannelOf(type)) pannel->SetButtonEvent([this, type] { OnAddAbility(type); });
    Refresh_NotUsedAP();
}

void AbilityCanvasController::RefreshPannels() {
    ChosenBikeInformation* record = GarageBikeRecord(viewXeIndex);
    if (!record) return;
    for (AbilityType type : kAbilities)
        if (AbilityPannel* pannel = PannelOf(type)) pannel->SetUI(viewXeIndex, *record->getAbilityVarible());
}

void AbilityCanvasController::Refresh_NotUsedAP() {
    ChosenBikeInformation* record = GarageBikeRecord(viewXeIndex);
    auto bike = GarageCatalogueBike(viewXeIndex);
    if (!record || !bike) return;
    if (current_NotUsedAP_Value) current_NotUsedAP_Value->text = std::to_string(record->Get_NotUsed_AP());
    // The price is renewed together with its text, which keeps the amount shown and the amount
    // charged the same. It is 0 when the catalogue gives no next price.
    apPrice = bike->getNextAbilityPointPrice(viewXeIndex).value_or(0);
    if (BuyAP_PriceText) BuyAP_PriceText->text = GameMathf::ToMoneyString(apPrice);
    // Strictly below the maximum: with a maximum of 20, the button shows at 19 points and is
    // hidden at 20.
    if (BuyAP_Button) BuyAP_Button->SetActive(record->getTotalAP() < bike->varibleOnAbility().MaxTotalAbilityPoint());
}

void AbilityCanvasController::OnAddAbility(AbilityType type) {
    ChosenBikeInformation* record = GarageBikeRecord(viewXeIndex);
    auto bike = GarageCatalogueBike(viewXeIndex);
    UI_FXsound* sounds = UI_FXsound::Instance;
    // The null tests come first, so the later terms can use both pointers. With a maximum level of
    // 10, level 9 can rise and level 10 cannot, and at least one unused point is needed.
    const bool canRaise = record && bike &&
                          float(record->getAbilityVarible()->getAbilityLevel(type)) < bike->varibleOnAbility().maxAbilityLevel(type) &&
                          record->Get_NotUsed_AP() >= 1;
    if (!canRaise) {
        if (sounds) sounds->PlayFullAbilityButtonSound();
        return;
    }
    SaveLoadSystem::Instance->AddAbilityLevel(viewXeIndex, type);
    // The record is looked up again after the change instead of relying on the pointer taken
    // before it. Only this ability's panel needs redrawing.
    if (AbilityPannel* pannel = PannelOf(type)) pannel->SetUI(viewXeIndex, *GarageBikeRecord(viewXeIndex)->getAbilityVarible());
    Refresh_NotUsedAP();
    if (sounds) sounds->PlayAddAbilityButtonSound();
}

void AbilityCanvasController::OnRecoverAbility(AbilityType type) {
    ChosenBikeInformation* record = GarageBikeRecord(viewXeIndex);
    UI_FXsound* sounds = UI_FXsound::Instance;
    // Level 1 is the floor: at 2 a level can be taken back, at 1 the request is refused with the
    // same sound as a full ability.
    if (!record || record->getAbilityVarible()->getAbilityLevel(type) < 2) {
        if (sounds) sounds->PlayFullAbilityButtonSound();
        return;
    }
    SaveLoadSystem::Instance->RecoverAbilityLevel(viewXeIndex, type);
    if (AbilityPannel* pannel = PannelOf(type)) pannel->SetUI(viewXeIndex, *GarageBikeRecord(viewXeIndex)->getAbilityVarible());
    Refresh_NotUsedAP();
    if (sounds) sounds->PlayRecoverAbilityButtonSound();
}

void AbilityCanvasController::OnBuyAP() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    ChosenBikeInformation* record = GarageBikeRecord(viewXeIndex);
    auto bike = GarageCatalogueBike(viewXeIndex);
    if (!saves || !record || !bike) return;
    // A full pool has no button to press; a call from elsewhere buys nothing either.
    if (record->getTotalAP() >= bike->varibleOnAbility().MaxTotalAbilityPoint()) return;
    // The price charged is the one on the button.
    const int32_t price = apPrice;
    if (!CanAfford(saves->playerData().getMoney(), price)) {
        if (MessengerManager* boxes = MessengerManager::Instance)
            boxes->Open_SingleOk_UImessenger(MessengerType::Error, kPurchaseFailHeader,
                                             "You don't have enough <b>" + GameMathf::ToMoneyString(price) +
                                                 " coin</b>\n to buy more Ability Point");
        return;
    }
    {
        auto change = saves->BatchSaves();  // the point and its price land together
        saves->Add_NotUsedAP(viewXeIndex);
        // Widened to 64 bits before the sign is changed, so the negation cannot overflow.
        saves->AddMoney(-int64_t(price));
    }
    // Runs after the charge, because it moves apPrice on to the next point and hides the button
    // once the maximum is reached.
    Refresh_NotUsedAP();
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(MessengerType::Congratulations);
}

void AbilityCanvasController::OnResetAP() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves || !GarageBikeRecord(viewXeIndex)) return;
    // A reset concerns the whole bike and not one ability, so the unused count and all the panels
    // are redrawn afterwards.
    saves->RefurnAP(viewXeIndex);
    Refresh_NotUsedAP();
    RefreshPannels();
}

RL_REGISTER_COMPONENT(AbilityCanvasController)

}  // namespace rl
