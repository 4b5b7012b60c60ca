#pragma once
// Tunes a bike's exhaust sound by its upgrades. The catalogue's record holds the two curves;
// Ref_ExhoustSoundValue makes a record that carries just the two numbers for the sound module,
// which maps them to master volume and pitch.
#include "platform/core/Curve.h"

namespace rl {

class AbilityVarible;

class ExhoustSoundOnAbility {
public:
    ExhoustSoundOnAbility() = default;
    ExhoustSoundOnAbility(Curve volumeOnForceAndSpeed, Curve pitchOnOverflowAndCluth);

    Curve VolumeValue_OnForceAndSpeed;    // over engine-force level + maximum-speed level
    Curve PitchValue_OnOverflowAndCluth;  // over dash level + over-rev-duration level
    float volumeValue = 0.f;
    float pitchValue = 0.f;

    // A new record with the two numbers for these levels and no curves. Level sums are of
    // whole levels.
    ExhoustSoundOnAbility Ref_ExhoustSoundValue(const AbilityVarible& abilities) const;

    template <class V>
    void Fields(V& v) {
        v("VolumeValue_OnForceAndSpeed", VolumeValue_OnForceAndSpeed);
        v("PitchValue_OnOverflowAndCluth", PitchValue_OnOverflowAndCluth);
        v("volumeValue", volumeValue);
        v("pitchValue", pitchValue);
    }
};

}  // namespace rl
