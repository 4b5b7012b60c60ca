#pragma once
// Sets the engine-sound component of one bike: base loudness and pitch from the bike's
// upgrades, RPM and throttle every frame, and a short pitch change on each up-shift.
#include "platform/core/Component.h"

namespace rl {

class AudioListener;

class ExhoustSoundModule : public Component {
    RL_COMPONENT(ExhoustSoundModule)
public:
    bool isMine = false;

    void SetListener(AudioListener* listener);
    void Adjust(float volumeValue, float pitchValue);
    void OnShift();

    template <class V>
    void Fields(V& v) {
        v("isMine", isMine);
    }

private:
    AudioListener* listener_ = nullptr;
};

}  // namespace rl
