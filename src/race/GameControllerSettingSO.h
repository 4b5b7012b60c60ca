#pragma once
// Settings of both race controllers ("GAME SETTINGS/GameController Setting SO").
#include <cstdint>
#include <memory>

#include "platform/core/ScriptableObject.h"

namespace rl {

class GameControllerSettingSO : public ScriptableObject {
    RL_RESOURCE(GameControllerSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/GameController Setting SO";
    static std::shared_ptr<GameControllerSettingSO> GetLocalFile();

    float MetterValue = 1.f;              // track units per metre of race distance
    float DemNguocSecond = 3.f;           // countdown length, seconds
    float FalldownForwardForce = 0.f;     // online crash bike: forward push per unit of speed
    float FalldownTorqueForce = 0.f;      // online crash bike: tumbling torque per unit of speed
    int32_t NetworkRaceTimeRemaining = 10;  // seconds left to the slower online rider

    template <class V>
    void Fields(V& v) {
        v("MetterValue", MetterValue);
        v("DemNguocSecond", DemNguocSecond);
        v("FalldownForwardForce", FalldownForwardForce);
        v("FalldownTorqueForce", FalldownTorqueForce);
        v("NetworkRaceTimeRemaining", NetworkRaceTimeRemaining);
    }
};

}  // namespace rl
