// The computer riders' settings: the wait before an up-shift per level and the random outfit.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "economy/AiManagerSettingSO.h"
#include "platform/core/Random.h"

namespace rl {
namespace {

TEST(AiManagerSetting, ShiftDelayIsThatOfTheLevelAndZeroOutsideTheFour) {
    AiManagerSettingSO settings;
    settings.Easy_ShiftDelay = 0.9f;
    settings.Medium_ShiftDelay = 0.6f;
    settings.Hard_ShiftDelay = 0.3f;
    settings.VeryHard_ShiftDelay = 0.1f;
    struct Case {
        int level;
        float want;
    };
    for (const Case c : {Case{0, 0.9f}, Case{1, 0.6f}, Case{2, 0.3f}, Case{3, 0.1f}, Case{4, 0.f}, Case{-1, 0.f}}) {
        EXPECT_EQ(settings.getShiftDelayTime(AI_Level(c.level)), c.want) << "level " << c.level;
    }
}

// Each index is drawn from 0 up to its bound, the bound itself never: over many draws every
// value below the bound shows up and nothing at or above it.
TEST(AiManagerSetting, RandomOutfitIndicesCoverZeroToBelowEachBound) {
    AiManagerSettingSO settings;
    settings.maxIndexRacerSkinInf = RacerSkinInformation(3, 1, 4, 2, 5);
    const std::array<int, 5> bounds{3, 1, 4, 2, 5};
    std::array<std::set<int>, 5> seen;
    Random::InitState(11);
    for (int i = 0; i < 400; ++i) {
        const RacerSkinInformation r = settings.getRandomRacerSkinInf();
        const std::array<int, 5> drawn{r.HelmetIndex, r.HandIndex, r.ShirtIndex, r.PantIndex, r.ShoesIndex};
        for (std::size_t k = 0; k < 5; ++k) seen[k].insert(drawn[k]);
    }
    for (std::size_t k = 0; k < 5; ++k) {
        std::set<int> want;
        for (int v = 0; v < bounds[k]; ++v) want.insert(v);
        EXPECT_EQ(seen[k], want) << "index " << k;
    }
}

}  // namespace
}  // namespace rl
