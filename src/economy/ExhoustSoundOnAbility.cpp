/*
 * Turns a bike's ability levels into one volume and one pitch number by evaluating two curves,
 * each over the sum of two levels.
 */
#include "economy/ExhoustSoundOnAbility.h"

#include <utility>

#include "economy/AbilityVarible.h"

namespace rl {

ExhoustSoundOnAbility::ExhoustSoundOnAbility(Curve volumeOnForceAndSpeed, Curve pitchOnOverflowAndCluth)
    : VolumeValue_OnForceAndSpeed(std::move(volumeOnForceAndSpeed)),
      PitchValue_OnOverflowAndCluth(std::move(pitchOnOverflowAndCluth)) {}

ExhoustSoundOnAbility ExhoustSoundOnAbility::Ref_ExhoustSoundValue(const AbilityVarible& abilities) const {
    ExhoustSoundOnAbility result;
    // Only the sum counts: force 3 with speed 2 reads the curve at 5, just as force 1 with speed 4
    // does.
    result.volumeValue =
        VolumeValue_OnForceAndSpeed.Evaluate(float(abilities.forceLevel() + abilities.maxspeedLevel()));
    result.pitchValue = PitchValue_OnOverflowAndCluth.Evaluate(
        float(abilities.cluthSentivityLevel() + abilities.overflowDurationLevel()));
    return result;
}

}  // namespace rl
