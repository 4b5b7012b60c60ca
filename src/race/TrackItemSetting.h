#pragma once
// The root of a track template: where the riders start, the start and finish lines, the
// optional heavy scenery, the crowd stands and one post-processing look per time of day.
// The race screen moves the finish line to the match distance right after spawning the
// track; when the track starts it lights the scene for the match's time of day and the crowd
// starts cheering. The crowd falls quiet (laughs) while the watched rider is down and cheers
// afresh when the rider is back up.
#include <cstdint>
#include <optional>
#include <vector>

#include "economy/Daytime.h"
#include "platform/core/Component.h"

namespace rl {

class CrowdGroup;
class GameObject;
class Transform;

enum class CrowdSoundState : int32_t { Reaction = 0, Laughing = 1 };

class TrackItemSetting : public Component {
    RL_COMPONENT(TrackItemSetting)
public:
    Transform* MasterSpawnTransform = nullptr;   // the local player offline, the room's master online
    Transform* OcSpawnTransform = nullptr;       // the computer rider or the other player
    Transform* VachXuatPhatTransform = nullptr;  // the start line, with its trigger
    Transform* VachDichTransform = nullptr;      // the finish line, with its trigger
    GameObject* PropMesh = nullptr;              // extra scenery, only at full mesh detail
    std::vector<CrowdGroup*> crowdGroup;
    bool isLocalPlay = false;
    GameObject* morningPostVolume = nullptr;
    GameObject* noonPostVolume = nullptr;
    GameObject* afternoonPostVolume = nullptr;
    CrowdSoundState currentCrowdState = CrowdSoundState::Reaction;

    // The finish line goes straight down +Z from the start line, at the match distance
    // (times the race controller's MetterValue).
    void ApplyTrackDistance();
    // The sun takes the match's time-of-day light; only that time's volume is shown, and
    // only when post-processing is on.
    void ApplyDaytime();

    void Start() override;
    void FixedUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("MasterSpawnTransform", MasterSpawnTransform);
        v("OcSpawnTransform", OcSpawnTransform);
        v("VachXuatPhatTransform", VachXuatPhatTransform);
        v("VachDichTransform", VachDichTransform);
        v("PropMesh", PropMesh);
        v("crowdGroup", crowdGroup);
        v("isLocalPlay", isLocalPlay);
        v("morningPostVolume", morningPostVolume);
        v("noonPostVolume", noonPostVolume);
        v("afternoonPostVolume", afternoonPostVolume);
        v("currentCrowdState", currentCrowdState);
    }

private:
    void PlayAllCrowds();
    // Whether the rider the crowd watches is down; none when there is no rider to watch.
    std::optional<bool> WatchedRiderIsDown() const;
};

}  // namespace rl
