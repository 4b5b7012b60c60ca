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
    XeController& aiXe() { return *ai()->Out_XeController(); }
    // Presses fight and runs the countdown out.
    void Start() {
        screen()->OnFightButton();
        ASSERT_TRUE(RunUntil([] { return game()->gameControllerState == GameControllerState::Fight; }, 6.f));
    }
};

TEST_F(AiRider, WithNoDelayItShiftsTheFrameAfterReachingTheThresholdWithoutADash) {
    LocalRaceSetup setup;
    setup.bike = kManualBike;
    Prepare(setup);
    ai()->aiProfile.shiftDelayTimes = 0.f;
    Start();
    ASSERT_TRUE(RunUntil([this] { return ai()->isWaitingToShift; }, 10.f));
    EXPECT_GE(aiXe().PhanTramRPM, 0.95f);
    EXPECT_EQ(aiXe().CurrentGear, 1);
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
    Run(1.4f);
    EXPECT_EQ(aiXe().CurrentGear, 1);
    EXPECT_GT(aiXe().PhanTramRPM, 0.99f);
    ASSERT_TRUE(RunUntil([this] { return aiXe().CurrentGear == 2; }, 0.5f));
    EXPECT_GT(aiXe().dashTime, 0.f);
}

TEST_F(AiRider, InTopGearNoShiftWaitStarts) {
    Prepare();
    Start();
    Run(1.f);
    aiXe().CurrentGear = aiXe().engineOption.gearLength();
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
    settings->FalldownAngle = -1000.f;
    ai()->FixedUpdate();
    settings->FalldownAngle = angle;
    ASSERT_TRUE(ai()->isFalldown);
    EXPECT_FALSE(ai()->isWaitingToShift);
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
        blipped = blipped || ai()->isTangGa;
    }
    EXPECT_FALSE(blipped);
    scene_->Tick(kFrame);
    EXPECT_TRUE(ai()->isDeba);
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
        if (ai()->isTangGa && !was) ++blips;
        was = ai()->isTangGa;
        EXPECT_TRUE(ai()->isBopCon);
    }
    EXPECT_GE(blips, 2);
}

TEST_F(AiRider, AboveSixtyDegreesItsVelocityIsHeldAtZero) {
    Prepare();
    Start();
    Run(0.5f);
    ai()->isAntiFalldown = true;
    ai()->rig->setVelocity({0.f, 1.f, 3.f});
    ai()->FixedUpdate();
    EXPECT_EQ(ai()->rig->velocity(), Vec3(0.f));
}

TEST_F(AiRider, AtTheFinishItBrakes) {
    Prepare();
    Start();
    Run(3.f);
    ai()->OnCanVachDich();
    scene_->Tick(kFrame);
    EXPECT_TRUE(ai()->isBrake);
    EXPECT_FALSE(ai()->isTangGa);
    const float speed = aiXe().currentSpeed;
    Run(1.f);
    EXPECT_LT(aiXe().currentSpeed, speed);
}

class PlayerAutoShift : public test::RaceFixture {};

TEST_F(PlayerAutoShift, ShiftsAtTheCeilingButNotInTopGearNorOnAnAutomatic) {
    struct Case {
        int bike;
        bool topGear;
        bool shifts;
    };
    for (const Case c : {Case{kManualBike, false, true}, Case{kManualBike, true, false}, Case{kAutomaticBike, false, false}}) {
        Fresh();
        LocalRaceSetup setup;
        setup.bike = c.bike;
        Prepare(setup);
        player()->autoShift = true;
        player()->SetToFightState();
        XeController& x = xe();
        if (c.topGear) x.CurrentGear = x.engineOption.gearLength();
        const int startGear = x.CurrentGear;
        x.loadRPM = 10000.f;
        x.VaribleCaculate();
        player()->Update();
        EXPECT_EQ(player()->isWaitingToShift, c.shifts) << "bike " << c.bike << " top " << c.topGear;
        EXPECT_EQ(x.CurrentGear, startGear + (c.shifts ? 1 : 0));
        scene_->Tick(kFrame);
        scene_->Tick(kFrame);
        EXPECT_FALSE(player()->isWaitingToShift);  // the wait ends at the next frame
    }
}

}  // namespace
}  // namespace rl
