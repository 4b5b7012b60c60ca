#pragma once
// The four ability levels of one bike. A level is never stored as such: each is kept
// multiplied by a factor of its own ability and read back by integer division, so a level
// read from a stored value that is no exact multiple is the truncated quotient. The stored
// values are what the bike's save file holds.
#include <array>
#include <cstdint>

#include "economy/AbilityType.h"

namespace rl {

class AbilityVarible {
public:
    // Fixed for good: changing one would misread every saved bike.
    static constexpr int32_t kForceFactor = 3;
    static constexpr int32_t kMaxspeedFactor = 5;
    static constexpr int32_t kOverflowDurationFactor = 7;
    static constexpr int32_t kCluthSentivityFactor = 11;

    // Level 1 in all four abilities.
    AbilityVarible();

    int32_t forceLevel() const { return _forceStep / kForceFactor; }
    int32_t maxspeedLevel() const { return _maxspeedStep / kMaxspeedFactor; }
    int32_t overflowDurationLevel() const { return _overflowDurationStep / kOverflowDurationFactor; }
    int32_t cluthSentivityLevel() const { return _cluthSentivityStep / kCluthSentivityFactor; }

    void SetForceLevel(int32_t level);
    void SetMaxspeedLevel(int32_t level);
    void SetOverflowdurationLevel(int32_t level);
    void SetCluthsentivityLevel(int32_t level);

    // One level up or down; a value outside the four abilities changes nothing.
    void AddAbilityLevel(AbilityType type);
    void RecoverAbilityLevel(AbilityType type);
    // 0 for a value outside the four abilities.
    int32_t getAbilityLevel(AbilityType type) const;

    // The stored values, in the order _forceStep, _maxspeedStep, _overflowDurationStep,
    // _cluthSentivityStep, for the save file.
    std::array<int32_t, 4> StoredSteps() const;
    static AbilityVarible FromStoredSteps(std::array<int32_t, 4> steps);

    bool operator==(const AbilityVarible&) const = default;

private:
    // The stored value of the ability and its factor; null for a value outside the four.
    int32_t* StepOf(AbilityType type, int32_t& factor);

    int32_t _forceStep;
    int32_t _maxspeedStep;
    int32_t _overflowDurationStep;
    int32_t _cluthSentivityStep;
};

}  // namespace rl
