#pragma once
// One rung of the wheelie combo ladder.

namespace rl {

struct WheelieComboLevel {
    float PointToNextLevel = 0.f;       // combo points needed to leave this level
    float ScaleWheeliePointValue = 1.f; // multiplier on points earned while at this level

    template <class V>
    void Fields(V& v) {
        v("PointToNextLevel", PointToNextLevel);
        v("ScaleWheeliePointValue", ScaleWheeliePointValue);
    }
};

}  // namespace rl
