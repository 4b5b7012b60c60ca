/*
 * Lists the viewed bike's paints and lets the player try one on the model before paying for it. A
 * tap changes only the preview and binds the purchase button to that paint; the saved record
 * changes in BuyNow, after the question box is accepted. The list is then rebuilt from the record,
 * which taps the worn paint again and so brings the model and the purchase button back in step.
 * The viewed bike is asked for anew in each step from the garage's main controller.
 */
#include "garage/ChangeSkinCanvasController.h"

#include <vector>

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/SkinItem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/GarageMainStateController.h"
#include "garage/GarageRecords.h"
#include "garage/SkinItemButtonUI.h"
#include "garage/ViewSkinCanvasController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

int ViewedBike() {
    const GarageMainStateController* garage = GarageMainStateController::Instance;
    return garage ? garage->xeViewIndex : 0;
}

}  // namespace

void ChangeSkinCanvasController::Start() {
    if (CloseButton) CloseButton->onClick.AddListener([this] { OnCloseButton(); });
    if (ViewButton) ViewButton->onClick.AddListener([this] { OnViewButton(); });
}

void ChangeSkinCanvasController::RefreshUI() { RefreshSkinList(); }

void ChangeSkinCanvasController::RefreshSkinList() {
    if (!contentTransform) return;
    Transform& content = contentTransform->transform();
    // The loop walks a copy of the child list, so destroying entries cannot disturb the iteration.
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());
    const int xeIndex = ViewedBike();
    auto bike = GarageCatalogueBike(xeIndex);
    ChosenBikeInformation* record = GarageBikeRecord(xeIndex);
    if (!bike || !record) return;
    for (int i = 0; i < bike->skinLength(); ++i) {
        GameObject* entry = Templates::Instantiate(scene(), SkinItemButtonObject, &content);
        SkinItemButtonUI* ui = entry ? entry->GetComponent<SkinItemButtonUI>() : nullptr;
        if (!ui) {
            Log::Error("ChangeSkinCanvasController: the button template \"" + SkinItemButtonObject + "\" has no SkinItemButtonUI");
            return;
        }
        const bool worn = record->isSkinSelected(i);
        // Tapping the worn paint from code resets the preview to it and hides the purchase button,
        // since OnTapSkin stops early for a selected paint. It also plays the item sound on each
        // rebuild.
        if (worn) OnTapSkin(i);
        ui->SetUI(bike->SkinItemList()[size_t(i)], worn, [this, i] { OnTapSkin(i); });
    }
    // The fit is queued with no delay instead of being run inline, and is reached only when the
    // whole list was built.
    Invoke(0.f, [this] { FitListToContent(); });
}

void ChangeSkinCanvasController::FitListToContent() {
    RectTransform* rect = contentTransform ? contentTransform->GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    // The height is measured for the list's current width, because wrapping content grows taller
    // as the width shrinks.
    rect->sizeDelta.y = PreferredSize(*contentTransform, 1, rect->size().x);
    rect->anchoredPosition = {0.f, 0.f};
}

void ChangeSkinCanvasController::OnTapSkin(int skinIndex) {
    previewSkinIndex = skinIndex;
    if (GarageMainStateController* garage = GarageMainStateController::Instance) garage->LoadCustomSkin(skinIndex);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayItemButtonSound();
    // Hidden first, so that each early exit below leaves no purchase button from the paint tapped
    // before.
    if (PurchaseSkinButton) PurchaseSkinButton->gameObject().SetActive(false);
    const int xeIndex = ViewedBike();
    ChosenBikeInformation* record = GarageBikeRecord(xeIndex);
    auto bike = GarageCatalogueBike(xeIndex);
    if (!record || !bike || record->isSkinSelected(skinIndex)) return;
    if (PurchaseSkinButton) {
        PurchaseSkinButton->gameObject().SetActive(true);
        // Rebinding replaces the previous paint's action. With plain listeners, tapping paints 1
        // and 2 would make one click ask about both.
        purchaseAction_.Bind(PurchaseSkinButton, [this, skinIndex] { OnPurchaseSkin(skinIndex); });
    }
    // A paint without a price counts as costing 0, here and in the purchase.
    if (SkinItem* skin = bike->getSkinItem(skinIndex); skin && skinPriceLabel)
        skinPriceLabel->text = GameMathf::ToMoneyString(skin->getSkinPrice().value_or(0));
}

void ChangeSkinCanvasController::OnPurchaseSkin(int skinIndex) {
    auto bike = GarageCatalogueBike(ViewedBike());
    SkinItem* skin = bike ? bike->getSkinItem(skinIndex) : nullptr;
    MessengerManager* boxes = MessengerManager::Instance;
    if (!skin || !boxes) return;
    const int32_t price = skin->getSkinPrice().value_or(0);
    // The price is captured with the paint, so the amount charged on acceptance is the amount
    // named in the question.
    boxes->Open_OkCancel_UImessenger(MessengerType::Question, kQuestionHeader,
                                     " Do you want purchase this skin with <b>" + std::to_string(price) + " medal</b> ?",
                                     [this, skinIndex, price] { BuyNow(skinIndex, price); });
}

void ChangeSkinCanvasController::BuyNow(int skinIndex, int32_t price) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    MessengerManager* boxes = MessengerManager::Instance;
    const int xeIndex = ViewedBike();
    ChosenBikeInformation* record = GarageBikeRecord(xeIndex);
    if (!saves || !record) return;
    // The balance is tested only after acceptance, against the medals held at that moment. Holding
    // exactly the price is enough: 50 medals buy a paint of 50 and leave 0.
    if (saves->playerData().getMedal() < price) {
        if (boxes)
            boxes->Open_SingleOk_UImessenger(MessengerType::Error, kErrorHeader,
                                             "You not have <b>" + std::to_string(price) + " medal</b> to pruchase this skin");
        return;
    }
    if (boxes) boxes->Open_TopLite_UImessenger(MessengerType::Congratulations, kSuccessNotice);
    {
        auto change = saves->BatchSaves();  // the paint and its price land together
        saves->AddMedal(-price);
        saves->SetSkinIndex(xeIndex, skinIndex);
    }
    // Must follow the block above, as the rebuild reads the worn paint from the record that
    // SetSkinIndex has just changed.
    RefreshSkinList();
}

void ChangeSkinCanvasController::OnViewButton() {
    if (!viewSkinCanvas) return;
    viewSkinCanvas->gameObject().SetActive(true);
    viewSkinCanvas->RefreshUI();
    // The viewer gets the previewed paint, which may be one the bike does not wear yet.
    viewSkinCanvas->SetSkinObject(ViewedBike(), previewSkinIndex);
}

void ChangeSkinCanvasController::OnCloseButton() {
    GarageMainStateController* garage = GarageMainStateController::Instance;
    if (!garage) return;
    // A tapped paint that was not bought exists only on the model, so the skin is reloaded before
    // leaving the screen.
    garage->ReloadXeSkin();
    garage->SetTo_MyGarage_Canvas();
}

RL_REGISTER_COMPONENT(ChangeSkinCanvasController)

}  // namespace rl
