#include "frontend/MusicSoundSO.h"

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<MusicSoundSO> MusicSoundSO::GetLocalFile() { return Resources::Load<MusicSoundSO>(kPath); }

std::string MusicSoundSO::getRandom_ReactionClip() const {
    if (CrowdReactionClips.empty()) return {};
    // Every cheer of the list can be drawn (the whole range, max exclusive).
    return CrowdReactionClips[size_t(Random::Range(0, int(CrowdReactionClips.size())))];
}

RL_REGISTER_RESOURCE(MusicSoundSO)

}  // namespace rl
