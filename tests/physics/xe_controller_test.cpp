// The drivetrain's rules, step by step, on a bike without a physics body.
#include <gtest/gtest.h>

#include <random>

#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "physics/XeController.h"
#include "platform/core/DataFolder.h"
#include "support/TempFolder.h"
#include "platform/ui/Button.h"
#include "race/InGameButton.h"
#include "race/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace rl {
namespace {

// The controller takes no time argument, so expected values assume this fixed step: 50 steps make
// one second, and a rate per second is multiplied by 0.02 per call.
constexpr float kDt = 0.02f;

std::shared_ptr<XeControllerSettingSO> TestSettings() {
    auto s = std::make_shared<XeControllerSettingSO>();
    s->SpeedOnTiresFriction = Curve::Linear(0.f, 0.5f, 1.f, 1.f);
    s->FrictionOnOverflow = Curve::Linear(0.f, 1.f, 1.f, 0.2f);
    s->MoveSpeedScale = 1.f / 3.6f;
    s->Slowdown_On_bopCon = 3000.f;
    s->Slowdown_On_ThaCon = 2500.f;
    s->BrakeForce = 6000.f;
    s->DashForce_OnPer_CluthSentivity = 2.f;
    s->DashForceScaleOnTime = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    s->WheelieForceScale = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    s->WheelieForceScaleOnUpStand = Curve::Linear(0.f, 0.f, 1.f, 0.5f);
    // The stand-up wheelie starts at a larger angle than it ends. The gap between 28 and 35
    // degrees is what keeps the flag from flickering, and the hysteresis test depends on it.
    s->startUpStandAngle = 35.f;
    s->endUpStandAngle = 28.f;
    s->MinWheelieAngle = 4.f;
    s->FalldownAngle = 62.f;
    return s;
}

// The gear table has a leading 0 so that gears count from 1 to 4. Each entry is a share of the 200
// km/h top speed: gear 1 reaches 60 km/h, gear 2 reaches 100 and gear 4 the full 200. The RPM
// range is 9000 above an idle of 1000, which gives the ceiling of 10000.
EngineOption TestEngine(TranmissionType transmission) {
    return EngineOptionBuilder()
        .Properties({EngineType::FourStoke, transmission, InjectionType::FI, CamshaftType::DOHC})
        .Numbers(9000.f, 400.f, 200.f, 1.f, 1.5f)
        .Gears({0.f, 0.3f, 0.5f, 0.7f, 1.f})
        .Curves(Curve::Constant(1.f),                  // free rev-up factor
                Curve::Linear(0.f, -1.f, 1.f, 1.f),    // over-rev zone above half revs
                Curve::Constant(1.f), Curve::Constant(1.f), Curve::Constant(0.05f),
                Curve::Linear(0.f, 1.f, 1.f, 2.f),     // over-rev boosts force
                Curve::Linear(1.f, 0.6f, 4.f, 0.f))    // gear 1 keeps 60 % of an over-rev
        .Build();
}

class Drivetrain : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are registered before the component is created, so the controller finds
        // these whenever it looks them up.
        Resources::Put(XeControllerSettingSO::kPath, TestSettings());
        LogCapture quiet;  // no physics body here, on purpose
        xe = &scene.CreateGameObject("bike").AddComponent<XeController>();
        // Without this call the bike refuses to drive. Tests that loop over cases call it again to
        // return to gear 1 and idle.
        xe->KhoiTaoEngine(TestEngine(TranmissionType::Manual));
    }
    // Drops the test settings from the shared resource cache so that they do not carry over into
    // the next test.
    void TearDown() override { Resources::Clear(); }
    void Step(bool clutch, bool throttle, bool brake = false, float slider = 0.f, int steps = 1) {
        for (int i = 0; i < steps; ++i) xe->OnChay(clutch, throttle, brake, slider, 0.f);
    }
    const XeControllerSettingSO& settings() const { return *xe->xeControllerSettingSO; }

    Scene scene;
    XeController* xe = nullptr;
};

TEST_F(Drivetrain, InitialiserSetsTheBikeOnItsMarks) {
    EXPECT_TRUE(xe->isInitialised());
    EXPECT_EQ(xe->CurrentGear, 1);
    EXPECT_EQ(xe->loadRPM, 1000.f);
    EXPECT_EQ(xe->RearTireFriction, 1.f);
    EXPECT_EQ(xe->currentSpeed, 0.f);
}

