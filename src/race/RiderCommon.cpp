/*
 * Feeds race controls into a rider's drivetrain, copies the drivetrain's state to the bike visual,
 * and handles the body and crash objects of a fall. The braking and riding functions come in
 * pairs: the short form samples the touch input through LiveControls and forwards to the form
 * taking recorded controls, so both sources run the same code. Nothing here keeps state between
 * calls; the results live in the objects passed in.
 */
#include "race/RiderCommon.h"

#include <algorithm>

#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/SkinSetting.h"
#include "race/InputManager.h"
#include "race/GamePlayCanvasManager.h"

namespace rl {

RecordedControls LiveControls() {
    const InputManager* input = InputManager::Instance;
    if (!input) return {};
    // Filled by position, so this order must match RecordedControls. With no input manager the
    // caller gets a default-constructed record instead.
    return {input->isConPress, input->isTangGa, input->isBrake, input->wheelieSliderValue};
}

namespace {

// The drivetrain takes the slider's recent drop and does not use it; it is passed as it is.
float LiveSliderDrop() {
    const InputManager* input = InputManager::Instance;
    return input ? input->deltaWheelieValue : 0.f;
}

}  // namespace

void BrakeWithControls(XeController& xe) { BrakeWithControls(xe, LiveControls()); }

void BrakeWithControls(XeController& xe, const RecordedControls& controls) {
    // Clutch and throttle are forced off and the brake on; of the controls only the slider counts.
    xe.OnChay(false, false, true, controls.slider, LiveSliderDrop());
}

void RideWithControls(XeController& xe, bool isFalldown) { RideWithControls(xe, isFalldown, LiveControls()); }

void RideWithControls(XeController& xe, bool isFalldown, const RecordedControls& controls) {
    if (isFalldown) {
        // The step runs before the resets, so whatever speed, RPM or gear it leaves is overwritten
        // on each call while the bike is down.
        xe.OnChay(false, false, controls.brake, controls.slider, LiveSliderDrop());
        xe.currentSpeed = 0.f;
        xe.ResetRPM();
        xe.CurrentGear = 1;
    } else {
        xe.OnChay(controls.clutch, controls.throttle, controls.brake, controls.slider, LiveSliderDrop());
    }
}

std::shared_ptr<XeInformationSO> CatalogueEntryFor(int xeIndex) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!catalogue || catalogue->Length() == 0) return nullptr;
    // With 5 entries, index 7 gives entry 4 and -1 gives entry 0. The empty check above must stay,
    // because std::clamp is undefined when the upper bound is below the lower.
    return catalogue->getXeInformationSO(std::clamp(xeIndex, 0, catalogue->Length() - 1));
}

void CopyDriveToVisual(const XeController& xe, SkinSetting& skin) {
    skin.RPM = xe.outputRPM;
    skin.phanTramRPM = xe.output_PhanTramRPM;
    skin.moveSpeed = xe.currentSpeed;
    skin.RearFrictionValue = xe.RearTireFriction;
    skin.isWheelie = xe.isWheelie;
    skin.isUpStandWheelie = xe.isUpStandWheelie;
    skin.wheelieAngle = xe.wheelieAngle;
}

void SetRiderBodyDown(GameObject& rider, bool down) {
    Rigidbody* rig = rider.GetComponent<Rigidbody>();
    if (rig) {
        rig->setUseGravity(!down);
        rig->setIsKinematic(down);
        if (down) {
            rig->setVelocity(Vec3{0.f});
            rig->setAngularVelocity(Vec3{0.f});
        }
    }
    // The body's own shape: colliders on the rider and on children that are not separate bodies.
    for (Collider* c : rider.GetComponentsInChildren<Collider>(true)) {
        // Colliders of child bodies keep their trigger flag. With no Rigidbody on the rider, rig
        // is null and only colliders attached to no body match.
        if (c->attachedRigidbody() == rig) c->isTrigger = down;
    }
}

CrashObjects SpawnCrashObjects(Scene& scene, const Transform& rider, const Transform* ragdollAt,
                               const char* bikeTemplate, const char* ragdollTemplate) {
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    Transform* parent = screen ? screen->gameplaySpawnTransform() : nullptr;
    const Transform& seat = ragdollAt ? *ragdollAt : rider;
    CrashObjects made;
    // The offset is along world +Z, not the rider's own forward, so a rider turned sideways at z
    // 50 still gets the bike at z 52.
    made.bike = Templates::Instantiate(scene, bikeTemplate, rider.position() + kWorldForward * 2.f, rider.rotation(), parent);
    made.ragdoll = Templates::Instantiate(scene, ragdollTemplate, seat.position(), seat.rotation(), parent);
    return made;
}

}  // namespace rl
