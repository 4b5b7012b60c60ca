/*
 * Rebuilds the bike list from the catalogue and fills the detail area for the bike being viewed.
 * Two separate choices run through it: the viewed bike, held by the garage's main controller, and
 * the bike raced with, held in the player's save. Selecting a row changes the first and the use
 * button changes the second. Selecting, using and buying each change their state first and then
 * call RefreshCollection, which draws everything from that state again.
 */
#include "garage/GarageCanvasController.h"

#include <vector>

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/BikeInformationUI.h"
#include "garage/CollectionXeButtonUI.h"
#include "garage/GarageMainStateController.h"
#include "garage/GarageRules.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// Switching the object off and on runs its activation again, so whatever starts on activation
// plays from the beginning. An object already hidden ends up shown.
void Restart(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    object->SetActive(true);
}

int ViewedBike() {
    const GarageMainStateController* garage = GarageMainStateController::Instance;
    // Without a main controller the first bike counts as the viewed one.
    return garage ? garage->xeViewIndex : 0;
}

}  // namespace

void GarageCanvasController::Start() {
    if (UseButton) UseButton->onClick.AddListener([this] { OnUseXeButton(); });
}

void GarageCanvasController::RefreshUI() { RefreshCollection(); }

void GarageCanvasController::RefreshCollection() {
    if (!CollectionContent) return;
    Transform& content = CollectionContent->transform();
    // A copy of the child list is walked, because destroying rows may change the original.
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());

    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!saves || !catalogue) return;
    const int viewed = ViewedBike();
    float height = 0.f;
    for (int i = 0; i < catalogue->Length(); ++i) {
        GameObject* row = Templates::Instantiate(scene(), CollectionButtonUI, &content);
        CollectionXeButtonUI* ui = row ? row->GetComponent<CollectionXeButtonUI>() : nullptr;
        if (!ui) {
            Log::Error("GarageCanvasController: the row template \"" + CollectionButtonUI + "\" has no CollectionXeButtonUI");
            return;
        }
        if (RectTransform* rect = row->GetComponent<RectTransform>()) {
            // Rows are stacked downwards from the template's own position. With rows 100 high and
            // a spacing of 10, they are moved down by 0, 110 and 220, and the content ends up 330
            // high, including one spacing after the last row.
            rect->anchoredPosition.y -= height;
            height += rect->sizeDelta.y + kRowSpacing;
        }
        ui->SetUI(i, i == saves->playerData().XeDangChon);
        ui->SetButtonEvent([this, i] { OnSelectXe(i); });
        ui->SetButtonEnable(i == viewed);
        // The detail area is filled from inside the loop, so it stays as it was if the viewed
        // index matches no row.
        if (i == viewed) ShowViewedBike(i);
    }
    if (RectTransform* rect = CollectionContent->GetComponent<RectTransform>()) rect->sizeDelta.y = height;
}

void GarageCanvasController::ShowViewedBike(int xeIndex) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    // The catalogue can hold more bikes than the save has records for; such a bike leaves the
    // detail area unchanged. No negative index arrives here, as the caller passes its loop
    // counter.
    if (!saves || !bike || xeIndex >= int(saves->chosenBikeInformations().size())) return;
    // Both areas are hidden before one is chosen, so the owned and unpaid views never stay up
    // together after a change of bike.
    if (PurchasedUI) PurchasedUI->SetActive(false);
    if (UnPaidUI) UnPaidUI->SetActive(false);
    if (saves->chosenBikeInformations()[size_t(xeIndex)].isPurchased()) {
        if (PurchasedUI) PurchasedUI->SetActive(true);
    } else {
        if (UnPaidUI) UnPaidUI->SetActive(true);
        const int32_t price = bike->getXePrice().value_or(0);
        if (xePriceText) xePriceText->text = GameMathf::ToMoneyString(price);
        // The action carries this bike and its shown price, and replaces the one bound for the
        // bike viewed before, so a click buys one bike only.
        purchaseAction_.Bind(PurchaseButton, [this, xeIndex, price] { OnPurchaseXe(xeIndex, price); });
    }
    Restart(XeInformationPannel);
    if (auto* info = XeInformationPannel ? XeInformationPannel->GetComponent<BikeInformationUI>() : nullptr) info->RefreshUI(xeIndex);
}

void GarageCanvasController::OnSelectXe(int xeIndex) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayItemButtonSound();
    // A purchase notice speaks of the bike on show; another bike on show ends it.
    if (MessengerManager* boxes = MessengerManager::Instance) boxes->Close_TopLite_UImessenger();
    // The viewed index has to change before the rebuild, which reads it to choose the highlighted
    // row and the details.
    if (GarageMainStateController* garage = GarageMainStateController::Instance) garage->SetViewXeIndex(xeIndex);
    RefreshCollection();
    Restart(XeInformationPannel);
}

void GarageCanvasController::OnUseXeButton() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves) return;
    // The new choice is stored first, so that the rebuild moves the tick to the viewed bike's row.
    saves->SetXeDangChon(ViewedBike());
    RefreshCollection();
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
}

void GarageCanvasController::OnPurchaseXe(int xeIndex, int32_t price) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    MessengerManager* boxes = MessengerManager::Instance;
    if (!saves) return;
    // This runs straight from the button without a question box. A failed test returns before the
    // save is touched.
    if (!CanAfford(saves->playerData().getMoney(), price)) {
        if (boxes)
            boxes->Open_SingleOk_UImessenger(MessengerType::Error, kPurchaseFailHeader,
                                             "You don't have enough <b>" + GameMathf::ToMoneyString(price) + " coin</b> to purchase");
        return;
    }
    {
        auto change = saves->BatchSaves();  // the bike and its price land together
        saves->SetPruchasedBike(xeIndex);
        // The price is widened to 64 bits before its sign is turned, so the negation cannot
        // overflow.
        saves->AddMoney(-int64_t(price));
    }
    if (boxes) boxes->Open_TopLite_UImessenger(MessengerType::Congratulations, kPurchasedNotice);
    // The rebuild finds the bike purchased and swaps the price area for the owned one.
    RefreshCollection();
}

RL_REGISTER_COMPONENT(GarageCanvasController)

}  // namespace rl
