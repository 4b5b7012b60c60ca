// The computer rider and the player's automatic up-shift on the real race scene: shift
// delays and their dash, top gear, a fall cancelling a pending shift, automatic bikes, the
// anti-fall hold.
#include <gtest/gtest.h>

#include "economy/EngineKinds.h"
#include "platform/physics/Rigidbody.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {

using test::kFrame;

constexpr int kManualBike = 0;     // Street 250
constexpr int kAutomaticBike = 1;  // Scooter 150

class AiRider : public test::RaceFixture {
protected:
    // A reference to the live drivetrain, so tests can set its readings as well as read them.
    XeController& aiXe() { return *ai()->Out_XeController(); }
    // Presses fight and runs the countdown out.
    void Start() {
        screen()->OnFightButton();
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // carries on from its next line.
        ASSERT_TRUE(RunUntil([] { return game()->gameControllerState == GameControllerState::Fight; }, 6.f));
    }
};

TEST_F(AiRider, WithNoDelayItShiftsTheFrameAfterReachingTheThresholdWithoutADash) {
    LocalRaceSetup setup;
    setup.bike = kManualBike;
    Prepare(setup);
    // Set between Prepare and Start, so the delay is in place before the first shift falls due.
    ai()->aiProfile.shiftDelayTimes = 0.f;
    Start();
    // Stops on the very frame the wait begins, which is why the gear is still 1 below.
    ASSERT_TRUE(RunUntil([this] { return ai()->isWaitingToShift; }, 10.f));
    EXPECT_GE(aiXe().PhanTramRPM, 0.95f);
    EXPECT_EQ(aiXe().CurrentGear, 1);
    // Even a delay of zero costs one frame: the wait starts in one and the gear changes in the
    // next.
    scene_->Tick(kFrame);
    EXPECT_EQ(aiXe().CurrentGear, 2);
    EXPECT_FALSE(ai()->isWaitingToShift);
    EXPECT_TRUE(ai()->isWheelieContinue);
    EXPECT_EQ(aiXe().dashTime, 0.f);  // shifted below the dash threshold
}

TEST_F(AiRider, ALongDelayHoldsTheGearAtItsTopAndThenShiftsWithADash) {
    Prepare();
    ai()->aiProfile.shiftDelayTimes = 1.5f;
    Start();
    ASSERT_TRUE(RunUntil([this] { return ai()->isWaitingToShift; }, 10.f));
    // 0.1 s short of the delay, so the gear must not have changed yet.
    Run(1.4f);
    EXPECT_EQ(aiXe().CurrentGear, 1);
    // The revs go on climbing past the point where the wait began. This is what earns the dash
    // that the undelayed shift does not get.
    EXPECT_GT(aiXe().PhanTramRPM, 0.99f);
    ASSERT_TRUE(RunUntil([this] { return aiXe().CurrentGear == 2; }, 0.5f));
    EXPECT_GT(aiXe().dashTime, 0.f);
}

TEST_F(AiRider, InTopGearNoShiftWaitStarts) {
    Prepare();
    Start();
    Run(1.f);
    // Gears count from 1, so the number of gears is also the number of the top one.
    aiXe().CurrentGear = aiXe().engineOption.gearLength();
    // Ten seconds, the same span in which the other tests expect a shift wait to begin.
    for (int i = 0; i < 600; ++i) {
        scene_->Tick(kFrame);
        ASSERT_FALSE(ai()->isWaitingToShift) << "frame " << i;
    }
}

TEST_F(AiRider, AFallCancelsAPendingShift) {
    Prepare();
    ai()->aiProfile.shiftDelayTimes = 1.f;
    Start();
    ASSERT_TRUE(RunUntil([this] { return ai()->isWaitingToShift; }, 10.f));
    auto settings = XeControllerSettingSO::GetLocalFile();
    const float angle = settings->FalldownAngle;
    // Any lean exceeds -1000, so the next FixedUpdate counts as a fall without having to ride into
    // one.
    settings->FalldownAngle = -1000.f;
    ai()->FixedUpdate();
    // The settings object is shared, so the angle is put back before the first ASSERT; leaving
    // early with it changed would make later riders fall at once.
    settings->FalldownAngle = angle;
    ASSERT_TRUE(ai()->isFalldown);
    EXPECT_FALSE(ai()->isWaitingToShift);
    // Longer than the one-second delay: a shift that was still pending would have happened by now.
    Run(1.5f);
    EXPECT_EQ(aiXe().CurrentGear, 1);
}

