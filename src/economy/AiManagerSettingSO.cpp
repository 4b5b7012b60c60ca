/*
 * Looks up the computer rider's settings from a shared resource: a fixed up-shift delay for each
 * difficulty, and a random outfit drawn within the stored per-part bounds.
 */
#include "economy/AiManagerSettingSO.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<AiManagerSettingSO> AiManagerSettingSO::GetLocalFile() { return Resources::Load<AiManagerSettingSO>(kPath); }

float AiManagerSettingSO::getShiftDelayTime(AI_Level aiLevel) const {
    switch (aiLevel) {
        case AI_Level::Easy: return Easy_ShiftDelay;
        case AI_Level::Medium: return Medium_ShiftDelay;
        case AI_Level::Hard: return Hard_ShiftDelay;
        case AI_Level::VeryHard: return VeryHard_ShiftDelay;
    }
    // Reached only by a value outside the four levels, such as a stored 4 cast to the enum; the
    // delay is then zero.
    return 0.f;
}

RacerSkinInformation AiManagerSettingSO::getRandomRacerSkinInf() const {
    // An empty range (bound 0 or less) gives index 0.
    auto draw = [](int32_t bound) { return Random::Range(0, int(bound)); };
    // The bounds travel in an ordinary skin record, so here each index field means a limit for its
    // part, not a chosen item.
    const RacerSkinInformation& m = maxIndexRacerSkinInf;
    return RacerSkinInformation(draw(m.HelmetIndex), draw(m.HandIndex), draw(m.ShirtIndex), draw(m.PantIndex),
                                draw(m.ShoesIndex));
}

RL_REGISTER_RESOURCE(AiManagerSettingSO)

}  // namespace rl
