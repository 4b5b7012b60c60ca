// The showroom camera: turning, tilting and zooming by the touch input, easing home in the
// locked type, staying put in the free type, and the snap home on a state's entry.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "presentation/RotateCameraGroupController.h"

namespace rl {
namespace {

// Used where a value builds up over several Step calls and rounding adds up. Values that finish by
// landing on a set number are compared with EXPECT_FLOAT_EQ instead.
constexpr float kTol = 1e-3f;

// Yaw of the group's forward about the world vertical, in degrees (-180..180).
float YawOf(const Transform& t) {
    // atan2(x, z) measures from +Z toward +X, so a forward of (1, 0, 0) reads as 90 degrees. Pitch
    // shortens x and z alike and leaves the result unchanged.
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

// The dot product of two unit quaternions is the cosine of half the angle between them: 40 degrees
// apart gives cos 20, about 0.94. abs is needed because q and -q are the same rotation, and min
// stops rounding just above 1 from turning acos into NaN.
float DegreesBetween(Quat a, Quat b) { return 2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b)))) * kRad2Deg; }

// Builds the rig by hand. Tilt, Top and Bottom are siblings under the group and turn with its yaw,
// while Near and Far hang under Tilt and swing with it. The camera has no parent, so it moves only
// when the controller places it. Tests call Step themselves; the scene is never ticked.
class ShowroomCamera : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& group = scene.CreateGameObject("Camera Group");
        cam = &group.AddComponent<RotateCameraGroupController>();
        GameObject& tilt = scene.CreateGameObject("Tilt", &group.transform());
        GameObject& top = scene.CreateGameObject("Top", &group.transform());
        // Top at 35 and Bottom at -5 leave 40 degrees of tilt travel, so a tilt value of 0.5 lies
        // 20 degrees from either end.
        top.transform().setLocalEulerAngles({35.f, 0.f, 0.f});
        GameObject& bottom = scene.CreateGameObject("Bottom", &group.transform());
        bottom.transform().setLocalEulerAngles({-5.f, 0.f, 0.f});
        GameObject& far = scene.CreateGameObject("Far", &tilt.transform());
        far.transform().setLocalPosition({0.f, 1.f, -7.f});
        GameObject& near = scene.CreateGameObject("Near", &tilt.transform());
        near.transform().setLocalPosition({0.f, 1.f, -3.f});
        camera = &scene.CreateGameObject("Camera").transform();
        cam->XRotate_Object = &tilt.transform();
        cam->XRotate_Top = &top.transform();
        cam->XRotate_Bottom = &bottom.transform();
        cam->NearZoom_Tranform = &near.transform();
        cam->FarZoom_Transform = &far.transform();
        cam->cameraTransform = camera;
        // Home lies away from 0 and 1 for both tilt and zoom, which leaves room to move either way
        // from it.
        cam->Original_Y_Rotation = 20.f;
        cam->Original_X_RotationValue = 0.4f;
        cam->Original_ZoomValue = 0.2f;
        cam->Keep_YRotation_Speed = 30.f;
        cam->Keep_XRotateValue_Speed = 0.25f;
        cam->Keep_ZoomValue_Speed = 0.1f;
        cam->X_rotate_Speed = 0.5f;
        cam->Zoom_Speed = 0.5f;
        cam->Y_rotate_Speed = 60.f;
        // Comes last because it copies the home values set above into the live yaw, tilt and zoom.
        cam->SetToOriginalRotate();
    }

    Scene scene;
    RotateCameraGroupController* cam = nullptr;
    Transform* camera = nullptr;
};

