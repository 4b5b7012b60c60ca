#pragma once
// The race's cameras, one per scene: owns the chase camera, switches it by camera mode, sets
// it up when the own bike spawns, lets it glide on after a fall, and ticks it. Nothing moves
// unless the front end's live state is the race.
#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Types.h"
#include "presentation/CameraMode.h"

namespace rl {

class TPScamera_Controller;
class Transform;

// What the cameras need of the own rider in a network race.
struct OwnNetworkRiderView {
    Vec3 position{0.f};
    float currentSpeed = 0.f;  // km/h
};

class GameplayCameraController : public Component, public SceneInstance<GameplayCameraController> {
    RL_COMPONENT(GameplayCameraController)
public:
    TPScamera_Controller* backCameraController = nullptr;
    bool isKeepOffset = false;        // following the bike; false after a fall
    float TowardSpeed = 0.f;          // glide speed after a fall, units per second
    bool isEnablePostProcessing = false;
    bool isNetworkPlay = false;
    CameraMode currentMode = CameraMode::Off;

    // Set by the network race: the own network rider, or nothing while it does not exist.
    static inline std::function<std::optional<OwnNetworkRiderView>()> FindOwnNetworkRider;

    // Race-start set-up: back mode, chase camera shown, match kind and post-processing noted.
    void KhoiTaoDauGame();
    // Places the chase camera and makes it follow TPS_followPivot. FPS_viewTransform is taken
    // for the first-person eye point and not used yet.
    void SetCameraOffset(Vec3 TPS_cameraPosition, Transform* TPS_followPivot, Transform* FPS_viewTransform);
    void SetToFalldownCamera(float falldownSpeed);
    // Shows the chase camera for back, hides it otherwise; currentMode stays.
    void SetCameraMode(CameraMode camMode);
    // Toggles back and front (the race screen's camera button).
    void SwitchCamera();

    // True while the front end's live state is the race.
    static bool IsRaceLive();

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("backCameraController", backCameraController);
        v("isKeepOffset", isKeepOffset);
        v("TowardSpeed", TowardSpeed);
        v("isEnablePostProcessing", isEnablePostProcessing);
        v("isNetworkPlay", isNetworkPlay);
        v("currentMode", currentMode);
    }
};

}  // namespace rl
