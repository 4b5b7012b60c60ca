#include "race/CrowdGroup.h"

#include <algorithm>

#include "frontend/MusicSoundSO.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::vector<AudioSource*> CrowdGroup::Sources() const {
    std::vector<AudioSource*> out;
    if (!AudioSourceParent) return out;
    for (Transform* child : AudioSourceParent->transform().children())
        if (AudioSource* source = child->gameObject().GetComponent<AudioSource>()) out.push_back(source);
    return out;
}

void CrowdGroup::PlayReactionSound() {
    CancelPendingCheers();
    if (!gameObject().activeInHierarchy()) return;  // its routines could not run
    const std::vector<AudioSource*> sources = Sources();
    if (sources.empty()) return;
    const auto sounds = MusicSoundSO::GetLocalFile();
    for (AudioSource* source : sources) {
        // Without a cheer list the source keeps whatever clip its stand was authored with.
        if (sounds) {
            std::string clip = sounds->getRandom_ReactionClip();
            if (!clip.empty()) source->clip = std::move(clip);
        }
        pending_.push_back(StartRoutine(DelayedCheer(source, Random::Range(minPlayTime, maxPlayTime))));
    }
}

void CrowdGroup::CancelPendingCheers() {
    for (RoutineId id : pending_) StopRoutine(id);
    pending_.clear();
}

int CrowdGroup::pendingCheers() const {
    const RoutineScheduler& routines = scene().routines();
    return int(std::count_if(pending_.begin(), pending_.end(), [&](RoutineId id) { return routines.IsRunning(id); }));
}

Routine CrowdGroup::DelayedCheer(AudioSource* source, float delay) {
    co_await WaitForSeconds{delay};
    // The source may have gone with its object while we waited; only play one still in the stand.
    const std::vector<AudioSource*> sources = Sources();
    if (std::find(sources.begin(), sources.end(), source) != sources.end()) source->Play();
}

RL_REGISTER_COMPONENT(CrowdGroup)

}  // namespace rl
