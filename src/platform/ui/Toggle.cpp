/*
 * Keeps a switch, its check mark and its group in step. A change of state stores the value,
 * refreshes the mark, lets the group switch off its other members and then tells the listeners.
 * registeredGroup_ remembers which group currently lists this toggle, so it can leave that one
 * even after `group` has been pointed elsewhere.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/json/FieldIO.h"
#include "platform/ui/UiTree.h"

namespace rl {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowGraphic();
    // The others go off first, so their listeners hear false before this toggle's hear true.
    if (on && group) group->TurnedOn(*this);
    onValueChanged.Invoke(on);
}

// Skips the group as well as the listeners: turning one on this way leaves the other members as
// they are.
void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    if (isOn_ && group && !group->allowSwitchOff) return;  // one of the group stays chosen
    setIsOn(!isOn_);
}

void Toggle::OnEnable() {
    if (group) {
        group->Register(*this);
        registeredGroup_ = group;
        if (isOn_) group->TurnedOn(*this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (registeredGroup_) registeredGroup_->Unregister(*this);
    registeredGroup_ = nullptr;
}

void Toggle::OnDestroy() {
    if (registeredGroup_) registeredGroup_->Unregister(*this);
    registeredGroup_ = nullptr;
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    if (registeredGroup_ != group && isActiveAndEnabled()) {
        // The group was changed by code.
        if (registeredGroup_) registeredGroup_->Unregister(*this);
        registeredGroup_ = group;
        if (group) group->Register(*this);
    }
}

void Toggle::ShowGraphic() {
    if (!graphic) graphic = FindDescendant(gameObject(), "Checkmark");
    if (graphic && graphic->activeSelf() != isOn_) graphic->SetActive(isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;
    // Works on a copy of the list, because a listener may register or unregister toggles during
    // the loop.
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->setIsOn(false);
    allowSwitchOff = keep;
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : toggles_) {
        // Clears the back pointers, so that a toggle outliving its group doesn't call Unregister
        // on a destroyed object.
        if (t->registeredGroup_ == this) t->registeredGroup_ = nullptr;
        if (t->group == this) t->group = nullptr;
    }
    toggles_.clear();
}

void ToggleGroup::Register(Toggle& t) {
    if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::TurnedOn(Toggle& on) {
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != &on && t->isOn()) t->setIsOn(false);
}

RL_REGISTER_COMPONENT(Toggle)
RL_REGISTER_COMPONENT(ToggleGroup)

}  // namespace rl
