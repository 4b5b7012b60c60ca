// The close-up viewer's motion: a flick spins the group and it runs down to a stop; dragging
// up or down tilts between the top and bottom views and no further.
#include <gtest/gtest.h>

#include <cmath>

#include "garage/ViewSkinCanvasController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace rl {
namespace {

class ViewSkin : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = &scene.CreateGameObject("View Skin").AddComponent<ViewSkinCanvasController>();
        group = &scene.CreateGameObject("Spin");
        tilt = &scene.CreateGameObject("Tilt").transform();
        top = &scene.CreateGameObject("Top").transform();
        bottom = &scene.CreateGameObject("Bottom").transform();
        top->setLocalEulerAngles({30.f, 0.f, 0.f});
        bottom->setLocalEulerAngles({-4.f, 0.f, 0.f});
        viewer->CameraGroup = group;
        viewer->Z_RotationTarget = tilt;
        viewer->Top_Z_RotationTarget = top;
        viewer->Bottom_Z_RotationTarget = bottom;
        viewer->Y_RotationSpeed = 100.f;
        viewer->Z_RotationSpeed = 1.f;
    }
    // Angles in -180..180 (the transform reports 0..360).
    static float Signed(float degrees) { return std::remainder(degrees, 360.f); }
    float Yaw() const { return Signed(group->transform().localEulerAngles().y); }

    Scene scene;
    ViewSkinCanvasController* viewer = nullptr;
    GameObject* group = nullptr;
    Transform *tilt = nullptr, *top = nullptr, *bottom = nullptr;
};

TEST_F(ViewSkin, OpensThirtyDegreesLeftAndAFlickRunsDownToAStop) {
    viewer->RefreshUI();
    EXPECT_NEAR(Yaw(), -30.f, 1e-3f);
    EXPECT_FLOAT_EQ(viewer->currentZrotateValue, 0.45f);
    EXPECT_TRUE(group->activeSelf());

    viewer->Step({0.1f, 0.f}, true, 0.02f);  // a sideways flick: 0.1 * 100 * 0.02 = 0.2 degrees a frame
    EXPECT_NEAR(viewer->currentYrotateValue, 0.2f, 1e-5f);
    const float afterFlick = Yaw();
    EXPECT_NEAR(afterFlick, -29.8f, 1e-3f);
    viewer->Step({0.f, 0.f}, true, 0.02f);  // held still: keeps its spin
    EXPECT_NEAR(viewer->currentYrotateValue, 0.2f, 1e-5f);
    // Let go: the spin falls by 100 * 0.02 = 2 a frame, so it stops at once and stays stopped.
    viewer->Step({0.f, 0.f}, false, 0.02f);
    EXPECT_EQ(viewer->currentYrotateValue, 0.f);
    const float stopped = Yaw();
    viewer->Step({0.f, 0.f}, false, 0.02f);
    EXPECT_NEAR(Yaw(), stopped, 1e-4f);
}

TEST_F(ViewSkin, TiltStaysBetweenTheTopAndBottomViews) {
    viewer->RefreshUI();
    const struct {
        float drag;
        float expectedPitch;
    } cases[] = {{-1000.f, 30.f}, {5000.f, -4.f}};
    for (const auto& c : cases) {
        viewer->Step({0.f, c.drag}, true, 0.02f);
        EXPECT_NEAR(Signed(tilt->localEulerAngles().x), c.expectedPitch, 1e-2f) << c.drag;
    }
    viewer->OnBackButton();
    EXPECT_FALSE(group->activeSelf());
}

}  // namespace
}  // namespace rl
