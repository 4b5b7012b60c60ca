/*
 * Moves the race camera in two steps driven from outside: the physics step eases it toward the
 * follow point or glides it forward, and the after-frame step pins it in place when smoothing is
 * off. SetFollowPivot comes first, because it records the offset that both steps add to the follow
 * point. The guard and its cameras hold raw pointers to one another, and whichever side dies first
 * clears the link.
 */
#include "presentation/TPScamera_Controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/GraphicSettingSO.h"
#include "race/PlayerController.h"

namespace rl {

// The bike (and with it the follow point) is destroyed between races while the camera rig
// stays; this clears the camera's pointer before the object goes.
class FollowPivotGuard : public SceneSystem {
public:
    explicit FollowPivotGuard(Scene&) {}
    ~FollowPivotGuard() override {
        // The scene system can go before the cameras do; a camera destroyed later would otherwise
        // call Remove on a dead guard.
        for (TPScamera_Controller* c : watched_) c->guard_ = nullptr;
    }
    void Add(TPScamera_Controller* c) {
        if (std::find(watched_.begin(), watched_.end(), c) == watched_.end()) watched_.push_back(c);
    }
    void Remove(TPScamera_Controller* c) { std::erase(watched_, c); }
    void OnObjectDestroyed(GameObject& o) override {
        for (TPScamera_Controller* c : watched_)
            if (c->FollowPivot && &c->FollowPivot->gameObject() == &o) c->FollowPivot = nullptr;
    }

private:
    std::vector<TPScamera_Controller*> watched_;
};

namespace {

std::shared_ptr<GraphicSettingSO> GraphicSettings() {
    return GraphicSettingSO::GetLocalFile();
}

// The own bike's speed, or nothing when that bike does not exist.
std::optional<float> OwnBikeSpeed(const GameplayCameraController& owner) {
    // An empty result differs from a speed of 0: the caller then leaves the volume weight as it
    // was.
    if (owner.isNetworkPlay) {
        if (!GameplayCameraController::FindOwnNetworkRider) return std::nullopt;
        auto rider = GameplayCameraController::FindOwnNetworkRider();
        if (!rider) return std::nullopt;
        return rider->currentSpeed;
    }
    PlayerController* player = PlayerController::Instance;
    XeController* bike = player ? player->Out_XeController() : nullptr;
    if (!bike) return std::nullopt;
    return bike->currentSpeed;
}

}  // namespace

TPScamera_Controller::~TPScamera_Controller() {
    if (guard_) guard_->Remove(this);
}

void TPScamera_Controller::WatchFollowPivot() {
    if (guard_) return;
    guard_ = &scene().System<FollowPivotGuard>();
    guard_->Add(this);
}

Transform& TPScamera_Controller::cameraTransform() const {
    return cameraObject ? cameraObject->transform() : transform();
}

void TPScamera_Controller::SetFollowPivot(Vec3 cameraPosition, Transform* followPivot) {
    WatchFollowPivot();
    Transform& cam = cameraTransform();
    cam.setPosition(cameraPosition);
    FollowPivot = followPivot;
    // Measured after the move, so a camera at (0, 3, -6) and a pivot at (0, 1, 0) give (0, 2, -6).
    // A null pivot leaves the previous offset in place.
    if (FollowPivot) OffSetPosition = cam.position() - FollowPivot->position();

    // Without the settings asset (already logged by the loader) the authored far clip stays.
    Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : GetComponent<Camera>();
    auto settings = GraphicSettings();
    if (camera && settings) {
        float r = settings->CurrentGraphicSetting.RenderDistance;
        // A setting that is not finite counts as full distance. With the default limits, 0.5 gives
        // 300 + 1200 * 0.5 = 900.
        r = std::isfinite(r) ? std::clamp(r, 0.f, 1.f) : 1.f;
        camera->farClipPlane = minDistance + (maxDistance - minDistance) * r;
    }
}

void TPScamera_Controller::EnableCamera() {
    if (cameraObject) cameraObject->SetActive(true);
}

void TPScamera_Controller::DisableCamera() {
    if (cameraObject) cameraObject->SetActive(false);
}

void TPScamera_Controller::CameraFixedStep(const GameplayCameraController& owner, float fixedDeltaTime) {
    if (!GameplayCameraController::IsRaceLive()) return;
    WatchFollowPivot();
    Transform& cam = cameraTransform();
    const bool on = owner.currentMode != CameraMode::Off;

    if (FollowPivot && owner.isKeepOffset && smoothCamera && on) {
        const Vec3 pivot = FollowPivot->position();
        derisedPosition = pivot + OffSetPosition;
        // With 0.2 a gap of 10 shrinks to 8, then 6.4. The share is not scaled by the step length,
        // so another physics rate changes how fast the camera catches up. A value that is not
        // finite gives 0 and the camera holds its place.
        const float share = std::isfinite(SmoothValue) ? std::clamp(SmoothValue, 0.f, 1.f) : 0.f;
        const Vec3 from = cam.position();
        cam.setPosition(from + (derisedPosition - from) * share);

        Vec3 lookTarget = pivot;
        if (owner.isNetworkPlay && GameplayCameraController::FindOwnNetworkRider)
            if (auto rider = GameplayCameraController::FindOwnNetworkRider()) lookTarget = rider->position;
        // Looking at a point the camera sits on has no direction; keep the last orientation.
        if (glm::length(lookTarget - cam.position()) > 1e-4f) cam.LookAt(lookTarget);
    }

    // The glide needs no follow point, so it goes on after the bike is gone. It runs along a fixed
    // axis, not the camera's own heading: speed 10 over a 0.02 s step moves it 0.2.
    if (!owner.isKeepOffset && on && std::isfinite(owner.TowardSpeed))
        cam.setPosition(cam.position() + kForward * (owner.TowardSpeed * fixedDeltaTime));

    if (PP_volume)
        if (auto speed = OwnBikeSpeed(owner)) PP_volume->weight = PP_Weight_OnSpeed.Evaluate(*speed);
}

void TPScamera_Controller::CameraLateStep(const GameplayCameraController& owner) {
    if (!GameplayCameraController::IsRaceLive()) return;
    WatchFollowPivot();
    // Smoothing must be off here and on in the physics step, so the two never both place the
    // camera from the pivot. Only the position is set; the rotation stays as it was.
    if (FollowPivot && owner.isKeepOffset && !smoothCamera && owner.currentMode != CameraMode::Off)
        cameraTransform().setPosition(FollowPivot->position() + OffSetPosition);
}

RL_REGISTER_COMPONENT(TPScamera_Controller)

}  // namespace rl