// The threshold is strict: exactly 0.99 gives no dash. The shift itself succeeds either way, but a
// shift without a dash also clears the over-rev, while a dash keeps it.
TEST_F(Drivetrain, DashNeedsMoreThanNinetyNinePerCentAtTheShift) {
    struct Case {
        float phanTramRPM;
        bool dash;
    };
    for (Case c : {Case{0.99f, false}, Case{0.9901f, true}}) {
        xe->KhoiTaoEngine(TestEngine(TranmissionType::Manual));
        xe->currentSpeed = 60.f;
        xe->OverFlowTimes = 0.5f;
        xe->PhanTramRPM = c.phanTramRPM;
        xe->UpGear();
        EXPECT_EQ(xe->CurrentGear, 2);
        EXPECT_EQ(xe->dashTime > 0.f, c.dash) << c.phanTramRPM;
        EXPECT_EQ(xe->OverFlowTimes, c.dash ? 0.5f : 0.f) << c.phanTramRPM;
        if (c.dash) {
            // The dash strength is the setting's 2 times the engine's 1.5, so 3.
            EXPECT_EQ(xe->dashValue, settings().DashForce_OnPer_CluthSentivity * 1.5f);
        }
        // The speed stays; the RPM drops to where 60 km/h lies in gear 2 (top 100 km/h).
        EXPECT_NEAR(xe->loadRPM, 1000.f + 9000.f * 0.6f, 0.5f);
    }
}

TEST_F(Drivetrain, ShiftsAtTheEndsOfTheGearboxChangeNothing) {
    xe->CurrentGear = 4;
    xe->loadRPM = 9000.f;
    // The RPM share is high enough for a dash, so an unchanged dash time shows that top gear stops
    // the whole shift and not just the gear number.
    xe->PhanTramRPM = 1.f;
    xe->OverFlowTimes = 0.3f;
    xe->UpGear();
    EXPECT_EQ(xe->CurrentGear, 4);
    EXPECT_EQ(xe->loadRPM, 9000.f);
    EXPECT_EQ(xe->dashTime, 0.f);
    EXPECT_EQ(xe->OverFlowTimes, 0.3f);

    xe->CurrentGear = 1;
    xe->loadRPM = 5000.f;
    xe->DownGear();
    EXPECT_EQ(xe->CurrentGear, 1);
    EXPECT_EQ(xe->loadRPM, 5000.f);
}

TEST_F(Drivetrain, GearChangesClampTheRpmToItsRange) {
    xe->currentSpeed = 0.f;
    xe->UpGear();
    EXPECT_EQ(xe->loadRPM, 1000.f);  // a standing up-shift never goes below idle
    xe->CurrentGear = 3;
    // Unclamped, 140 km/h in gear 2 would be 1000 + 9000 * 1.4 = 13600 RPM, so the expected 10000
    // is the ceiling.
    xe->currentSpeed = 140.f;        // faster than gear 2's top (100)
    xe->DownGear();
    EXPECT_EQ(xe->CurrentGear, 2);
    EXPECT_EQ(xe->loadRPM, 10000.f);
}

// Braking overrides the held throttle: the brake force and the coasting loss add up. With the
// clutch out one step gives 8000 - 8500 * 0.02 = 7830, and with it pulled 8000 - 9000 * 0.02 =
// 7820.
TEST_F(Drivetrain, BrakeWithThrottleHeldLosesBothRatesInOneStep) {
    struct Case {
        bool clutch;
        float slowdown;
    };
    for (Case c : {Case{false, 2500.f}, Case{true, 3000.f}}) {
        xe->KhoiTaoEngine(TestEngine(TranmissionType::Manual));
        xe->isCluth = c.clutch;  // already held, so the step is not a clutch change
        xe->loadRPM = 8000.f;
        xe->unloadRPM = 8000.f;
        Step(c.clutch, true, true);
        EXPECT_FLOAT_EQ(xe->loadRPM, 8000.f - (6000.f + c.slowdown) * kDt) << c.clutch;
    }
}

// The expected 7500 starts from the full 5000 and the full 0.5 over-rev, so the gauge is worked
// out before this step's braking loss and decay are applied.
TEST_F(Drivetrain, OutputRpmUsesTheThrottleAsPressedEvenWhenBraking) {
    xe->loadRPM = 5000.f;
    xe->OverFlowTimes = 0.5f;
    Step(false, true, true);
    // Over-rev 0.5 and the throttle pressed: the gauge flares halfway to the ceiling.
    EXPECT_FLOAT_EQ(xe->outputRPM, 5000.f + (10000.f - 5000.f) * 0.5f);
}

TEST_F(Drivetrain, OutputRpmIsTheLoadRpmWithoutOverRevNeverBelowIdle) {
    xe->loadRPM = 4321.f;
    Step(false, true);
    EXPECT_EQ(xe->outputRPM, 4321.f);
    xe->loadRPM = 0.f;
    // Called directly so that an RPM of 0 reaches the calculation without the rest of a step
    // changing it first.
    xe->OutputRPMcaculate(false, false);
    EXPECT_EQ(xe->outputRPM, 1000.f);
}

