#pragma once
// What wheelie scoring needs from the race screen: the combo panel. The race screen
// implements it; until one is wired, scoring talks to NoWheelieComboView.
//
// Ownership: whoever points scoring at a view keeps owning it. The pointer never keeps a
// view alive, and a view that is destroyed while still pointed at is simply dropped
// (scoring falls back to the silent view), so neither side has to unwire in a set order.
#include <memory>

namespace rl {

class WheelieComboView {
public:
    WheelieComboView() = default;
    // A copy would share the original's lifetime, so a dead view could look alive.
    WheelieComboView(const WheelieComboView&) = delete;
    WheelieComboView& operator=(const WheelieComboView&) = delete;
    virtual ~WheelieComboView() = default;

    // count = combo level, lifeValue = the combo bar (may pass 1 at the last level),
    // scaleValue = the current multiplier.
    virtual void Set_GamePlay_WheelieComboUI(int count, float lifeValue, float scaleValue) = 0;
    virtual void Open_GamePlay_WheelieCombo() = 0;
    virtual void Close_GamePlay_WheelieCombo() = 0;

    // Expires when this view is destroyed.
    std::weak_ptr<const void> lifetime() const { return alive_; }

private:
    std::shared_ptr<const void> alive_ = std::make_shared<char>(0);
};

// Used while no race screen is wired: the combo runs, nothing is shown.
class NoWheelieComboView final : public WheelieComboView {
public:
    void Set_GamePlay_WheelieComboUI(int, float, float) override {}
    void Open_GamePlay_WheelieCombo() override {}
    void Close_GamePlay_WheelieCombo() override {}
};

}  // namespace rl
