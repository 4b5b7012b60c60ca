#pragma once
// One crowd stand: a group of spread-out sound sources (children of AudioSourceParent), each
// cheering once after its own random delay, so the stand never cheers in unison.
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class AudioSource;
class GameObject;

class CrowdGroup : public Component {
    RL_COMPONENT(CrowdGroup)
public:
    GameObject* AudioSourceParent = nullptr;  // each child carries an AudioSource
    float minPlayTime = 0.5f;                 // seconds, shortest delay before a cheer
    float maxPlayTime = 4.f;                  // seconds, longest

    // Every source gets a random cheer, played after a random delay in [minPlayTime,
    // maxPlayTime]. Cheers still waiting from an earlier call are replaced. A stand that is
    // hidden, or has no sources, plays nothing.
    void PlayReactionSound();
    // Cheers not yet started are dropped; the ones playing run out.
    void CancelPendingCheers();
    // Cheers scheduled and not yet started.
    int pendingCheers() const;

    template <class V>
    void Fields(V& v) {
        v("AudioSourceParent", AudioSourceParent);
        v("minPlayTime", minPlayTime);
        v("maxPlayTime", maxPlayTime);
    }

private:
    std::vector<AudioSource*> Sources() const;
    Routine DelayedCheer(AudioSource* source, float delay);

    std::vector<RoutineId> pending_;
};

}  // namespace rl
