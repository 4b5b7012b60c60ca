// Transform maths: hierarchy poses, Euler angles, axes and LookAt.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

namespace rl {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ChildPoseFollowsParentAndSurvivesReparenting) {
    Scene scene;
    Transform& parent = scene.CreateGameObject("parent").transform();
    Transform& child = scene.CreateGameObject("child", &parent).transform();
    parent.setPosition({0.f, 0.f, 10.f});
    parent.setEulerAngles({0.f, 90.f, 0.f});  // forward turns from +Z to +X
    parent.setLocalScale(Vec3(2.f));
    child.setLocalPosition({0.f, 0.f, 1.f});
    // The child's local z of 1 is doubled by the parent's scale, the yaw turns it from +Z to +X,
    // and the parent's position is added last: (2, 0, 0) + (0, 0, 10).
    ExpectNear(child.position(), {2.f, 0.f, 10.f});
    ExpectNear(child.forward(), {1.f, 0.f, 0.f});

    child.SetParent(nullptr, true);  // world pose kept
    ExpectNear(child.position(), {2.f, 0.f, 10.f});
    ExpectNear(child.lossyScale(), Vec3(2.f));
    child.SetParent(&parent, false);  // local pose kept
    // Detaching left (2, 0, 10) as the child's local position. With false those numbers stay, and
    // the parent's pose now applies on top of them.
    ExpectNear(child.localPosition(), {2.f, 0.f, 10.f});
    EXPECT_FALSE(parent.IsChildOf(child));
    parent.SetParent(&child);  // a loop is refused
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST(Transform, EulerAnglesRoundTripInEngineOrder) {
    // The comparison is on the numbers, not on the rotation, so a pitch of -10 has to be written
    // as 350. Pitch stays short of 90, where yaw and roll turn about the same axis and cannot be
    // told apart.
    const Vec3 cases[] = {{10.f, 20.f, 30.f}, {350.f, 0.f, 0.f}, {0.f, 270.f, 45.f}, {80.f, 10.f, 5.f}};
    for (Vec3 e : cases) {
        const Vec3 back = QuatToEuler(EulerToQuat(e));
        ExpectNear(back, e, 1e-2f);
    }
    // Pitch is about the right axis: +X pitches the nose down.
    ExpectNear(EulerToQuat({90.f, 0.f, 0.f}) * kForward, {0.f, -1.f, 0.f});
    // Z turns first, then X, then Y.
    const Quat q = EulerToQuat({90.f, 90.f, 0.f});
    // Pitch brings up to +Z and yaw then carries +Z to +X. With yaw first, up would not move until
    // the pitch, and would end at +Z.
    ExpectNear(q * kUp, {1.f, 0.f, 0.f});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Scene scene;
    Transform& cam = scene.CreateGameObject("cam").transform();
    cam.setPosition({0.f, 2.f, -5.f});
    cam.LookAt({0.f, 2.f, 5.f});
    ExpectNear(cam.forward(), kForward);
    ExpectNear(cam.right(), kRight);
    cam.LookAt({3.f, 2.f, -5.f});
    ExpectNear(cam.forward(), kRight);
    ExpectNear(cam.up(), kUp);
}

TEST(Transform, AngleBetweenIsUnsignedAndSafeForZero) {
    EXPECT_NEAR(AngleBetween(kForward, EulerToQuat({-30.f, 0.f, 0.f}) * kForward), 30.f, 1e-3f);
    EXPECT_NEAR(AngleBetween(kForward, EulerToQuat({30.f, 0.f, 0.f}) * kForward), 30.f, 1e-3f);
    // A zero vector has no direction, and dividing by its length would give NaN, which fails this
    // comparison.
    EXPECT_EQ(AngleBetween(kForward, Vec3(0.f)), 0.f);
    EXPECT_NEAR(AngleBetween(kForward, kForward), 0.f, 1e-3f);
}

TEST(Transform, FindWalksPathsOfNames) {
    Scene scene;
    Transform& root = scene.CreateGameObject("root").transform();
    Transform& a = scene.CreateGameObject("a", &root).transform();
    Transform& b = scene.CreateGameObject("b b", &a).transform();
    EXPECT_EQ(root.Find(""), &root);
    EXPECT_EQ(root.Find("a/b b"), &b);
    EXPECT_EQ(b.Find("../.."), &root);
    EXPECT_EQ(root.Find("a/c"), nullptr);
    EXPECT_EQ(b.PathFrom(&root), "a/b b");
}

}  // namespace
}  // namespace rl

#include "platform/render/FollowTarget.h"

namespace rl {
namespace {

TEST(FollowTarget, EasesBehindTheTargetAndLooksAtIt) {
    Scene scene;
    Transform& bike = scene.CreateGameObject("bike").transform();
    auto& cam = scene.CreateGameObject("cam").AddComponent<FollowTarget>();
    cam.target = &bike;
    cam.offset = {0.f, 2.f, -6.f};
    cam.lookOffset = {0.f, 0.f, 0.f};
    bike.setPosition({0.f, 0.f, 100.f});
    scene.Tick(1.f / 60.f);
    // The bike's position plus the offset is (0, 0, 100) + (0, 2, -6), so the camera settles at z
    // 94. The 300 frames below give it five seconds to get there.
    const float firstGap = glm::length(cam.transform().position() - Vec3(0.f, 2.f, 94.f));
    EXPECT_GT(firstGap, 1.f);  // eased, not snapped
    scene.RunFrames(300, 1.f / 60.f);
    ExpectNear(cam.transform().position(), {0.f, 2.f, 94.f}, 1e-2f);
    ExpectNear(cam.transform().forward(), glm::normalize(Vec3(0.f, -2.f, 6.f)), 1e-3f);
}

}  // namespace
}  // namespace rl
