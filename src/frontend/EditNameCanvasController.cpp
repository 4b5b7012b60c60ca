/*
 * Edits the player's name and nation as a draft and stores it only after confirmation. RefreshUI
 * copies the saved values into the input field and chosenNation and must run when the editor
 * opens, since closing compares the draft with the save. Picking a nation changes only
 * chosenNation and rebuilds the list. Closing goes straight back to the play menu if nothing
 * differs; otherwise a question box leads to Apply or discards the draft.
 */
#include "frontend/EditNameCanvasController.h"

#include <vector>

#include "economy/SaveLoadSystem.h"
#include "frontend/GiftCodeSettingSO.h"
#include "frontend/MessengerManager.h"
#include "frontend/NationItemUI.h"
#include "frontend/NationListSO.h"
#include "frontend/PlayMainStateController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

// An empty string has no character to find, so it counts as blank as well.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

}  // namespace

void EditNameCanvasController::Start() {
    // A second Start would otherwise add a second listener, and one tap would run the close logic
    // twice.
    if (closeWired_) return;
    if (Button* close = CloseButton ? CloseButton->GetComponent<Button>() : nullptr) {
        close->onClick.AddListener([this] { OnCloseButton(); });
        closeWired_ = true;
    }
}

// With no input field the text reads as empty, which Apply treats as a blank name.
std::string EditNameCanvasController::typedName() const { return nameInputField ? nameInputField->text() : ""; }

void EditNameCanvasController::RefreshUI() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves) return;
    // Filling the field from the save is not typing, so its change listeners are not told.
    if (nameInputField) nameInputField->SetTextWithoutNotify(saves->playerData().PlayerName);
    chosenNation = saves->playerData().NationIndex;
    RefreshNationList();
}

void EditNameCanvasController::RefreshNationList() {
    if (!nationListContents) return;
    // Walks a copy of the child list, so that destroying entries cannot disturb the iteration.
    for (Transform* child : std::vector<Transform*>(nationListContents->children())) scene().Destroy(child->gameObject());
    auto nations = NationListSO::GetLocalFile();
    if (!nations) return;
    // Entries are laid out by hand in a row with gaps of 10. With entries 100 wide they sit at x =
    // 10, 120 and 230, and x ends at 340, which becomes the content width with the right-hand gap
    // included.
    float x = 10.f;
    for (int i = 0; i < nations->Length(); ++i) {
        GameObject* entry = Templates::Instantiate(scene(), NationItemButtonUI, nationListContents);
        NationItemUI* item = entry ? entry->GetComponent<NationItemUI>() : nullptr;
        // All entries share one template, so one without the component would fail for each nation;
        // the first failure ends the build with a single error line.
        if (!item) {
            Log::Error("EditNameCanvasController: the entry template \"" + NationItemButtonUI + "\" has no NationItemUI");
            return;
        }
        RectTransform* rect = entry->GetComponent<RectTransform>();
        if (rect) rect->anchoredPosition = {x, 0.f};
        // i is captured by value, so each entry keeps its own index. The rebuild passes the new
        // choice to SetButtonEnable on every entry.
        item->SetUI(nations->nationItems[size_t(i)], [this, i] {
            chosenNation = i;
            RefreshNationList();
        });
        item->SetButtonEnable(i == chosenNation);
        x += (rect ? rect->sizeDelta.x : 0.f) + 10.f;
    }
    if (RectTransform* content = nationListContents->gameObject().GetComponent<RectTransform>())
        content->sizeDelta = {std::abs(x), 0.f};
}

void EditNameCanvasController::OnCloseButton() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Without a save system there is nothing to compare with, so this is false and the question is
    // still asked; Apply then stores nothing.
    const bool unchanged =
        saves && typedName() == saves->playerData().PlayerName && chosenNation == saves->playerData().NationIndex;
    MessengerManager* boxes = MessengerManager::Instance;
    // If no box can be shown there is no way to confirm, so a changed draft is dropped rather than
    // saved unasked.
    if (unchanged || !boxes) {
        BackToSelectMode();
        return;
    }
    boxes->Open_OkCancel_UImessenger(MessengerType::Question, kConfirmHeader, kConfirmText, [this] { Apply(); },
                                     [this] { BackToSelectMode(); });
}

void EditNameCanvasController::Apply() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto codes = GiftCodeSettingSO::GetLocalFile();
    // Holds the class's built-in values for when the asset cannot be loaded. It must outlive
    // gifts, which may refer to it.
    const GiftCodeSettingSO defaults;
    const GiftCodeSettingSO& gifts = codes ? *codes : defaults;
    const std::string typed = typedName();
    if (saves) {
        // A code is the whole text, exactly; an empty code in the settings is switched off.
        if (!gifts.coinCode.empty() && typed == gifts.coinCode) {
            saves->AddMoney(gifts.coinGift);
        } else if (!gifts.medalCode.empty() && typed == gifts.medalCode) {
            saves->AddMedal(gifts.medalGift);
        } else if (!IsBlank(typed)) {
            // Reached only when the text matched no active code, so an active code is never stored
            // as a name.
            saves->SetNameAndNation(typed, chosenNation);
        }
    }
    BackToSelectMode();
}

void EditNameCanvasController::BackToSelectMode() {
    if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
}

RL_REGISTER_COMPONENT(EditNameCanvasController)

}  // namespace rl
