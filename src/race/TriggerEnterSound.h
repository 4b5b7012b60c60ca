#pragma once
// Plays the audio source on its own object when something solid enters its trigger; ragdoll
// parts (tag "Rag doll") and other trigger volumes do not count.
#include "platform/core/Component.h"

namespace rl {

class AudioSource;

class TriggerEnterSound : public Component {
    RL_COMPONENT(TriggerEnterSound)
public:
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

    template <class V>
    void Fields(V&) {}

private:
    AudioSource* audioSource_ = nullptr;
};

}  // namespace rl
