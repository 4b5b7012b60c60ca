#include "physics/WheeliePointCaculate.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"

namespace rl {

void WheeliePointCaculate::Start() {
    inWheelieCombo = false;
    wheeliePoint = 0.f;
    // A missing asset is reported by the loader; without it wheelies simply score nothing.
    wheeliePointRewardSO = WheeliePointRewardSO::GetLocalFile();
    if (!wheeliePointRewardSO) return;

    const auto& levels = wheeliePointRewardSO->wheelieComboLevels();
    if (levels.empty()) {
        Log::Error(std::string("\"") + WheeliePointRewardSO::kPath +
                   "\" lists no combo levels; wheelies score nothing");
        return;
    }
    // Scored as authored, but a bar divided by zero is worth a line in the log.
    for (size_t i = 0; i < levels.size(); ++i)
        if (!(levels[i].PointToNextLevel > 0.f))
            Log::Error(std::string("\"") + WheeliePointRewardSO::kPath + "\": combo level " + std::to_string(i) +
                       " has a PointToNextLevel of 0 or less");
}

void WheeliePointCaculate::UpdateWheeliePoint(bool isWheelie, float speed, float wheelieAngle) {
    if (!isWheelie) {
        if (inWheelieCombo) {
            inWheelieCombo = false;
            ComboView().Close_GamePlay_WheelieCombo();
        }
        return;
    }
    if (!wheeliePointRewardSO || wheeliePointRewardSO->wheelieComboLevels().empty()) return;

    const WheeliePointRewardSO& so = *wheeliePointRewardSO;
    const auto& levels = so.wheelieComboLevels();
    const int lastLevel = static_cast<int>(levels.size()) - 1;
    const float dt = time().deltaTime;

    if (!inWheelieCombo) {
        // Left-over comboPoint counts toward level 0 of the new combo.
        comboLevel = 0;
        inWheelieCombo = true;
        comboScaleValue = levels[0].ScaleWheeliePointValue;
    }

    // Multiplied left to right, so the combo and the total see the same rounding.
    const float flow = so.wheeliePointPerSpeed() * speed * so.wheeliePointScaleOnAngle().Evaluate(wheelieAngle) *
                       so.wheeliePointScaleOnSpeed().Evaluate(speed);

    comboPoint = comboPoint + flow * comboScaleValue * dt;
    comboLife = (comboPoint * 100.f / levels[comboLevel].PointToNextLevel) / 100.f;
    ComboView().Set_GamePlay_WheelieComboUI(comboLevel, comboLife, comboScaleValue);

    if (comboPoint >= levels[comboLevel].PointToNextLevel && comboLevel < lastLevel) {
        comboPoint = 0.f;
        comboLevel = comboLevel + 1;
        comboScaleValue = levels[comboLevel].ScaleWheeliePointValue;
        // Closing first replays the panel's appearing animation.
        ComboView().Close_GamePlay_WheelieCombo();
        ComboView().Open_GamePlay_WheelieCombo();
    }

    // The total already earns at the multiplier of a level reached this frame.
    wheeliePoint = wheeliePoint + flow * comboScaleValue * dt;
}

void WheeliePointCaculate::SetComboView(WheelieComboView* view) {
    comboView_ = view;
    comboViewAlive_ = view ? view->lifetime() : std::weak_ptr<const void>();
}

WheelieComboView& WheeliePointCaculate::ComboView() {
    if (comboView_ && !comboViewAlive_.expired()) return *comboView_;
    return noComboView_;
}

RL_REGISTER_COMPONENT(WheeliePointCaculate)

}  // namespace rl
