// Smoothing of a remote object's pose between the owner's reports.
#include <gtest/gtest.h>

#include <limits>

#include <glm/geometric.hpp>

#include "platform/net/TransformSmoother.h"

namespace rl {
namespace {

const Quat kIdentity(1.f, 0.f, 0.f, 0.f);

TEST(TransformSmoother, TheFirstReportAndJumpsAreTakenAtOnce) {
    TransformSmoother s;
    EXPECT_FALSE(s.hasPose());
    ASSERT_TRUE(s.AddSample(Vec3(1.f, 2.f, 3.f), kIdentity, 0.f));
    EXPECT_EQ(s.position(), Vec3(1.f, 2.f, 3.f));
    ASSERT_TRUE(s.AddSample(Vec3(1.f, 2.f, 300.f), kIdentity, 0.05f));  // a respawn far away
    EXPECT_EQ(s.position(), Vec3(1.f, 2.f, 300.f));
    EXPECT_EQ(s.velocity(), Vec3(0.f));
}

TEST(TransformSmoother, FollowsAMovingOwnerWithoutOvershootingWhenReportsStop) {
    TransformSmoother s;
    // The owner rides along z at 20 m/s, reporting 20 times a second; we draw at 60 Hz.
    float z = 0.f;
    s.AddSample(Vec3(0.f, 0.f, z), kIdentity, 0.f);
    for (int report = 1; report <= 40; ++report) {
        z += 1.f;
        s.AddSample(Vec3(0.f, 0.f, z), kIdentity, 0.05f);
        for (int f = 0; f < 3; ++f) s.Update(1.f / 60.f);
        EXPECT_NEAR(s.position().z, z, 1.5f) << "report " << report;
    }
    EXPECT_NEAR(s.velocity().z, 20.f, 1e-3f);
    // Reports stop (the owner crashed or the link dropped): the pose runs on briefly, then rests.
    for (int f = 0; f < 120; ++f) s.Update(1.f / 60.f);
    const float rest = s.position().z;
    EXPECT_LE(rest, z + 20.f * 0.25f + 0.01f);
    for (int f = 0; f < 60; ++f) s.Update(1.f / 60.f);
    EXPECT_FLOAT_EQ(s.position().z, rest);
}

// On a slow link each report is half a second old when it comes: drawn where it says, the
// other bike would trail its owner by 20 m at 40 m/s.
TEST(TransformSmoother, AReportIsLedByItsAgeToWhereTheOwnerIsNow) {
    TransformSmoother s;
    constexpr float kSpeed = 40.f, kAge = 0.5f;
    float now = 0.f, lastReport = 0.f;
    // Drawn at 60 Hz, a report every third frame (when `reporting`).
    auto ride = [&](float seconds, bool reporting) {
        for (int frame = 1; frame <= int(seconds * 60.f + 0.5f); ++frame) {
            now += 1.f / 60.f;
            if (reporting && frame % 3 == 0) {
                s.AddSample(Vec3(0.f, 0.f, kSpeed * (now - kAge)), kIdentity, now - lastReport, kAge);
                lastReport = now;
            }
            s.Update(1.f / 60.f);
        }
    };
    s.AddSample(Vec3(0.f), kIdentity, 0.f, kAge);
    ride(2.f, true);
    EXPECT_NEAR(s.position().z, kSpeed * now, 1.f);
    // Three seconds without a report (a partition): the bike slides up to where its owner is now
    // (no jump: the owner kept its course), and rides on with it.
    ride(3.f, false);
    ride(0.5f, true);
    EXPECT_NEAR(s.position().z, kSpeed * now, 1.f);
    EXPECT_NEAR(s.velocity().z, kSpeed, 1.f);
    // A respawn at the start is a jump, not a ride: taken as it is.
    s.AddSample(Vec3(0.f), kIdentity, 0.05f, kAge);
    EXPECT_EQ(s.position(), Vec3(0.f));
    EXPECT_EQ(s.velocity(), Vec3(0.f));
}

TEST(TransformSmoother, RotationTurnsTowardTheReportedOne) {
    TransformSmoother s;
    s.AddSample(Vec3(0.f), kIdentity, 0.f);
    const Quat turned = glm::angleAxis(1.f, Vec3(0.f, 1.f, 0.f));
    s.AddSample(Vec3(0.f), turned, 0.05f);
    for (int f = 0; f < 60; ++f) s.Update(1.f / 60.f);
    EXPECT_NEAR(std::abs(glm::dot(s.rotation(), turned)), 1.f, 1e-4f);
}

TEST(TransformSmoother, ReportsThatAreNotFiniteChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TransformSmoother s;
    s.AddSample(Vec3(1.f), kIdentity, 0.f);
    EXPECT_FALSE(s.AddSample(Vec3(nan), kIdentity, 0.05f));
    EXPECT_FALSE(s.AddSample(Vec3(1.f), Quat(nan, 0.f, 0.f, 0.f), 0.05f));
    EXPECT_FALSE(s.AddSample(Vec3(1.f), Quat(0.f, 0.f, 0.f, 0.f), 0.05f));
    EXPECT_FALSE(s.AddSample(Vec3(2.f), kIdentity, nan));
    s.Update(nan);
    EXPECT_EQ(s.position(), Vec3(1.f));
}

TEST(TransformSmoother, ImpossibleSpeedsAreCapped) {
    TransformSmoother s;
    s.AddSample(Vec3(0.f), kIdentity, 0.f);
    s.AddSample(Vec3(0.f, 0.f, 7.f), kIdentity, 0.002f);  // 3.5 km/s
    EXPECT_LE(glm::length(s.velocity()), 150.f + 1e-3f);
}

}  // namespace
}  // namespace rl
