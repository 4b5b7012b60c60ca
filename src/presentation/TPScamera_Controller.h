#pragma once
// The race's chase camera: holds a fixed offset from a follow point on the own bike, either
// rigidly or easing toward it while looking at the bike, glides on forward after a fall, and
// sets the screen post-processing strength by the own bike's speed. It does not tick by
// itself: GameplayCameraController runs its physics-step and after-frame parts, so both
// cameras of the rig share one notion of mode and fall state.
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Types.h"

namespace rl {

class FollowPivotGuard;
class GameObject;
class GameplayCameraController;
class PostProcessVolume;
class Transform;

class TPScamera_Controller : public Component {
    RL_COMPONENT(TPScamera_Controller)
public:
    bool smoothCamera = true;
    float SmoothValue = 0.2f;  // share of the remaining gap closed per physics step, 0..1
    Vec3 derisedPosition{0.f};
    GameObject* cameraObject = nullptr;
    float minDistance = 300.f;   // far clip at render distance 0
    float maxDistance = 1500.f;  // far clip at render distance 1
    PostProcessVolume* PP_volume = nullptr;
    Curve PP_Weight_OnSpeed;     // own bike speed (km/h) to volume weight
    Transform* FollowPivot = nullptr;
    Vec3 OffSetPosition{0.f};

    ~TPScamera_Controller() override;

    // Puts the camera at cameraPosition, follows followPivot at the offset it now has and
    // sets the far clip from the player's render distance.
    void SetFollowPivot(Vec3 cameraPosition, Transform* followPivot);
    void EnableCamera();
    void DisableCamera();

    // Run by the owning GameplayCameraController from its FixedUpdate and LateUpdate.
    void CameraFixedStep(const GameplayCameraController& owner, float fixedDeltaTime);
    void CameraLateStep(const GameplayCameraController& owner);

    // The moved object: cameraObject, or this object when none is set.
    Transform& cameraTransform() const;

    template <class V>
    void Fields(V& v) {
        v("smoothCamera", smoothCamera);
        v("SmoothValue", SmoothValue);
        v("derisedPosition", derisedPosition);
        v("cameraObject", cameraObject);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
        v("PP_volume", PP_volume);
        v("PP_Weight_OnSpeed", PP_Weight_OnSpeed);
        v("FollowPivot", FollowPivot);
        v("OffSetPosition", OffSetPosition);
    }

    // From now on FollowPivot is forgotten when its object is destroyed (the bike goes
    // between races while the rig stays). Idempotent.
    void WatchFollowPivot();

private:
    friend class FollowPivotGuard;
    FollowPivotGuard* guard_ = nullptr;
};

}  // namespace rl