TEST_F(ShowroomCamera, SnapHomeResetsYawTiltAndZoomAndDropsPitchAndRoll) {
    cam->transform().setEulerAngles({12.f, 140.f, 7.f});
    cam->XrotateValue = 0.9f;
    cam->zoomValue = 1.f;
    cam->SetToOriginalRotate();
    // Compares the whole rotation: a yaw reading alone would not show the 12 degrees of pitch or 7
    // of roll left behind.
    EXPECT_LT(DegreesBetween(cam->transform().rotation(), EulerToQuat({0.f, 20.f, 0.f})), 0.01f);
    EXPECT_FLOAT_EQ(cam->XrotateValue, 0.4f);
    EXPECT_FLOAT_EQ(cam->zoomValue, 0.2f);
}

TEST_F(ShowroomCamera, DragTurnsAboutTheVerticalAndTiltsAndPinchZoomsTowardTheirEnds) {
    const struct {
        Vec2 turn;
        float zoom;
        float seconds;
        // Expected end values, counted from home (yaw 20, tilt 0.4, zoom 0.2). Row two: -2 * 60 *
        // 0.25 = -30, so yaw -10. Row three: 0.4 - 1 * 0.5 * 0.4 = 0.2 tilt.
        float yaw, tilt, zoomValue;
    } cases[] = {
        {{1.f, 0.f}, 0.f, 0.5f, 50.f, 0.4f, 0.2f},    // 60 deg/s per unit: +30 degrees
        {{-2.f, 0.f}, 0.f, 0.25f, -10.f, 0.4f, 0.2f}, // the other way, twice as fast
        {{0.f, 1.f}, 0.f, 0.4f, 20.f, 0.2f, 0.2f},    // up: lower viewpoint
        {{0.f, 1.f}, 0.f, 5.f, 20.f, 0.f, 0.2f},      // never past the bottom
        {{0.f, -2.f}, 0.f, 0.3f, 20.f, 0.7f, 0.2f},   // down: higher
        {{0.f, -2.f}, 0.f, 9.f, 20.f, 1.f, 0.2f},     // never past the top
        {{0.f, 0.f}, -1.f, 1.f, 20.f, 0.4f, 0.7f},    // pinch in: closer
        {{0.f, 0.f}, -1.f, 9.f, 20.f, 0.4f, 1.f},
        {{0.f, 0.f}, 0.2f, 1.f, 20.f, 0.4f, 0.1f},    // pinch out: farther
        {{0.f, 0.f}, 3.f, 1.f, 20.f, 0.4f, 0.f},
    };
    for (const auto& c : cases) {
        // Each row starts from home, so the rows do not depend on their order.
        cam->SetToOriginalRotate();
        // Held, so the locked type does not ease back meanwhile.
        for (int i = 0; i < 10; ++i) cam->Step(c.turn, c.zoom, true, c.seconds / 10.f);
        EXPECT_NEAR(YawOf(cam->transform()), c.yaw, 0.05f) << c.turn.x << "," << c.turn.y << " zoom " << c.zoom;
        EXPECT_NEAR(cam->XrotateValue, c.tilt, kTol) << c.turn.y;
        EXPECT_NEAR(cam->zoomValue, c.zoomValue, kTol) << c.zoom;
        EXPECT_EQ(cam->turnPosition, c.turn);
    }
}

TEST_F(ShowroomCamera, LockedTypeEasesHomeAtItsSpeedsAfterReleaseWithoutOvershoot) {
    for (int i = 0; i < 10; ++i) cam->Step({1.f, -1.f}, -1.f, true, 0.1f);  // +60 deg, tilt 0.9, zoom 0.7
    // The easing figures below are worked from these three values, hence ASSERT: if the drag went
    // wrong, the rest would mean nothing.
    ASSERT_NEAR(YawOf(cam->transform()), 80.f, 0.05f);
    ASSERT_NEAR(cam->XrotateValue, 0.9f, kTol);
    ASSERT_NEAR(cam->zoomValue, 0.7f, kTol);
    // One released second at the Keep speeds: yaw 80 - 30, tilt 0.9 - 0.25, zoom 0.7 - 0.1.
    cam->Step({0.f, 0.f}, 0.f, false, 1.f);
    EXPECT_NEAR(YawOf(cam->transform()), 50.f, 0.05f);  // 30 deg/s back
    EXPECT_NEAR(cam->XrotateValue, 0.65f, kTol);
    EXPECT_NEAR(cam->zoomValue, 0.6f, kTol);
    // Zoom needs longest, 0.4 / 0.1 = 4 seconds, so ten seconds bring everything home and then
    // keep stepping there. A value that overshot would swing about its target instead of matching
    // it.
    for (int i = 0; i < 100; ++i) cam->Step({0.f, 0.f}, 0.f, false, 0.1f);
    EXPECT_NEAR(YawOf(cam->transform()), 20.f, 0.01f);
    EXPECT_FLOAT_EQ(cam->XrotateValue, 0.4f);
    EXPECT_FLOAT_EQ(cam->zoomValue, 0.2f);
}

