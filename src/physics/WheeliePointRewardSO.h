#pragma once
// Tuning of wheelie scoring: how fast points flow, the combo ladder, and the coin bonus
// a race's points are worth.
#include <memory>
#include <vector>

#include "physics/WheelieComboLevel.h"
#include "platform/core/Curve.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class WheeliePointRewardSO : public ScriptableObject {
    RL_RESOURCE(WheeliePointRewardSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/WheeliePoint Combo and Reward SO";

    WheeliePointRewardSO() = default;
    // For assets made in code (tests, tools); the game loads its one from content.
    WheeliePointRewardSO(float wheeliePointPerSpeed, Curve wheeliePointScaleOnAngle, Curve wheeliePointScaleOnSpeed,
                         std::vector<WheelieComboLevel> wheelieComboLevels, Curve rewardOnWheeliePoint);

    // The shared asset, or none (with one error line from the loader) when it is missing.
    static std::shared_ptr<WheeliePointRewardSO> GetLocalFile();

    float wheeliePointPerSpeed() const { return _wheeliePointPerSpeed; }  // points per second per km/h
    const Curve& wheeliePointScaleOnAngle() const { return _wheeliePointScaleOnAngle; }  // over degrees
    const Curve& wheeliePointScaleOnSpeed() const { return _wheeliePointScaleOnSpeed; }  // over km/h
    const std::vector<WheelieComboLevel>& wheelieComboLevels() const { return _wheelieComboLevels; }

    // Bonus coins for a race's wheelie points; the result screen truncates it to whole coins.
    float getWheelieRewardCoin(float wheeliePoint) const { return rewardOn_WP.Evaluate(wheeliePoint); }

    template <class V>
    void Fields(V& v) {
        v("_wheeliePointPerSpeed", _wheeliePointPerSpeed);
        v("_wheeliePointScaleOnAngle", _wheeliePointScaleOnAngle);
        v("_wheeliePointScaleOnSpeed", _wheeliePointScaleOnSpeed);
        v("_wheelieComboLevels", _wheelieComboLevels);
        v("rewardOn_WP", rewardOn_WP);
    }

private:
    float _wheeliePointPerSpeed = 0.f;
    Curve _wheeliePointScaleOnAngle;
    Curve _wheeliePointScaleOnSpeed;
    std::vector<WheelieComboLevel> _wheelieComboLevels;
    Curve rewardOn_WP;
};

}  // namespace rl
