/*
 * Builds the scoring settings either from values given in code or from the one asset at kPath, and
 * registers the type so that it can be loaded by path.
 */
#include "physics/WheeliePointRewardSO.h"

#include <utility>

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

// Curves and ladder come in by value and are moved into the members, so temporaries are not
// deep-copied.
WheeliePointRewardSO::WheeliePointRewardSO(float wheeliePointPerSpeed, Curve wheeliePointScaleOnAngle,
                                           Curve wheeliePointScaleOnSpeed,
                                           std::vector<WheelieComboLevel> wheelieComboLevels,
                                           Curve rewardOnWheeliePoint)
    : _wheeliePointPerSpeed(wheeliePointPerSpeed),
      _wheeliePointScaleOnAngle(std::move(wheeliePointScaleOnAngle)),
      _wheeliePointScaleOnSpeed(std::move(wheeliePointScaleOnSpeed)),
      _wheelieComboLevels(std::move(wheelieComboLevels)),
      rewardOn_WP(std::move(rewardOnWheeliePoint)) {}

std::shared_ptr<WheeliePointRewardSO> WheeliePointRewardSO::GetLocalFile() {
    return Resources::Load<WheeliePointRewardSO>(kPath);
}

RL_REGISTER_RESOURCE(WheeliePointRewardSO)

}  // namespace rl
