/*
 * Loads one skin at Start, poses it at a fixed pitch, then copies the held inputs into it every
 * frame in place of a drivetrain. The skin is asked from the loader each time, so Update follows
 * whichever one the loader currently returns and does nothing while there is none.
 */
#include "presentation/SkinPreviewRider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"

namespace rl {
namespace {
constexpr float kRearAxleZ = -0.7f;  // behind the skin origin
}

void SkinPreviewRider::Start() {
    if (!loader) loader = gameObject().GetComponentInChildren<XeSkinLoader>();
    if (!loader) return;
    // Lift the front about the rear axle: the loader turns, the rear wheel stays put.
    Transform& t = loader->transform();
    const Quat lift = EulerToQuat(Vec3{-pitch, 0.f, 0.f});
    const Vec3 axle{0.f, 0.f, kRearAxleZ};
    t.setLocalRotation(lift);
    // Keeps the axle point fixed under the rotation: at a pitch of 90 the origin moves to (0, 0.7,
    // -0.7).
    t.setLocalPosition(axle - lift * axle);
    loader->LoadSkin(xeIndex, skinIndex);
    SkinSetting* skin = loader->getSkinSetting();
    if (!skin) return;
    if (withRider) skin->KhoiTaoRacer(racer, false);
    skin->PlaySmokeVFX();
}

void SkinPreviewRider::Update() {
    SkinSetting* skin = loader ? loader->getSkinSetting() : nullptr;
    if (!skin) return;
    skin->phanTramRPM = phanTramRPM;
    // Maps 0..1 onto 1000..10000, so 0.5 gives 6000.
    skin->RPM = 1000.f + phanTramRPM * 9000.f;
    skin->isTangGa = isTangGa;
    skin->isBrake = isBrake;
    skin->wheeliePower = wheeliePower;
    skin->moveSpeed = moveSpeed;
    skin->RearFrictionValue = RearFrictionValue;
    // A lift of 4 degrees or less still counts as riding on both wheels.
    skin->isWheelie = pitch > 4.f;
    skin->isUpStandWheelie = isUpStandWheelie;
    skin->wheelieAngle = pitch;
}

RL_REGISTER_COMPONENT(SkinPreviewRider)

}  // namespace rl
