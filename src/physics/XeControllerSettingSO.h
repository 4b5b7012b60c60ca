/*
 * Gathers the limits, rates and curves that XeController reads while it steps a bike. Slowdown and
 * brake rates are per second and scaled there by the step time; curves are evaluated there on live
 * values. With MoveSpeedScale left at its default of 0, only a dash moves the bike.
 */
#pragma once
// Drivetrain settings shared by every bike.
#include <memory>

#include "platform/core/Curve.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class XeControllerSettingSO : public ScriptableObject {
    RL_RESOURCE(XeControllerSettingSO)
    static constexpr const char* kPath = "GAME SETTINGS/XE CONTROLLER SETTING SO";
    static std::shared_ptr<XeControllerSettingSO> GetLocalFile();

    Curve SpeedOnTiresFriction;
    Curve FrictionOnOverflow;
    float MoveSpeedScale = 0.f;
    // RPM lost per second with the clutch pulled.
    float Slowdown_On_bopCon = 0.f;
    float Slowdown_On_ThaCon = 0.f;
    float BrakeForce = 0.f;
    float DashForce_OnPer_CluthSentivity = 0.f;
    // Over the dash time, which starts at 1 and runs down to 0.
    Curve DashForceScaleOnTime;
    Curve WheelieForceScale;
    Curve WheelieForceScaleOnUpStand;
    // Keep above endUpStandAngle: the gap is what holds the up-stand state steady.
    float startUpStandAngle = 0.f;
    float endUpStandAngle = 0.f;
    float MinWheelieAngle = 0.f;
    float FalldownAngle = 0.f;

    template <class V>
    void Fields(V& v) {
        v("SpeedOnTiresFriction", SpeedOnTiresFriction);
        v("FrictionOnOverflow", FrictionOnOverflow);
        v("MoveSpeedScale", MoveSpeedScale);
        v("Slowdown_On_bopCon", Slowdown_On_bopCon);
        v("Slowdown_On_ThaCon", Slowdown_On_ThaCon);
        v("BrakeForce", BrakeForce);
        v("DashForce_OnPer_CluthSentivity", DashForce_OnPer_CluthSentivity);
        v("DashForceScaleOnTime", DashForceScaleOnTime);
        v("WheelieForceScale", WheelieForceScale);
        v("WheelieForceScaleOnUpStand", WheelieForceScaleOnUpStand);
        v("startUpStandAngle", startUpStandAngle);
        v("endUpStandAngle", endUpStandAngle);
        v("MinWheelieAngle", MinWheelieAngle);
        v("FalldownAngle", FalldownAngle);
    }
};

}  // namespace rl