TEST_F(AiRider, AnAutomaticBikeNeitherBlipsNorShiftsButLaunchesWithAFullOverRev) {
    LocalRaceSetup setup;
    setup.bike = kAutomaticBike;
    Prepare(setup);
    ASSERT_EQ(aiXe().engineOption.engineProperties().tranmissionType(), TranmissionType::Automatic);
    screen()->OnFightButton();
    bool blipped = false;
    while (game()->gameControllerState == GameControllerState::WaitingLight) {
        scene_->Tick(kFrame);
        // Sampled after the tick, so the frame that ends the lights is included and the throttle
        // must still be shut in it.
        blipped = blipped || ai()->isTangGa;
    }
    EXPECT_FALSE(blipped);
    // The rider needs one frame of the Fight state to react to it.
    scene_->Tick(kFrame);
    EXPECT_TRUE(ai()->isDeba);
    // An exact match: after this frame the over-rev time still stands at its full length.
    EXPECT_EQ(aiXe().OverFlowTimes, aiXe().engineOption.OverflowDuration());
    for (int i = 0; i < 480; ++i) {  // 8 s, short of the finish line
        scene_->Tick(kFrame);
        ASSERT_FALSE(ai()->isWaitingToShift);
    }
    EXPECT_EQ(aiXe().CurrentGear, 1);
    EXPECT_GT(aiXe().currentSpeed, 50.f);
}

TEST_F(AiRider, BlipsDuringTheLightsOnAManualBike) {
    Prepare();
    screen()->OnFightButton();
    int blips = 0;
    bool was = false;
    while (game()->gameControllerState == GameControllerState::WaitingLight) {
        scene_->Tick(kFrame);
        // Counts only the change from closed to open, so a blip held over several frames is one:
        // off, on, on, off, on makes two.
        if (ai()->isTangGa && !was) ++blips;
        was = ai()->isTangGa;
        // The clutch stays in through the last light frame as well, since this runs after the
        // tick.
        EXPECT_TRUE(ai()->isBopCon);
    }
    EXPECT_GE(blips, 2);
}

TEST_F(AiRider, AboveSixtyDegreesItsVelocityIsHeldAtZero) {
    Prepare();
    Start();
    Run(0.5f);
    // Set by hand and followed by FixedUpdate alone, because Update would work the flag out again
    // from the actual angle.
    ai()->isAntiFalldown = true;
    ai()->rig->setVelocity({0.f, 1.f, 3.f});
    ai()->FixedUpdate();
    EXPECT_EQ(ai()->rig->velocity(), Vec3(0.f));
}

TEST_F(AiRider, AtTheFinishItBrakes) {
    Prepare();
    Start();
    Run(3.f);
    // Reports the finish directly instead of riding the whole track; the three seconds before it
    // give the bike speed to lose.
    ai()->OnCanVachDich();
    scene_->Tick(kFrame);
    EXPECT_TRUE(ai()->isBrake);
    EXPECT_FALSE(ai()->isTangGa);
    // Taken after the first braking frame, so the comparison covers braking only.
    const float speed = aiXe().currentSpeed;
    Run(1.f);
    EXPECT_LT(aiXe().currentSpeed, speed);
}

// One frame of decisions at a time (Update called directly, dt = the headless frame), with
// the drivetrain's readings set by hand.
TEST_F(AiRider, WheeliePowerStepsAtItsRatesTowardItsTargets) {
    struct Case {
        const char* what;
        GameControllerState state;
        float angle, deltaSpeed;
        bool wheelieContinue;
        float power, want;
    };
    // A frame is 1/60 s, so the steps are about 0.083 at 5, 0.025 at 1.5 and 0.167 at 10 per
    // second. In the 0.69 row a full step would reach 0.715, so 0.7 shows that the step stops at
    // its target.
    const Case cases[] = {
        {"lights: toward 1 at 5 per second", GameControllerState::WaitingLight, 0.f, 0.f, false, 0.f, 5.f * kFrame},
        {"after a shift, low and gaining: toward 0.7 at 1.5", GameControllerState::Fight, 10.f, 1.f, true, 0.6f,
         0.6f + 1.5f * kFrame},
        {"the gentle hold stops at 0.7", GameControllerState::Fight, 10.f, 1.f, true, 0.69f, 0.7f},
        {"before the first shift: toward 1 at 10", GameControllerState::Fight, 10.f, 1.f, false, 0.5f,
         0.5f + 10.f * kFrame},
        {"above 20 degrees: toward 1 at 10", GameControllerState::Fight, 21.f, 1.f, true, 0.5f, 0.5f + 10.f * kFrame},
        {"no longer gaining: toward 1 at 10", GameControllerState::Fight, 10.f, 0.f, true, 0.5f, 0.5f + 10.f * kFrame},
    };
    Prepare();
    // The expected values are worked with kFrame but Update uses the scene's own delta time, so
    // the two must agree.
    ASSERT_NEAR(scene_->time().deltaTime, kFrame, 1e-6f);
    for (const Case& c : cases) {
        game()->gameControllerState = c.state;
        aiXe().wheelieAngle = c.angle;
        aiXe().deltaSpeed = c.deltaSpeed;
        ai()->isWheelieContinue = c.wheelieContinue;
        ai()->wheeliePower = c.power;
        // No tick runs between the writes and this call, so the drivetrain cannot replace the
        // angle and speed change set by hand.
        ai()->Update();
        EXPECT_NEAR(ai()->wheeliePower, c.want, 1e-5f) << c.what;
    }
}