TEST_F(ShowroomCamera, FreeTypeStaysWhereTheDragLeftIt) {
    // The other tests leave rotateType at its default, the locked type.
    cam->rotateType = CameraRotateType::FreeRotate;
    for (int i = 0; i < 10; ++i) cam->Step({1.f, -1.f}, -1.f, true, 0.1f);
    // Five seconds is enough for the locked type to ease fully home from here, zoom being slowest
    // at 0.5 / 0.1.
    for (int i = 0; i < 50; ++i) cam->Step({0.f, 0.f}, 0.f, false, 0.1f);
    EXPECT_NEAR(YawOf(cam->transform()), 80.f, 0.05f);
    EXPECT_NEAR(cam->XrotateValue, 0.9f, kTol);
    EXPECT_NEAR(cam->zoomValue, 0.7f, kTol);
}

TEST_F(ShowroomCamera, TiltFollowsBottomToTopAndCameraSlidesFarToNearClampedOnlyWhenPlaced) {
    // Can be read once, since the steps below have no turn and no time and so leave the group's
    // yaw alone.
    const Quat bottom = cam->XRotate_Bottom->rotation(), top = cam->XRotate_Top->rotation();
    const struct {
        float tilt, fromBottom;
    } tilts[] = {{0.f, 0.f}, {1.f, 40.f}, {0.5f, 20.f}, {1.7f, 40.f}, {-1.f, 0.f}};
    for (const auto& c : tilts) {
        cam->XrotateValue = c.tilt;
        // With zero time the inputs change nothing; Step only places the tilt object and camera
        // from the stored values.
        cam->Step({0.f, 0.f}, 0.f, true, 0.f);
        EXPECT_NEAR(DegreesBetween(cam->XRotate_Object->rotation(), bottom), c.fromBottom, 0.05f) << c.tilt;
        // The two distances must add up to 40, which holds only if the tilt lies on the arc
        // between the ends.
        EXPECT_NEAR(DegreesBetween(cam->XRotate_Object->rotation(), top), 40.f - c.fromBottom, 0.05f) << c.tilt;
    }
    const struct {
        float zoom;
        float blend;
    } zooms[] = {{0.f, 0.f}, {1.f, 1.f}, {0.25f, 0.25f}, {1.5f, 1.f}, {-0.5f, 0.f}};
    for (const auto& c : zooms) {
        cam->SetZoomValue(c.zoom);
        cam->Step({0.f, 0.f}, 0.f, true, 0.f);
        // A zoom of 1.5 remains 1.5 after Step although the camera stands at the near end: the
        // clamp applies to the placement, not to the stored value.
        EXPECT_FLOAT_EQ(cam->zoomValue, c.zoom);  // kept as set
        // Read after Step because both ends move with the tilt object. A blend of 0.25 puts the
        // camera at local z -7 + 0.25 * 4 = -6.
        const Vec3 expected = glm::mix(cam->FarZoom_Transform->position(), cam->NearZoom_Tranform->position(), c.blend);
        EXPECT_NEAR(glm::distance(camera->position(), expected), 0.f, kTol) << c.zoom;
    }
}

}  // namespace
}  // namespace rl
