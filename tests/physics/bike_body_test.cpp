// The bike body on the strip: it pitches about its rear wheel, gravity brings it back down,
// and the fall test fires once it goes too far.
#include <gtest/gtest.h>

#include "app/ScriptedRider.h"
#include "physics/XeController.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"

namespace rl {
namespace {

struct Ride {
    Scene scene;
    GameObject* bike = nullptr;
    XeController* xe = nullptr;

    explicit Ride(const char* script) {
        Templates::Instantiate(scene, "Game Play Object/Drag Strip Ground");
        bike = Templates::Instantiate(scene, "Game Play Object/Bike Body");
        xe = bike->GetComponent<XeController>();
        auto& rider = bike->AddComponent<ScriptedRider>();
        rider.script = script;
        rider.engine = "Xe Library/Standard Engines/Sport 600";
    }
    float WheelHeight(const char* wheel) { return bike->transform().Find(wheel)->position().y; }
};

TEST(BikeBody, StandsStillOnBothWheelsWithoutInput) {
    Ride ride("0 slider 0");
    ride.scene.RunFrames(100, 0.02f);
    EXPECT_NEAR(ride.WheelHeight("Rear Wheel"), 0.32f, 0.02f);
    EXPECT_NEAR(ride.WheelHeight("Front Wheel"), 0.32f, 0.02f);
    EXPECT_NEAR(ride.bike->transform().position().z, 0.f, 0.01f);
    EXPECT_FALSE(ride.xe->isWheelie);
}

TEST(BikeBody, WheelieLiftsTheFrontAboutTheRearWheelAndComesBackDown) {
    Ride ride("builtin:hold-wheelie");
    float highestFront = 0.f, rearAtHighest = 0.f, peakAngle = 0.f;
    for (int i = 0; i < 400; ++i) {
        ride.scene.Tick(0.02f);
        const float front = ride.WheelHeight("Front Wheel");
        if (front > highestFront) {
            highestFront = front;
            rearAtHighest = ride.WheelHeight("Rear Wheel");
        }
        peakAngle = std::max(peakAngle, ride.xe->wheelieAngle);
        ASSERT_FALSE(ride.xe->CatchesFalldown()) << "step " << i;
    }
    EXPECT_GT(peakAngle, 20.f);
    EXPECT_GT(highestFront, 0.32f + 0.5f);         // the front came well up...
    EXPECT_NEAR(rearAtHighest, 0.32f, 0.06f);      // ...while the rear stayed on the ground
    EXPECT_LT(ride.xe->wheelieAngle, 4.f);         // and gravity put it back down
    EXPECT_GT(ride.bike->transform().position().z, 100.f);
}

TEST(BikeBody, PinnedSliderGoesOverAndTheFallTestFires) {
    Ride ride("builtin:full-wheelie");
    bool fell = false;
    for (int i = 0; i < 300 && !fell; ++i) {
        ride.scene.Tick(0.02f);
        fell = ride.xe->CatchesFalldown();
    }
    EXPECT_TRUE(fell);
    EXPECT_GE(ride.xe->wheelieAngle, ride.xe->xeControllerSettingSO->FalldownAngle);
}

}  // namespace
}  // namespace rl