TEST_F(Drivetrain, ReleasingTheClutchCutsTheOverRevButGripFollowsTheWhole) {
    Step(true, true, false, 0.f, 100);  // two seconds of revving on the clutch
    // A fatal check, because the numbers after it all start from a full over-rev.
    ASSERT_FLOAT_EQ(xe->OverFlowTimes, 1.f);
    Step(false, true);
    EXPECT_NEAR(xe->OverFlowTimes, 0.6f - kDt, 1e-6f);    // cut to gear 1's 60 %, then one step of decay
    // The order inside the step matters: had grip been taken after the cut to 0.6, it would be
    // about 0.52 and not 0.2.
    EXPECT_FLOAT_EQ(xe->RearTireFriction, 0.2f);          // grip from the full over-rev
    EXPECT_EQ(xe->unloadRPM, 1000.f);
}

// The clutch was out after set-up, so this step is the change from released to pulled that
// triggers the clearing. Holding it on later steps lets the over-rev build again.
TEST_F(Drivetrain, PullingTheClutchClearsTheOverRevAtOnce) {
    xe->currentSpeed = 80.f;
    xe->loadRPM = 6000.f;
    xe->OverFlowTimes = 0.8f;
    Step(true, true);
    EXPECT_EQ(xe->OverFlowTimes, 0.f);  // even at speed, before this step's build
    EXPECT_TRUE(xe->isCluth);
}

TEST_F(Drivetrain, StandingAutomaticFillsItsOverRevInHalfASecond) {
    xe->KhoiTaoEngine(TestEngine(TranmissionType::Automatic));
    // 24 steps are 0.48 s, just short of full; the 25th reaches 0.5 s. Neither clutch nor throttle
    // is touched, so standing still is enough for an automatic.
    Step(false, false, false, 0.f, 24);
    EXPECT_LT(xe->OverFlowTimes, 1.f);
    Step(false, false, false, 0.f, 1);
    EXPECT_FLOAT_EQ(xe->OverFlowTimes, 1.f);
}

TEST_F(Drivetrain, SpeedStaysInsideTheGearUnderRandomRiding) {
    // The fixed seed repeats the same ride on every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    std::bernoulli_distribution coin(0.5);
    for (int i = 0; i < 3000; ++i) {
        // The clutch is pulled in about a quarter of the steps, the throttle held in three
        // quarters and the brake in one eighth, so that driving is the usual state.
        const bool clutch = coin(rng) && coin(rng), throttle = coin(rng) || coin(rng), brake = !coin(rng) && !coin(rng) && coin(rng);
        // Up-shifts come more often than down-shifts, so the ride works its way up the gearbox and
        // also tries shifts at its ends.
        if (i % 37 == 0) xe->UpGear();
        if (i % 91 == 0) xe->DownGear();
        const float before = xe->currentSpeed;
        Step(clutch, throttle, brake, 0.5f);
        // The speed limit is checked only while the engine drives the wheel. It must hold even on
        // the step right after a down-shift, when the old speed may lie above the new gear's top.
        if (!clutch && throttle && !brake) {
            EXPECT_LE(xe->currentSpeed, xe->maxSpeedAtGear) << "step " << i;
        }
        // With the clutch out and no drive, speed may only fall or stay. It is compared with the
        // value taken after any shift, just before the step.
        if (!clutch && (!throttle || brake)) {
            EXPECT_LE(xe->currentSpeed, before) << "step " << i;
        }
        EXPECT_GE(xe->loadRPM, 1000.f);
        EXPECT_LE(xe->loadRPM, 10000.f);
        EXPECT_GE(xe->CurrentGear, 1);
        EXPECT_LE(xe->CurrentGear, 4);
    }
}

TEST_F(Drivetrain, LaunchBuildsSpeedAndMovesTheBikeAlongZ) {
    // 0.8 s of revving with the clutch pulled, then 2 s of driving with it released. Steering is 0
    // throughout, so x must stay exactly 0.
    Step(true, true, false, 0.f, 40);
    Step(false, true, false, 0.f, 100);
    EXPECT_GT(xe->currentSpeed, 30.f);
    EXPECT_GT(xe->transform().position().z, 5.f);
    EXPECT_EQ(xe->transform().position().x, 0.f);
}

// A pitch of -30 and one of 30 both read as 30. That is above the 4 degree wheelie minimum, and 63
// is just past the 62 degree fall limit.
TEST_F(Drivetrain, WheelieAngleIsSymmetricAndDrivesTheFlags) {
    for (float pitch : {-30.f, 30.f}) {
        xe->transform().setEulerAngles({pitch, 0.f, 0.f});
        Step(false, false);
        EXPECT_NEAR(xe->wheelieAngle, 30.f, 1e-3f) << pitch;
        EXPECT_TRUE(xe->isWheelie);
    }
    xe->transform().setEulerAngles({-63.f, 0.f, 0.f});
    Step(false, false);
    EXPECT_TRUE(xe->CatchesFalldown());
}

