/*
 * Plays a race recording back as a drawn bike and rider. Spawn builds the object and hands it the
 * recording and the lane, then Start loads the skin and shows the first recorded step. ShowAt is
 * the one place that turns a race time into a pose and skin values. With followsPlayer set,
 * LateUpdate drives it from the player's timer and then refreshes the time gap; otherwise the pose
 * changes only when ShowAt is called.
 */
#include "race/replay/GhostRider.h"

#include <cmath>

#include "economy/RacerSkinInformation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/GameController.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"
#include "race/replay/RecordingTimeline.h"

namespace rl {
namespace {

// The bike stands on its rear wheel this far behind its middle; a wheelie turns it about there.
constexpr float kRearAxleBehind = 0.7f;
// A ghost rides a little to the side of the lane's middle: in the lane still, but not hidden
// behind the player's own bike and rider when it is just ahead.
constexpr float kGhostSideOffset = -0.9f;

}  // namespace

GhostRider& GhostRider::Spawn(Scene& scene, Transform* parent, std::shared_ptr<const RaceRecording> recording,
                              Vec3 laneStart, Quat laneTurn, float startLineZ, bool translucent) {
    GameObject& object = scene.CreateGameObject(translucent ? "Ghost Rider" : "Replay Rider", parent);
    object.transform().setPosition(laneStart);
    object.transform().setRotation(laneTurn);
    // LoadVisual looks for this loader among the children, so it has to exist before Start runs.
    scene.CreateGameObject("Skin Loader", &object.transform()).AddComponent<XeSkinLoader>();
    GhostRider& ghost = object.AddComponent<GhostRider>();
    // Start returns early without a recording, so the fields must be filled before it runs.
    ghost.recording = std::move(recording);
    ghost.translucent = translucent;
    ghost.laneStart_ = laneStart;
    ghost.laneTurn_ = laneTurn;
    ghost.startLineZ_ = startLineZ;
    return ghost;
}

void GhostRider::Start() {
    if (!recording) return;
    LoadVisual();
    ShowAt(recording->RaceTimeAtStep(0));
}

void GhostRider::LoadVisual() {
    // Without presentation no skin is loaded. ShowAt still moves the transform, and the gap needs
    // no skin.
    if (scene().presentationCulled()) return;
    XeSkinLoader* loader = gameObject().GetComponentInChildren<XeSkinLoader>();
    if (!loader) return;
    const RecordingHeader& h = recording->header;
    loader->LoadSkin(h.bike, h.skinIndex);
    skin_ = loader->getSkinSetting();
    if (skin_) skin_->KhoiTaoRacer(RacerSkinInformation(h.riderLook[0], h.riderLook[1], h.riderLook[2], h.riderLook[3],
                                                        h.riderLook[4]),
                                   false);
    // Drawn only: nothing of it takes part in the physics.
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->setEnabled(false);
    // Kinematic bodies ignore gravity and forces, so they cannot drift from the pose ShowAt sets.
    for (Rigidbody* b : gameObject().GetComponentsInChildren<Rigidbody>(true)) b->setIsKinematic(true);
    // Comes after LoadSkin, since it changes only the meshes present at the time of the call.
    if (translucent) MakeSeeThrough(gameObject());
}

void GhostRider::MakeSeeThrough(GameObject& root) const {
    for (MeshRenderer* mesh : root.GetComponentsInChildren<MeshRenderer>(true)) {
        // The minimum leaves a part that is already fainter than kGhostAlpha as it is.
        mesh->material.color.w = std::min(mesh->material.color.w, kGhostAlpha);
        mesh->castShadows = false;
    }
}

void GhostRider::ShowAt(float raceTime) {
    if (!recording) return;
    shown_ = StateAt(*recording, raceTime);
    // Nose up is a turn about the lane's right axis, the rear axle staying on the ground.
    const float pitch = -shown_.wheelieAngle * 3.14159265f / 180.f;
    const Quat turn = laneTurn_ * glm::angleAxis(pitch, Vec3{1.f, 0.f, 0.f});
    const Vec3 forward = laneTurn_ * Vec3{0.f, 0.f, 1.f};
    const Vec3 side = laneTurn_ * Vec3{translucent ? kGhostSideOffset : 0.f, 0.f, 0.f};
    // The recorded distance counts from the start line, while laneStart_ may lie off it. In an
    // unturned lane with laneStart_ at z 10, the line at 12 and 100 covered, the axle is at 111.3
    // and the bike's middle at 112. At a 90 degree wheelie the middle would stand 0.7 above the
    // axle, still at z 111.3.
    const Vec3 axle = laneStart_ + side + forward * (startLineZ_ - laneStart_.z + shown_.distance - kRearAxleBehind);
    transform().setPosition(axle + turn * Vec3{0.f, 0.f, kRearAxleBehind});
    transform().setRotation(turn);
    if (skin_ && !skin_->isDestroyed()) {
        skin_->RPM = shown_.rpm;
        // Maps 1000 RPM to 0, 5500 to 0.5 and 10000 to 1; values outside that range are not
        // clamped.
        skin_->phanTramRPM = (shown_.rpm - 1000.f) / 9000.f;
        skin_->moveSpeed = shown_.speed;
        skin_->wheelieAngle = shown_.wheelieAngle;
        // The angle is in degrees, so a lift of 1 degree or less does not count as a wheelie.
        skin_->isWheelie = shown_.wheelieAngle > 1.f;
        skin_->RearFrictionValue = 1.f;
    }
    // A fall shows as the bike gone until it is put back.
    if (skin_ && !skin_->isDestroyed()) skin_->gameObject().SetActive(!shown_.fallen);
}

void GhostRider::LateUpdate() {
    if (!recording || !followsPlayer) return;
    const PlayerController* player = PlayerController::Instance;
    // Until the start signal the ghost is held at race time 0.
    ShowAt(player && player->DebaSignal ? player->timer : 0.f);
    UpdateGap();
}

// The gap is the player's time minus the recording's, so a negative value means the player is
// ahead.
void GhostRider::UpdateGap() {
    const PlayerController* player = PlayerController::Instance;
    const GameController* game = GameController::Instance;
    if (!player || !player->DebaSignal) {
        // No gap exists before the signal; clearing it also drops one left from earlier.
        gap_.reset();
        return;
    }
    if (player->playerState == PlayerState::Done && game && recording->result.finished) {
        // Once both have finished, the final times decide: 12.30 against 12.53 gives -0.23. If the
        // recording did not finish, the comparison by distance below goes on.
        gap_ = game->missionRaceResult().time - recording->result.time;
        return;
    }
    const TrackItemSetting* track = game ? game->trackItemSetting : nullptr;
    // The track's own start line is preferred; the one given to Spawn is the fallback.
    const float startZ = track && track->VachXuatPhatTransform ? track->VachXuatPhatTransform->position().z : startLineZ_;
    const float distance = player->transform().position().z - startZ;
    if (const auto at = TimeAtDistance(*recording, distance)) {
        // Compares times at the same place: a player at 5.0 s where the recording passed at 5.4 s
        // has a gap of -0.4.
        gap_ = player->timer - *at;
    } else {
        // With no recorded time for this distance, the gap runs from the recording's end and grows
        // with the player's timer: 20.0 against an end of 18.5 is +1.5.
        gap_ = player->timer - EndTime(*recording);
    }
}

RL_REGISTER_COMPONENT(GhostRider)

}  // namespace rl
