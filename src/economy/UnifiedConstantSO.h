#pragma once
// The economy's scale factors. Every price, bonus, reward and stake in the other assets is a
// unit-free constant that becomes coins, medals or percent only here, so the whole economy
// can be rescaled by changing these eight numbers.
#include <cstdint>
#include <memory>

#include "platform/core/ScriptableObject.h"

namespace rl {

class UnifiedConstantSO : public ScriptableObject {
    RL_RESOURCE(UnifiedConstantSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/Unified Constant SO";

    UnifiedConstantSO() = default;
    // For assets made in code (tests, tools); the game loads its one from content.
    UnifiedConstantSO(float xePriceUC, float skinPriceUC, float forceBonusUC, float maxSpeedBonusUC,
                      float overflowDurationBonusUC, float cluthSentivityUC, float challengeRewardUC, float betUC);

    // The shared asset, or none (with one error line from the loader) when it is missing.
    static std::shared_ptr<UnifiedConstantSO> GetLocalFile();

    // Whole coins (or medals): the single-precision product truncated toward zero.
    static int32_t WholeUnits(float product) { return static_cast<int32_t>(product); }

    int32_t getRealXePrice(float c) const { return WholeUnits(xePriceUC * c); }
    int32_t getSkinPrice(float c) const { return WholeUnits(skinPriceUC * c); }
    float getReal_ForceBonus(float c) const { return forceBonusUC * c; }
    float getReal_MaxSpeedBonus(float c) const { return maxSpeedBonusUC * c; }
    float getReal_OverflowDurationBonus(float c) const { return overflowDurationBonusUC * c; }
    float getReal_CluthSentivityBonus(float c) const { return cluthSentivityUC * c; }
    int32_t getChallengeReward(float c) const { return WholeUnits(challengeRewardUC * c); }
    int32_t getBetValue(float c) const { return WholeUnits(betUC * c); }
    // Inverse of getBetValue: a chosen stake stored as a constant.
    float getBetConstant(float bet) const { return bet / betUC; }

    float XePriceUC() const { return xePriceUC; }
    float SkinPriceUC() const { return skinPriceUC; }
    float BetUC() const { return betUC; }

    template <class V>
    void Fields(V& v) {
        v("xePriceUC", xePriceUC);
        v("skinPriceUC", skinPriceUC);
        v("forceBonusUC", forceBonusUC);
        v("maxSpeedBonusUC", maxSpeedBonusUC);
        v("overflowDurationBonusUC", overflowDurationBonusUC);
        v("cluthSentivityUC", cluthSentivityUC);
        v("challengeRewardUC", challengeRewardUC);
        v("betUC", betUC);
    }

private:
    float xePriceUC = 0.f;
    float skinPriceUC = 0.f;
    float forceBonusUC = 0.f;
    float maxSpeedBonusUC = 0.f;
    float overflowDurationBonusUC = 0.f;
    float cluthSentivityUC = 0.f;
    float challengeRewardUC = 0.f;
    float betUC = 0.f;
};

}  // namespace rl
