#pragma once
// A recorded run drawn beside the race: the bike and rider of the recording, see-through, in
// the player's lane, put where the recording had them at the player's race time. Drawn from
// the recorded states, never simulated, so it cannot collide with anything. It also works
// out the live gap to the player. The replay viewer uses it solid, on its own clock.
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Types.h"
#include "race/replay/RaceRecording.h"

namespace rl {

class Scene;
class SkinSetting;
class Transform;

class GhostRider : public Component, public SceneInstance<GhostRider> {
    RL_COMPONENT(GhostRider)
public:
    static constexpr float kGhostAlpha = 0.35f;

    // Made under `parent` (the race's spawn parent), its lane and start line taken from
    // `laneStart`: the place and turn of a bike standing on the start line's lane.
    static GhostRider& Spawn(Scene& scene, Transform* parent, std::shared_ptr<const RaceRecording> recording,
                             Vec3 laneStart, Quat laneTurn, float startLineZ, bool translucent);

    std::shared_ptr<const RaceRecording> recording;
    bool translucent = true;
    // True: the player's race time moves it; false: ShowAt does.
    bool followsPlayer = true;

    // Puts it where the recording was at this many seconds after its start signal.
    void ShowAt(float raceTime);
    const DrawnState& shown() const { return shown_; }
    // Player's race time minus the recording's at the player's distance: below 0 the player is
    // ahead. None before the start signal.
    std::optional<float> gap() const { return gap_; }

    void Start() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V&) {}

private:
    void LoadVisual();
    void MakeSeeThrough(GameObject& root) const;
    void UpdateGap();

    Vec3 laneStart_{0.f};
    Quat laneTurn_{};
    float startLineZ_ = 0.f;
    SkinSetting* skin_ = nullptr;
    DrawnState shown_;
    std::optional<float> gap_;
};

}  // namespace rl