TEST_F(Drivetrain, StandUpWheelieHasHysteresis) {
    struct Case {
        float angle;
        bool upStand;
    };
    // Up at 35, stays up down to above 28, down at 28, stays down until 35 again.
    for (Case c : {Case{30.f, false}, Case{35.f, true}, Case{29.f, true}, Case{28.f, false}, Case{34.f, false}}) {
        // Sets the angle by hand and runs only the flag update, since a full step would read the
        // angle from the transform again. The cases share one bike and must run in this order,
        // because each result depends on the flag left by the one before.
        xe->wheelieAngle = c.angle;
        xe->VaribleCaculate();
        EXPECT_EQ(xe->isUpStandWheelie, c.upStand) << c.angle;
    }
}

TEST_F(Drivetrain, PlayerSetUpPicksTheTouchLayoutByTransmission) {
    GameObject& clutch = scene.CreateGameObject("clutch");
    clutch.AddComponent<InGameButton>();
    GameObject& up = scene.CreateGameObject("up");
    up.AddComponent<Button>();
    GameObject& down = scene.CreateGameObject("down");
    down.AddComponent<Button>();
    LogCapture quiet;  // the rest of the race screen is not here
    auto& input = scene.CreateGameObject("input").AddComponent<InputManager>();
    input.conButton = &clutch;
    input.nextGearButton = &up;
    input.preGearButton = &down;
    // The automatic goes first and hides the three controls; the manual set-up then has to show
    // them again, so hiding is not permanent.
    xe->KhoiTao(TestEngine(TranmissionType::Automatic));
    EXPECT_FALSE(clutch.activeSelf() || up.activeSelf() || down.activeSelf());
    EXPECT_EQ(xe->unOverflowTimes, 0.f);
    xe->KhoiTao(TestEngine(TranmissionType::Manual));
    EXPECT_TRUE(clutch.activeSelf() && up.activeSelf() && down.activeSelf());
}

TEST_F(Drivetrain, SetUpFromTheSavesUsesTheChosenBikeAndItsLevels) {
    test::TempFolder data;
    // Redirected before the save system exists, so that its files go to the temporary folder and
    // not to a real player's data.
    SetDataFolderOverride(data.path());
    auto& saves = scene.CreateGameObject("saves").AddComponent<SaveLoadSystem>();
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue);
    saves.playerData().XeDangChon = 4;
    saves.AddAbilityLevel(4, AbilityType::MaxSpeed);  // no points to spend: a caller error, but visible
    // A copy of the levels, so that both bikes below are compared against the same values.
    const auto levels = *saves.getCurrentChosenBikeInf()->getAbilityVarible();

    xe->KhoiTao();
    auto chosen = catalogue->getXeInformationSO(4);
    EXPECT_EQ(xe->engineOption.MaxSpeed(), chosen->getAdjustEngineOption(levels).MaxSpeed());
    // Compares addresses: levels change numbers such as the top speed, but the gear table is still
    // the catalogue's own object.
    EXPECT_EQ(&xe->engineOption.gearOption(), &chosen->StandardEngineOption().gearOption());

    xe->KhoiTaoForAI(0);  // the rival rides bike 0 with the player's levels
    auto rival = catalogue->getXeInformationSO(0);
    EXPECT_EQ(xe->engineOption.MaxSpeed(), rival->getAdjustEngineOption(levels).MaxSpeed());
    EXPECT_EQ(xe->CurrentGear, 1);
    EXPECT_EQ(xe->loadRPM, 1000.f);
    // The fixture's TearDown does not undo the override, so the test clears it itself.
    SetDataFolderOverride({});
}

TEST_F(Drivetrain, UninitialisedBikeRefusesToDriveWithoutCrashing) {
    // Created before the bike so that the error logged on creation is counted too.
    LogCapture log;
    XeController& bare = scene.CreateGameObject("bare").AddComponent<XeController>();
    bare.OnChay(true, true, false, 0.5f, 0.f);
    bare.UpGear();
    bare.OnChay(true, true, false, 0.5f, 0.f);
    // Still 0 and not the idle 1000, because the engine set-up never ran and the refused calls
    // changed nothing.
    EXPECT_EQ(bare.loadRPM, 0.f);
    EXPECT_EQ(log.errorCount(), 2);  // no body (on creation), and cannot drive (once)
}

}  // namespace
}  // namespace rl
