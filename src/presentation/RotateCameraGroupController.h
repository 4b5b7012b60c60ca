#pragma once
// The showroom camera of a menu state: sits on the rotating root of the state's camera group.
// A sideways drag turns the group about the world vertical, an up or down drag tilts it between
// a low and a high viewpoint, the wheel (or a pinch) slides the camera between a far and a near
// place. Locked groups ease back home when the finger lifts; free ones stay put. Entering a
// state snaps the view home at once.
#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "presentation/CameraRotateType.h"

namespace rl {

class Transform;

class RotateCameraGroupController : public Component {
    RL_COMPONENT(RotateCameraGroupController)
public:
    CameraRotateType rotateType = CameraRotateType::LockDirection;
    float Original_Y_Rotation = 0.f;       // degrees, home yaw of the group
    float Original_X_RotationValue = 0.5f;  // 0..1, home tilt blend
    float Original_ZoomValue = 0.f;         // 0..1, home zoom blend
    float Keep_YRotation_Speed = 90.f;      // degrees per second back toward the home yaw
    float Keep_XRotateValue_Speed = 1.f;    // per second
    float Keep_ZoomValue_Speed = 1.f;       // per second
    Transform* XRotate_Object = nullptr;    // the tilting part of the group
    Transform* XRotate_Top = nullptr;       // its orientation at tilt 1
    Transform* XRotate_Bottom = nullptr;    // and at tilt 0
    Transform* cameraTransform = nullptr;
    Transform* NearZoom_Tranform = nullptr;  // camera place at zoom 1
    Transform* FarZoom_Transform = nullptr;  // and at zoom 0
    float Zoom_Speed = 1.f;       // zoom blend per unit of pinch input per second
    float X_rotate_Speed = 1.f;   // tilt blend per unit of vertical drag per second
    float Y_rotate_Speed = 60.f;  // degrees of yaw per unit of horizontal drag per second
    // Live state.
    float XrotateValue = 0.5f;
    float zoomValue = 0.f;
    Vec2 turnPosition{0.f};

    // Back home at once: the group's yaw, the tilt and the zoom.
    void SetToOriginalRotate();
    // For a zoom slider; kept as given (clamped only where the camera is placed).
    void SetZoomValue(float value) { zoomValue = value; }

    // One frame with these inputs: drag of the frame, pinch or wheel (below 0 zooms in), and
    // whether a finger is on the showroom.
    void Step(Vec2 turn, float zoom, bool keepRotating, float deltaTime);
    // Reads the touch input's showroom values (none in the scene: no input).
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("rotateType", rotateType);
        v("Original_Y_Rotation", Original_Y_Rotation);
        v("Original_X_RotationValue", Original_X_RotationValue);
        v("Original_ZoomValue", Original_ZoomValue);
        v("Keep_YRotation_Speed", Keep_YRotation_Speed);
        v("Keep_XRotateValue_Speed", Keep_XRotateValue_Speed);
        v("Keep_ZoomValue_Speed", Keep_ZoomValue_Speed);
        v("XRotate_Object", XRotate_Object);
        v("XRotate_Top", XRotate_Top);
        v("XRotate_Bottom", XRotate_Bottom);
        v("cameraTransform", cameraTransform);
        v("NearZoom_Tranform", NearZoom_Tranform);
        v("FarZoom_Transform", FarZoom_Transform);
        v("Zoom_Speed", Zoom_Speed);
        v("X_rotate_Speed", X_rotate_Speed);
        v("Y_rotate_Speed", Y_rotate_Speed);
        v("XrotateValue", XrotateValue);
        v("zoomValue", zoomValue);
        v("turnPosition", turnPosition);
    }

private:
    void PlaceTiltAndCamera();
};

}  // namespace rl
