/*
 * Turns drag and zoom input into a yaw on the group and two 0..1 blends, one for tilt and one for
 * zoom. Each Step first applies the tilt and zoom input, then eases a locked group home if no
 * finger holds it, then adds the frame's yaw and finally places the transforms from the blends.
 * The yaw lives in the group's own rotation, while tilt and zoom are kept as numbers that
 * PlaceTiltAndCamera reads.
 */
#include "presentation/RotateCameraGroupController.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "race/InputManager.h"

namespace rl {
namespace {

Quat Yaw(float degrees) { return glm::angleAxis(degrees * kDeg2Rad, kUp); }

// Turns `from` toward `to` by at most `maxDegrees`, never past it.
Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    // A quaternion and its negative are the same rotation, so the absolute value measures the
    // short way. The cap keeps rounding from pushing acos out of its domain.
    const float dot = std::min(1.f, std::abs(glm::dot(from, to)));
    const float angle = 2.f * std::acos(dot) * kRad2Deg;
    // Returning the target here also avoids dividing by a near-zero angle below.
    if (angle <= maxDegrees || angle <= 1e-4f) return to;
    // For 90 degrees apart and a limit of 1.5, the fraction is 1/60 of the way.
    return glm::slerp(from, to, maxDegrees / angle);
}

// Move-toward by |rate|, in the direction the input's sign picks (no input: no move).
float Drive(float value, float input, float speed, float negativeTarget, float positiveTarget, float dt) {
    // The targets are passed as 1 for negative and 0 for positive: an input of -0.5 at speed 1
    // over 0.02 s raises the value by 0.01.
    if (input > 0.f) return StepToward(value, positiveTarget, std::abs(input) * speed * dt);
    if (input < 0.f) return StepToward(value, negativeTarget, std::abs(input) * speed * dt);
    return value;
}

}  // namespace

void RotateCameraGroupController::SetToOriginalRotate() {
    transform().setRotation(Yaw(Original_Y_Rotation));
    XrotateValue = Original_X_RotationValue;
    zoomValue = Original_ZoomValue;
    PlaceTiltAndCamera();
}

void RotateCameraGroupController::Update() {
    const InputManager* input = InputManager::Instance;
    if (!input) {
        // Stepping with no input still lets a locked group ease home.
        Step(Vec2(0.f), 0.f, false, scene().time().deltaTime);
        return;
    }
    Step(input->TurnPosition, input->ZoomValue, input->isKeepRotating, scene().time().deltaTime);
}

void RotateCameraGroupController::Step(Vec2 turn, float zoom, bool keepRotating, float dt) {
    turnPosition = turn;
    // Dragging up lowers the view (toward tilt 0), down raises it.
    XrotateValue = Drive(XrotateValue, turnPosition.y, X_rotate_Speed, 1.f, 0.f, dt);
    // A pinch in (below 0) comes closer.
    zoomValue = Drive(zoomValue, zoom, Zoom_Speed, 1.f, 0.f, dt);
    if (rotateType == CameraRotateType::LockDirection && !keepRotating) {
        transform().setRotation(RotateTowards(transform().rotation(), Yaw(Original_Y_Rotation), Keep_YRotation_Speed * dt));
        XrotateValue = StepToward(XrotateValue, Original_X_RotationValue, Keep_XRotateValue_Speed * dt);
        zoomValue = StepToward(zoomValue, Original_ZoomValue, Keep_ZoomValue_Speed * dt);
    }
    // Multiplying on the left turns about the world vertical, whatever orientation the group has.
    transform().setRotation(Yaw(turnPosition.x * Y_rotate_Speed * dt) * transform().rotation());
    PlaceTiltAndCamera();
}

void RotateCameraGroupController::PlaceTiltAndCamera() {
    if (XRotate_Object && XRotate_Top && XRotate_Bottom) {
        const Quat bottom = XRotate_Bottom->rotation();
        Quat top = XRotate_Top->rotation();
        if (glm::dot(bottom, top) < 0.f) top = -top;  // the short way round
        // Only the copy is clamped, so the stored blend keeps its value; the zoom below works the
        // same way.
        const float t = Clamp01(XrotateValue);
        XRotate_Object->setRotation(glm::normalize(bottom * (1.f - t) + top * t));
    }
    if (cameraTransform && NearZoom_Tranform && FarZoom_Transform) {
        const float t = Clamp01(zoomValue);
        cameraTransform->setPosition(glm::mix(FarZoom_Transform->position(), NearZoom_Tranform->position(), t));
    }
}

RL_REGISTER_COMPONENT(RotateCameraGroupController)

}  // namespace rl
