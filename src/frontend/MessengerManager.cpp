/*
 * Shows message panels, fills in their texts, hooks the caller's actions to their buttons and
 * plays a sound. Opening one of the three boxes first hides all four panels, so boxes replace one
 * another, while the banner opens without closing a box. Button actions go through Rewire, which
 * remembers what it attached to each button. From Start on, the manager also listens for failed
 * saves and reports one in an OK box.
 */
#include "frontend/MessengerManager.h"

#include "economy/SaveLoadSystem.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/PrintableText.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// Panels, labels and the sound player may each be unset; these helpers then do nothing, so a scene
// with part of the widgets still works.
void Show(GameObject* panel, bool visible) {
    if (panel) panel->SetActive(visible);
}

void SetText(Text* label, const std::string& text) {
    if (label) label->text = text;
}

void PlayKind(MessengerType kind) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(kind);
}

}  // namespace

void MessengerManager::Start() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves) return;
    saveFailedListener_ = saves->Event_OnSaveFailed.AddListener([this] { TellSaveFailure(); });
    listening_ = true;
    // A failure from before the listener was added raises no event here, so the count is checked
    // once as well.
    if (saves->failedSaveCount() > 0) TellSaveFailure();
}

void MessengerManager::OnDestroy() {
    // The listener id means something only after Start has registered it, and the save system may
    // already be gone when this object is destroyed.
    if (listening_ && SaveLoadSystem::Instance) SaveLoadSystem::Instance->Event_OnSaveFailed.RemoveListener(saveFailedListener_);
    listening_ = false;
}

std::string MessengerManager::SaveFailedMessage(const std::string& reason) {
    return "Your progress could not be saved (" + Printable(reason, 160) +
           "). It is kept while the game runs; free some disk space or check the game's data folder.";
}

void MessengerManager::TellSaveFailure() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // The flag is set only once the save system is there to give a reason, so an early return here
    // leaves a later failure free to be told.
    if (saveFailureTold_ || !saves) return;
    saveFailureTold_ = true;
    Open_SingleOk_UImessenger(MessengerType::Error, kSaveFailedHeader, SaveFailedMessage(saves->lastSaveError()));
}

// Replaces what this manager put on the button, keeping the order given. If an opening attached
// two listeners and the next passes one action, both old ids are removed and one new id is kept.
void MessengerManager::Rewire(Button* button, std::vector<Action> listeners) {
    if (!button) return;
    Wiring* wiring = nullptr;
    for (Wiring& w : wirings_)
        if (w.button == button) wiring = &w;
    // The pointer stays valid because nothing else is added to wirings_ before the function ends.
    if (!wiring) wiring = &wirings_.emplace_back(Wiring{button, {}});
    for (Event<>::Id id : wiring->ids) button->onClick.RemoveListener(id);
    wiring->ids.clear();
    // An action left at its default is an empty std::function, and calling one throws, so it is
    // not attached.
    for (Action& a : listeners)
        if (a) wiring->ids.push_back(button->onClick.AddListener(std::move(a)));
}

// Cancel runs just the caller's action and does not hide the panel, so the caller closes it with
// Close_SingleLabel_UImessenger.
void MessengerManager::Open_SingleLabel_UImessenger(const std::string& mesengerText, Action action) {
    Disable_All_UImessenger();
    Show(SingleLabelMessengerPannel, true);
    SetText(SingleLabelMessengerText, mesengerText);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->Play_SingleLabelSound();
    Rewire(SingleLabelCancelButton, {std::move(action)});
}

void MessengerManager::Close_SingleLabel_UImessenger() { Show(SingleLabelMessengerPannel, false); }

void MessengerManager::Open_SingleOk_UImessenger(MessengerType messengerType, const std::string& headerText,
                                                 const std::string& messengerText, Action action) {
    Disable_All_UImessenger();
    Show(SingleOkMessengerPannel, true);
    SetText(SingleOkMessengerHeaderLabel, headerText);
    SetText(SingleOkMessengerText, messengerText);
    // The caller's action runs with the box still shown; the box closes after it.
    Rewire(SingleOKMessengerOKbutton, {std::move(action), [this] { Close_SingleOk_UImessenger(); }});
    PlayKind(messengerType);
}

void MessengerManager::Close_SingleOk_UImessenger() { Show(SingleOkMessengerPannel, false); }

void MessengerManager::Open_OkCancel_UImessenger(MessengerType messengerType, const std::string& headerText,
                                                 const std::string& messengerText, Action onOkAction,
                                                 Action onCancelAction) {
    Disable_All_UImessenger();
    Show(OkCancelMessengerPannel, true);
    SetText(OkCancelMessengerHeaderLabel, headerText);
    SetText(OkCancelMessengerText, messengerText);
    // The box closes first, so an action may open another box.
    Rewire(OkCancelMessengerOkButton, {[this] { Close_OkCancel_UImessenger(); }, std::move(onOkAction)});
    // Both buttons are rewired even when the caller gives no action, which drops the actions of
    // the previous question.
    Rewire(OkCancelMessengerCancelButton, {[this] { Close_OkCancel_UImessenger(); }, std::move(onCancelAction)});
    PlayKind(messengerType);
}

void MessengerManager::Close_OkCancel_UImessenger() { Show(OkCancelMessengerPannel, false); }

void MessengerManager::Open_TopLite_UImessenger(MessengerType messengerType, const std::string& messengerText) {
    // Hidden and shown again: its showing animation plays from the start.
    Show(TopLiteMessengerPannel, false);
    Show(TopLiteMessengerPannel, true);
    SetText(TopLiteMessengerText, messengerText);
    PlayKind(messengerType);
}

void MessengerManager::Close_TopLite_UImessenger() { Show(TopLiteMessengerPannel, false); }

// Hides the panels but leaves the button listeners in place until the next opening rewires them.
void MessengerManager::Disable_All_UImessenger() {
    for (GameObject* panel : {SingleLabelMessengerPannel, SingleOkMessengerPannel, OkCancelMessengerPannel,
                              TopLiteMessengerPannel})
        Show(panel, false);
}

RL_REGISTER_COMPONENT(MessengerManager)

}  // namespace rl
