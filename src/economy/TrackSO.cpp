/*
 * Loads the track list and picks entries from it by index or at random.
 */
#include "economy/TrackSO.h"

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::string TrackItem::templatePath() const { return std::string(TrackSO::kTrackTemplateFolder) + "/" + fileName; }

std::shared_ptr<TrackSO> TrackSO::GetLocalFile() { return Resources::Load<TrackSO>(kPath); }

// The empty test must come first, as clamping needs an entry to land on. With five tracks, 9 gives
// the last and -1 the first.
const TrackItem* TrackSO::getTrackItem(int index) const {
    if (TrackItems.empty()) return nullptr;
    if (index >= Length()) index = Length() - 1;
    if (index < 0) index = 0;
    return &TrackItems[size_t(index)];
}

int TrackSO::getRandomTrackIndex() const { return Random::Range(0, Length()); }

RL_REGISTER_RESOURCE(TrackSO)

}  // namespace rl
