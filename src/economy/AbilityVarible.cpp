/*
 * Keeps each ability level as a multiple of its factor and makes changes directly in that stored
 * form. The setters multiply, AddAbilityLevel and RecoverAbilityLevel shift the stored value by
 * one factor, and the level getters divide. StepOf pairs an ability with its field and factor for
 * both shifts. No range is checked here, so callers must keep levels within their limits.
 */
#include "economy/AbilityVarible.h"

namespace rl {
namespace {

// Stored values come from save files too; wrap instead of overflowing on absurd ones.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Multiplies with the same wrapping: level 4 with factor 7 is stored as 28.
int32_t Stored(int32_t level, int32_t factor) {
    return static_cast<int32_t>(static_cast<uint32_t>(level) * static_cast<uint32_t>(factor));
}

}  // namespace

// A stored value equal to its factor reads back as level 1, for example 11 / 11.
AbilityVarible::AbilityVarible()
    : _forceStep(kForceFactor),
      _maxspeedStep(kMaxspeedFactor),
      _overflowDurationStep(kOverflowDurationFactor),
      _cluthSentivityStep(kCluthSentivityFactor) {}

void AbilityVarible::SetForceLevel(int32_t level) { _forceStep = Stored(level, kForceFactor); }
void AbilityVarible::SetMaxspeedLevel(int32_t level) { _maxspeedStep = Stored(level, kMaxspeedFactor); }
void AbilityVarible::SetOverflowdurationLevel(int32_t level) {
    _overflowDurationStep = Stored(level, kOverflowDurationFactor);
}
void AbilityVarible::SetCluthsentivityLevel(int32_t level) {
    _cluthSentivityStep = Stored(level, kCluthSentivityFactor);
}

int32_t* AbilityVarible::StepOf(AbilityType type, int32_t& factor) {
    switch (type) {
        case AbilityType::EngineForce: factor = kForceFactor; return &_forceStep;
        case AbilityType::MaxSpeed: factor = kMaxspeedFactor; return &_maxspeedStep;
        case AbilityType::OverflowDuration: factor = kOverflowDurationFactor; return &_overflowDurationStep;
        case AbilityType::DashForce: factor = kCluthSentivityFactor; return &_cluthSentivityStep;
    }
    // An enum variable can hold a number with no named value; null tells the callers to leave
    // everything as it is, and factor is then untouched.
    return nullptr;
}

void AbilityVarible::AddAbilityLevel(AbilityType type) {
    int32_t factor = 0;
    // A remainder survives the shift: a stored force of 10 reads as level 3, becomes 13 and reads
    // as level 4.
    if (int32_t* step = StepOf(type, factor)) *step = WrappingAdd(*step, factor);
}

void AbilityVarible::RecoverAbilityLevel(AbilityType type) {
    int32_t factor = 0;
    // There is no floor: force at level 1 goes from 3 to 0, and once more to -3, which reads as
    // level -1.
    if (int32_t* step = StepOf(type, factor)) *step = WrappingAdd(*step, -factor);
}

int32_t AbilityVarible::getAbilityLevel(AbilityType type) const {
    switch (type) {
        case AbilityType::EngineForce: return forceLevel();
        case AbilityType::MaxSpeed: return maxspeedLevel();
        case AbilityType::OverflowDuration: return overflowDurationLevel();
        case AbilityType::DashForce: return cluthSentivityLevel();
    }
    return 0;
}

std::array<int32_t, 4> AbilityVarible::StoredSteps() const {
    return {_forceStep, _maxspeedStep, _overflowDurationStep, _cluthSentivityStep};
}

// Takes already multiplied values unchanged, in the order StoredSteps gives them, so a round trip
// keeps even the remainders.
AbilityVarible AbilityVarible::FromStoredSteps(std::array<int32_t, 4> steps) {
    AbilityVarible levels;
    levels._forceStep = steps[0];
    levels._maxspeedStep = steps[1];
    levels._overflowDurationStep = steps[2];
    levels._cluthSentivityStep = steps[3];
    return levels;
}

}  // namespace rl
