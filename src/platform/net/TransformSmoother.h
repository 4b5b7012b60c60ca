#pragma once
// Where a remote object is drawn between the owner's transform updates. Updates arrive a
// few times a second and late; jumping to each one stutters, so the drawn pose runs on at
// the owner's last speed and closes the gap to the reported pose gradually. A report far
// from the drawn pose (a respawn, a teleport) is taken at once. A report is as old as the way
// from its owner through the server: led by that age at the owner's speed, the pose is drawn
// where the owner is now rather than where it was (on a slow link, metres apart).
#include <deque>
#include <utility>

#include "platform/core/Types.h"

namespace rl {

class TransformSmoother {
public:
    struct Settings {
        float followRate = 12.f;          // 1/s: how quickly the gap to the reported pose closes
        float rotationRate = 14.f;        // 1/s: the same for the rotation
        float maxExtrapolation = 0.25f;   // s: how long the pose runs on past the last report
        float teleportDistance = 8.f;     // m: a report this far off the owner's course is a jump
        float maxSpeed = 150.f;           // m/s: faster velocity estimates are not believed
        float maxLead = 0.5f;             // s: a report older than this is led by this much only
        // s: the owner's speed is taken over at least this span of reports: from one report to the
        // next, a link's jitter makes any speed of them
        float speedWindow = 0.4f;
    };

    TransformSmoother() = default;
    explicit TransformSmoother(Settings settings) : settings_(settings) {}

    // A report of the owner's pose, `secondsSinceLast` after the previous one arrived and
    // `ageSeconds` old on arrival. False (and nothing changes) for a pose that is not finite.
    bool AddSample(Vec3 position, Quat rotation, float secondsSinceLast, float ageSeconds = 0.f);
    // Advances the drawn pose by one frame.
    void Update(float dt);

    bool hasPose() const { return hasPose_; }
    Vec3 position() const { return position_; }
    Quat rotation() const { return rotation_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 targetPosition() const { return target_; }

private:
    Settings settings_;
    bool hasPose_ = false;
    Vec3 position_{0.f}, target_{0.f}, reported_{0.f}, velocity_{0.f};
    Quat rotation_{1.f, 0.f, 0.f, 0.f}, targetRotation_{1.f, 0.f, 0.f, 0.f};
    float sinceSample_ = 0.f;
    float clock_ = 0.f;                         // arrival time of the last report
    std::deque<std::pair<float, Vec3>> recent_;  // reports within the speed window, oldest first
};

}  // namespace rl
