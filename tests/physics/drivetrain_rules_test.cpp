// The drivetrain's rates and rules one step at a time, each expected number worked out by hand
// from the rule on a bike whose curves are flat or straight lines, so a changed constant shows.
#include <gtest/gtest.h>

#include "physics/XeController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace rl {
namespace {

constexpr float kDt = 0.02f;           // the scene's physics step
constexpr float kDuration = 1.5f;      // OverflowDuration
constexpr float kTps = 9000.f;         // TPS_Acceleration
constexpr float kMaxForce = 4000.f;    // MaxEngineForce (400) x 10
constexpr float kMaxSpeed = 200.f;     // gear tops 60, 100, 140, 200

std::shared_ptr<XeControllerSettingSO> Settings() {
    auto s = std::make_shared<XeControllerSettingSO>();
    s->SpeedOnTiresFriction = Curve::Linear(0.f, 0.5f, 1.f, 1.f);
    s->FrictionOnOverflow = Curve::Linear(0.f, 1.f, 1.f, 0.2f);
    s->MoveSpeedScale = 1.f / 3.6f;
    s->Slowdown_On_bopCon = 3000.f;
    s->Slowdown_On_ThaCon = 2500.f;
    s->BrakeForce = 6000.f;
    s->DashForce_OnPer_CluthSentivity = 2.f;
    s->DashForceScaleOnTime = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    s->WheelieForceScale = Curve::Constant(1.f);
    s->WheelieForceScaleOnUpStand = Curve::Constant(0.5f);
    s->startUpStandAngle = 35.f;
    s->endUpStandAngle = 28.f;
    s->MinWheelieAngle = 4.f;
    s->FalldownAngle = 62.f;
    return s;
}

// Free rev factor 1; the over-rev curve `overRev` everywhere; force factor = speed fraction;
// over-rev scales the force from 1 (none) to 3 (full); every gear keeps the whole over-rev.
EngineOption Engine(TranmissionType transmission, float overRev = 0.5f) {
    return EngineOptionBuilder()
        .Properties({EngineType::FourStoke, transmission, InjectionType::FI, CamshaftType::DOHC})
        .Numbers(kTps, kMaxForce / 10.f, kMaxSpeed, kDuration, 1.5f)
        .Gears({0.f, 0.3f, 0.5f, 0.7f, 1.f})
        .Curves(Curve::Constant(1.f), Curve::Constant(overRev), Curve::Linear(0.f, 0.f, 1.f, 1.f), Curve::Constant(1.f),
                Curve::Constant(0.05f), Curve::Linear(0.f, 1.f, 1.f, 3.f), Curve::Constant(1.f))
        .Build();
}

class DrivetrainRules : public ::testing::Test {
protected:
    void SetUp() override { Resources::Put(XeControllerSettingSO::kPath, Settings()); }
    void TearDown() override { Resources::Clear(); }

    // A bike without a physics body unless asked for one; the transform is moved instead.
    XeController& Bike(const EngineOption& engine, bool withBody = false) {
        LogCapture quiet;
        GameObject& object = scene.CreateGameObject("bike " + std::to_string(++made));
        if (withBody) object.AddComponent<Rigidbody>();
        XeController& xe = object.AddComponent<XeController>();
        xe.KhoiTaoEngine(engine);
        return xe;
    }

