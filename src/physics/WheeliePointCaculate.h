#pragma once
// Scores the rider's wheelies: points flow every wheeling frame in proportion to speed,
// shaped by the angle and speed curves, and an unbroken wheelie climbs a ladder of combo
// levels that multiply the flow. The total becomes the race's RacePoint.
//
// It does not run itself: the rider controller calls UpdateWheeliePoint once per frame
// while racing, so computer riders (which never call it) score nothing.
#include <memory>

#include "physics/WheeliePointRewardSO.h"
#include "platform/core/Component.h"
#include "race/WheelieComboView.h"

namespace rl {

class WheeliePointCaculate : public Component {
    RL_COMPONENT(WheeliePointCaculate)

public:
    void Start() override;

    // One frame of scoring, with the drivetrain's isWheelie, currentSpeed (km/h) and
    // wheelieAngle (degrees). Integrates over this frame's deltaTime.
    void UpdateWheeliePoint(bool isWheelie, float speed, float wheelieAngle);
    // Back on the start line (false start, respawn): the race's points start again; a
    // running combo carries on.
    void ResetWheeliePoint() { wheeliePoint = 0.f; }
    float Out_wheeliePoint() const { return wheeliePoint; }

    // Points the combo panel calls at a view (null: nothing is shown). See WheelieComboView.h
    // for who owns it.
    void SetComboView(WheelieComboView* view);

    bool InWheelieCombo() const { return inWheelieCombo; }
    float ComboPoint() const { return comboPoint; }
    int ComboLevel() const { return comboLevel; }
    float ComboLife() const { return comboLife; }
    float ComboScaleValue() const { return comboScaleValue; }

    template <class V>
    void Fields(V& v) {
        v("wheeliePoint", wheeliePoint);
        v("inWheelieCombo", inWheelieCombo);
        v("comboPoint", comboPoint);
        v("comboLevel", comboLevel);
        v("comboLife", comboLife);
        v("comboScaleValue", comboScaleValue);
        v("wheeliePointRewardSO", wheeliePointRewardSO);
    }

private:
    WheelieComboView& ComboView();

    float wheeliePoint = 0.f;
    bool inWheelieCombo = false;
    float comboPoint = 0.f;  // progress toward the next level; survives the end of a combo
    int comboLevel = 0;
    float comboLife = 0.f;
    float comboScaleValue = 0.f;
    std::shared_ptr<WheeliePointRewardSO> wheeliePointRewardSO;

    WheelieComboView* comboView_ = nullptr;
    std::weak_ptr<const void> comboViewAlive_;
    NoWheelieComboView noComboView_;
};

}  // namespace rl
