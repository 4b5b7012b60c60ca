#pragma once
// The computer riders' settings ("GAME SETTINGS/Ai Setting SO"): throttle blips on the line,
// the wait before each up-shift per level, and the range of random outfits.
#include <memory>

#include "economy/AI_Level.h"
#include "economy/RacerSkinInformation.h"
#include "platform/core/Curve.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class AiManagerSettingSO : public ScriptableObject {
    RL_RESOURCE(AiManagerSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Ai Setting SO";
    static std::shared_ptr<AiManagerSettingSO> GetLocalFile();

    Curve XocGaOnTime;  // over seconds since the lights started; above 0: throttle open
    float Easy_ShiftDelay = 0.f;
    float Medium_ShiftDelay = 0.f;
    float Hard_ShiftDelay = 0.f;
    float VeryHard_ShiftDelay = 0.f;
    RacerSkinInformation maxIndexRacerSkinInf;  // exclusive bounds of the outfit indices

    // 0 for a value outside the four levels.
    float getShiftDelayTime(AI_Level aiLevel) const;
    RacerSkinInformation getRandomRacerSkinInf() const;

    template <class V>
    void Fields(V& v) {
        v("XocGaOnTime", XocGaOnTime);
        v("Easy_ShiftDelay", Easy_ShiftDelay);
        v("Medium_ShiftDelay", Medium_ShiftDelay);
        v("Hard_ShiftDelay", Hard_ShiftDelay);
        v("VeryHard_ShiftDelay", VeryHard_ShiftDelay);
        v("maxIndexRacerSkinInf", maxIndexRacerSkinInf);
    }
};

}  // namespace rl
