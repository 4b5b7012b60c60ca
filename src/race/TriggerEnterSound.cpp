#include "race/TriggerEnterSound.h"

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Collider.h"
#include "race/FalldownRagdollObjectController.h"

namespace rl {

void TriggerEnterSound::Awake() { audioSource_ = GetComponent<AudioSource>(); }

// Other trigger volumes (a fallen rider's box) are not something to hit.
void TriggerEnterSound::OnTriggerEnter(Collider& other) {
    if (other.isTrigger || other.gameObject().CompareTag(FalldownRagdollObjectController::kRagdollTag)) return;
    if (audioSource_) audioSource_->Play();
}

RL_REGISTER_COMPONENT(TriggerEnterSound)

}  // namespace rl
