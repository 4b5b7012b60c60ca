#pragma once
// An on/off switch; a click flips it. In a group, turning one on turns the others off, and
// unless the group allows it the one that is on cannot be switched off by a click.
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace rl {

class ToggleGroup;

class Toggle : public Selectable {
    RL_COMPONENT(Toggle)
    ToggleGroup* group = nullptr;
    GameObject* graphic = nullptr;  // the check mark, shown while on; null: a child named "Checkmark"
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);  // listeners hear real changes only
    void SetIsOnWithoutNotify(bool on);

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
        v("isOn", isOn_);
        v("group", group);
        v("graphic", graphic);
    }

    void OnPointerClick(const PointerEvent&) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    friend class ToggleGroup;
    void ShowGraphic();
    bool isOn_ = false;
    ToggleGroup* registeredGroup_ = nullptr;
};

class ToggleGroup : public Component {
    RL_COMPONENT(ToggleGroup)
    bool allowSwitchOff = false;

    template <class V>
    void Fields(V& v) {
        v("allowSwitchOff", allowSwitchOff);
    }

    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    void OnDestroy() override;

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void TurnedOn(Toggle& t);
    std::vector<Toggle*> toggles_;
};

}  // namespace rl