    Scene scene;
    int made = 0;
};

// Clutch already held (not the first pulled step), load RPM 5500: half revs, so the clutch
// speed is 0.5 x gear 1's top of 60 whatever this step does to the load RPM.
TEST_F(DrivetrainRules, ClutchHeldRevsTheFreeEngineAndFillsOrDrainsTheOverRev) {
    struct Case {
        const char* what;
        bool throttle;
        float overRevCurve, overFlowTimes, unOverflowTimes, unloadRPM;
        float wantOverFlow, wantUnOverflow, wantUnload;
    };
    const Case cases[] = {
        {"in the zone: fills at duration x 3 x curve per second", true, 0.5f, 0.f, 0.7f, 5000.f,
         kDuration * 3.f * 0.5f * kDt, 0.f, 5000.f + kTps * kDt},
        {"out of the zone: drains a full over-rev in one second", true, 0.f, 1.f, 0.f, 5000.f,
         1.f - kDuration * kDt, 0.f, 5000.f + kTps * kDt},
        {"throttle closed under a second: the over-rev stays", false, 0.5f, 1.f, 0.5f, 8000.f,
         1.f, 0.5f + kDt, 8000.f - kTps * kDt},
        {"throttle closed over a second: it drains", false, 0.5f, 1.f, 1.f, 8000.f,
         1.f - kDuration * kDt, 1.f + kDt, 8000.f - kTps * kDt},
    };
    for (const Case& c : cases) {
        XeController& xe = Bike(Engine(TranmissionType::Manual, c.overRevCurve));
        xe.isCluth = true;
        xe.loadRPM = 5500.f;
        xe.OverFlowTimes = c.overFlowTimes;
        xe.unOverflowTimes = c.unOverflowTimes;
        xe.unloadRPM = c.unloadRPM;
        xe.OnChay(true, c.throttle, false, 0.f, 0.f);
        EXPECT_NEAR(xe.OverFlowTimes, c.wantOverFlow, 1e-5f) << c.what;
        EXPECT_NEAR(xe.unOverflowTimes, c.wantUnOverflow, 1e-5f) << c.what;
        EXPECT_NEAR(xe.unloadRPM, c.wantUnload, 1e-2f) << c.what;
        EXPECT_NEAR(xe.loadRPM, 5500.f - 3000.f * kDt, 1e-2f) << c.what;
        EXPECT_NEAR(xe.currentSpeed, 0.5f * 60.f, 1e-4f) << c.what << ": speed from the fraction at the step's start";
    }
}

// Clutch released and already out. Load RPM 10000 keeps the target speed (gear 1's top, 60)
// above the speed set, so only the rules under test change the over-rev.
TEST_F(DrivetrainRules, InGearTheOverRevDecaysByTransmission) {
    struct Case {
        const char* what;
        TranmissionType transmission;
        bool throttle;
        float speed, overFlowTimes, want;
    };
    const Case cases[] = {
        {"throttle open: one second per second", TranmissionType::Manual, true, 30.f, 1.f, 1.f - kDt},
        {"manual, throttle closed: 3 per second", TranmissionType::Manual, false, 30.f, 1.f, 1.f - 3.f * kDt},
        {"automatic rolling: 5 durations per second", TranmissionType::Automatic, false, 30.f, kDuration,
         kDuration - 5.f * kDuration * kDt},
        {"automatic standing: fills at 2 durations per second", TranmissionType::Automatic, false, 0.f, 0.f,
         2.f * kDuration * kDt},
    };
    for (const Case& c : cases) {
        XeController& xe = Bike(Engine(c.transmission));
        xe.loadRPM = c.speed > 0.f ? 10000.f : 1000.f;
        xe.currentSpeed = c.speed;
        xe.OverFlowTimes = c.overFlowTimes;
        xe.OnChay(false, c.throttle, false, 0.f, 0.f);
        EXPECT_NEAR(xe.OverFlowTimes, c.want, 1e-5f) << c.what;
    }
}

TEST_F(DrivetrainRules, ForceTakesTheSpeedFractionButNeverLessThanTheGearsLowerBound) {
    struct Case {
        const char* what;
        int gear;
        float speed, overFlowTimes, want;
    };
    const Case cases[] = {
        {"gear 1 standing: its bound is 0", 1, 0.f, 0.f, 0.f},
        {"gear 2 standing pulls as at its bound, 0.3", 2, 0.f, 0.f, kMaxForce * 0.3f},
        {"gear 2 above its bound: 80 of 200", 2, 80.f, 0.f, kMaxForce * 0.4f},
        {"gear 3 below its bound pulls as at 0.5", 3, 40.f, 0.f, kMaxForce * 0.5f},
        {"half an over-rev doubles it", 2, 80.f, 0.5f * kDuration, kMaxForce * 0.4f * 2.f},
        {"never above 10 x the engine force", 4, 180.f, kDuration, kMaxForce},
    };
    for (const Case& c : cases) {
        XeController& xe = Bike(Engine(TranmissionType::Manual));
        xe.CurrentGear = c.gear;
        xe.currentSpeed = c.speed;
        xe.OverFlowTimes = c.overFlowTimes;
        xe.VaribleCaculate();
        EXPECT_NEAR(xe.currentForce, c.want, 0.05f) << c.what;
    }
}

TEST_F(DrivetrainRules, MovementIsSpeedTimesGripPlusTheDash) {
    struct Case {
        const char* what;
        bool throttle;
        float friction, loadRPM, speed, dashValue, dashTime, wantZ, wantDashTime;
    };
    // Grip recovers by 1 x dt before the move; the grip curve is 0.5 + 0.5 x grip. Throttle
    // closed ends the dash; in gear under throttle it runs down twice per step.
    const Case cases[] = {
        {"half grip, coasting", false, 0.5f, 10000.f, 36.f, 3.f, 1.f,
         36.f * (0.5f + 0.5f * (0.5f + kDt)) / 3.6f * kDt, 0.f},
        {"full grip under throttle with a dash", true, 1.f, 1000.f + 0.6f * 9000.f, 0.f, 3.f, 1.f,
         (0.6f * 60.f / 3.6f + 3.f * (1.f - kDt)) * kDt, 1.f - 2.f * kDt},
    };
    for (const Case& c : cases) {
        XeController& xe = Bike(Engine(TranmissionType::Manual));
        xe.RearTireFriction = c.friction;
        xe.loadRPM = c.loadRPM;
        xe.currentSpeed = c.speed;
        xe.dashValue = c.dashValue;
        xe.dashTime = c.dashTime;
        const float z = xe.transform().position().z;
        xe.OnChay(false, c.throttle, false, 0.f, 0.f);
        EXPECT_NEAR(xe.transform().position().z - z, c.wantZ, 1e-5f) << c.what;
        EXPECT_NEAR(xe.dashTime, c.wantDashTime, 1e-6f) << c.what;
    }
}

// The speed climbs 1 km/h per physics step; sampled every 0.1 s that is 5 km/h a sample.
TEST_F(DrivetrainRules, DeltaSpeedIsTheChangeOverATenthOfASecond) {
    XeController& xe = Bike(Engine(TranmissionType::Manual));
    for (int i = 0; i < 40; ++i) {
        xe.currentSpeed += 1.f;
        xe.VaribleCaculate();
    }
    EXPECT_NEAR(xe.deltaSpeed, 0.1f / kDt * 1.f, 1.f);
}

// Entering the no-drive state zeroes the body's velocity once; staying in it leaves it alone.
TEST_F(DrivetrainRules, NoDriveStopsTheBodyOnceOnEntering) {
    struct Step {
        bool clutch, throttle, brake, zeroed;
    };
    const Step steps[] = {
        {false, true, false, false},  // driving
        {false, false, false, true},  // throttle closed: enters no-drive
        {false, false, false, false}, // still there
        {true, true, false, false},   // clutch pulled: still no drive
        {false, true, false, false},  // driving again
        {false, true, true, true},    // the brake: no drive again
    };
    XeController& xe = Bike(Engine(TranmissionType::Manual), true);
    ASSERT_NE(xe.rig, nullptr);
    int n = 0;
    for (const Step& s : steps) {
        xe.rig->setVelocity({0.f, 0.f, 5.f});
        xe.OnChay(s.clutch, s.throttle, s.brake, 0.f, 0.f);
        EXPECT_EQ(xe.rig->velocity().z, s.zeroed ? 0.f : 5.f) << "step " << n;
        ++n;
    }
}

}  // namespace
}  // namespace rl