TEST_F(AiRider, AntiFallHoldIsOnAboveSixtyDegrees) {
    Prepare();
    game()->gameControllerState = GameControllerState::Fight;
    // Exactly 60 degrees is still off; the hold needs more than that.
    for (const auto& [angle, hold] : {std::pair{59.f, false}, std::pair{60.f, false}, std::pair{60.5f, true},
                                      std::pair{75.f, true}}) {
        aiXe().wheelieAngle = angle;
        ai()->Update();
        EXPECT_EQ(ai()->isAntiFalldown, hold) << angle;
    }
}

TEST_F(AiRider, ARespawnEndsTheGentleHold) {
    Prepare();
    Start();
    Run(0.5f);
    // Set by hand, as half a second into the race a shift may not have set it yet.
    ai()->isWheelieContinue = true;
    auto settings = XeControllerSettingSO::GetLocalFile();
    const float angle = settings->FalldownAngle;
    settings->FalldownAngle = -1000.f;
    ai()->FixedUpdate();
    settings->FalldownAngle = angle;
    ASSERT_TRUE(ai()->isFalldown);
    // The fall has to end by itself within five seconds; the flag is read only once the rider is
    // up again.
    ASSERT_TRUE(RunUntil([] { return !ai()->isFalldown; }, 5.f));
    EXPECT_FALSE(ai()->isWheelieContinue);
}

class PlayerAutoShift : public test::RaceFixture {};

TEST_F(PlayerAutoShift, ShiftsAtTheCeilingButNotInTopGearNorOnAnAutomatic) {
    struct Case {
        int bike;
        bool topGear;
        bool shifts;
    };
    for (const Case c : {Case{kManualBike, false, true}, Case{kManualBike, true, false}, Case{kAutomaticBike, false, false}}) {
        // Sets the race up anew, so the gear and pending wait of one row do not reach the next.
        Fresh();
        LocalRaceSetup setup;
        setup.bike = c.bike;
        Prepare(setup);
        player()->autoShift = true;
        // Puts the player straight into the race without running the countdown.
        player()->SetToFightState();
        XeController& x = xe();
        if (c.topGear) x.CurrentGear = x.engineOption.gearLength();
        const int startGear = x.CurrentGear;
        x.loadRPM = 10000.f;
        // Has to come between writing loadRPM and Update, so that the readings derived from it are
        // current when the shift is decided.
        x.VaribleCaculate();
        player()->Update();
        EXPECT_EQ(player()->isWaitingToShift, c.shifts) << "bike " << c.bike << " top " << c.topGear;
        // The player's gear changes in the same Update that starts the wait. The computer rider
        // works the other way round and changes gear when its wait ends.
        EXPECT_EQ(x.CurrentGear, startGear + (c.shifts ? 1 : 0));
        scene_->Tick(kFrame);
        scene_->Tick(kFrame);
        EXPECT_FALSE(player()->isWaitingToShift);  // the wait ends at the next frame
    }
}

// The player's own automatic up-shift needs the load RPM at 99 % of its range or more.
TEST_F(PlayerAutoShift, WaitsForNinetyNinePerCentOfTheRange) {
    for (const auto& [fraction, shifts] : {std::pair{0.97f, false}, std::pair{0.989f, false}, std::pair{0.99f, true}}) {
        Fresh();
        Prepare();
        player()->autoShift = true;
        player()->SetToFightState();
        // The range runs from 1000 to 10000. A share of 0.989 gives 9901 and no shift; 0.99 gives
        // 9910 and shifts.
        xe().loadRPM = 1000.f + fraction * 9000.f;
        xe().VaribleCaculate();
        player()->Update();
        EXPECT_EQ(xe().CurrentGear, shifts ? 2 : 1) << fraction;
    }
}

}  // namespace
}  // namespace rl
