/*
 * Builds a set of scale factors from given numbers or fetches the shared one by its fixed path;
 * the conversions that use them are inline in the class.
 */
#include "economy/UnifiedConstantSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

// All eight parameters are floats, so the compiler cannot notice two swapped arguments.
UnifiedConstantSO::UnifiedConstantSO(float xePriceUC, float skinPriceUC, float forceBonusUC, float maxSpeedBonusUC,
                                     float overflowDurationBonusUC, float cluthSentivityUC, float challengeRewardUC,
                                     float betUC)
    : xePriceUC(xePriceUC),
      skinPriceUC(skinPriceUC),
      forceBonusUC(forceBonusUC),
      maxSpeedBonusUC(maxSpeedBonusUC),
      overflowDurationBonusUC(overflowDurationBonusUC),
      cluthSentivityUC(cluthSentivityUC),
      challengeRewardUC(challengeRewardUC),
      betUC(betUC) {}

std::shared_ptr<UnifiedConstantSO> UnifiedConstantSO::GetLocalFile() {
    return Resources::Load<UnifiedConstantSO>(kPath);
}

RL_REGISTER_RESOURCE(UnifiedConstantSO)

}  // namespace rl
