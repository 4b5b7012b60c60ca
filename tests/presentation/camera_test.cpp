// Race cameras: the race-state gate, smooth and rigid follow, the fall glide, camera modes,
// far clip from the render distance, and the post-processing weight by the own bike's speed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "physics/XeController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/GraphicSettingSO.h"
#include "presentation/TPScamera_Controller.h"
#include "race/PlayerController.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

// Checks the chase camera frame by frame in a small hand-built scene, then once with the shipped
// template. A race starts with `KhoiTaoDauGame`, and `SetCameraOffset` then places the camera and
// fixes its offset from the follow point. After that the tests move the bike, run frames and
// compare the camera with the expected place. Smooth follow is measured in physics steps, rigid
// follow after the whole frame. Movement and the post-processing weight both depend on the main
// state held by the canvas object, so the race state has to be set before either is expected to
// change.
constexpr float kStep = 0.02f;
constexpr float kTol = 1e-4f;

// Counts physics steps; created first, so it has counted a step before the cameras run it.
struct StepCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Moves its object along +Z during Update, i.e. after the physics step and before LateUpdate.
struct UpdateMover : Component {
    // Distance per frame, not per second: `Update` adds it without scaling by the frame time.
    Vec3 perFrame{0.f, 0.f, 1.f};
    void Update() override { transform().setPosition(transform().position() + perFrame); }
};

void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
// absolute value accepts both.
void ExpectSameRotation(Quat a, Quat b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5f); }

class CameraRig : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The hook is static and outlives a test, and some tests give it lambdas that refer to
        // their own locals, so it is cleared here and again in `TearDown`.
        GameplayCameraController::FindOwnNetworkRider = nullptr;
        // The test keeps a pointer to the same object it registers, so a later edit through
        // `settings` or `match` is what the cameras read at their next set-up.
        settings = std::make_shared<GraphicSettingSO>();
        Resources::Put(GraphicSettingSO::kPath, settings);
        match = std::make_shared<InMatchInformationSO>();
        Resources::Put(InMatchInformationSO::kPath, match);

        // A physics step is as long as a frame. `Frames` still counts the steps instead of
        // assuming one each.
        scene.setFixedDeltaTime(kStep);
        counter = &scene.CreateGameObject("Steps").AddComponent<StepCounter>();
        canvas = &scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
        scene.Tick(0.f);  // the state machine starts (into the play menu) before the race state is set
        canvas->mainState = MainState::GamePlayState;

        GameObject& root = scene.CreateGameObject("Gameplay Cameras");
        cameras = &root.AddComponent<GameplayCameraController>();
        chaseObject = &scene.CreateGameObject("Chase Camera", &root.transform());
        chase = &chaseObject->AddComponent<TPScamera_Controller>();
        camera = &chaseObject->AddComponent<Camera>();
        volume = &chaseObject->AddComponent<PostProcessVolume>();
        chase->cameraObject = chaseObject;
        chase->PP_volume = volume;
        // Weight is 0.3 + 0.7 * speed / 250, so a speed of 125 gives 0.65.
        chase->PP_Weight_OnSpeed = Curve::Linear(0.f, 0.3f, 250.f, 1.f);
        chase->minDistance = 300.f;
        chase->maxDistance = 1500.f;
        cameras->backCameraController = chase;

        bike = &scene.CreateGameObject("Bike");
        // Away from the origin, so that mixing up a position and an offset gives a wrong result.
        bike->transform().setPosition({2.f, 0.f, 10.f});
        pivot = &scene.CreateGameObject("Pivot", &bike->transform()).transform();
        pivot->setLocalPosition({0.f, 1.f, 0.f});
    }
    void TearDown() override {
        GameplayCameraController::FindOwnNetworkRider = nullptr;
        ContentFixture::TearDown();
    }

    Transform& cam() { return chaseObject->transform(); }
    // Race start and the rider's set-up: camera 2.2 up and 4.5 behind the bike.
    void StartFollowing(bool smooth, float smoothValue = 0.2f) {
        chase->smoothCamera = smooth;
        chase->SmoothValue = smoothValue;
        cameras->KhoiTaoDauGame();
        // The follow point is 1 above the bike, so the stored offset is (0, 2.2 - 1, -4.5) = (0,
        // 1.2, -4.5).
        cameras->SetCameraOffset(bike->transform().position() + Vec3{0.f, 2.2f, -4.5f}, pivot, nullptr);
    }
    void MoveBike(Vec3 by) { bike->transform().setPosition(bike->transform().position() + by); }
    // Runs n frames and returns how many physics steps they held, which is the number that smooth
    // follow and the fall glide are worked out from.
    int Frames(int n) {
        const int before = counter->steps;
        scene.RunFrames(n, kStep);
        return counter->steps - before;
    }

    Scene scene;
    std::shared_ptr<GraphicSettingSO> settings;
    std::shared_ptr<InMatchInformationSO> match;
    // Plain pointers into objects the scene owns. They dangle once the object is destroyed, so a
    // test that destroys the canvas and goes on must store the new one here.
    StepCounter* counter = nullptr;
    CanvasManager* canvas = nullptr;
    GameplayCameraController* cameras = nullptr;
    GameObject* chaseObject = nullptr;
    TPScamera_Controller* chase = nullptr;
    Camera* camera = nullptr;
    PostProcessVolume* volume = nullptr;
    GameObject* bike = nullptr;
    Transform* pivot = nullptr;
};

TEST_F(CameraRig, OutsideTheRaceStateNothingMovesAndTheWeightStays) {
    struct Case {
        const char* what;
        std::optional<MainState> state;  // none: no main-state holder in the scene
    };
    const Case cases[] = {{"menu", MainState::PlayState},
                          {"garage", MainState::GarageState},
                          {"in room", MainState::InRoomState},
                          {"before start", MainState::none},
                          {"no holder", std::nullopt}};
    // At speed 200 the curve gives 0.86, far from the 0.05 set below, so a weight update that
    // slips past the gate cannot go unnoticed.
    GameplayCameraController::FindOwnNetworkRider = [] { return OwnNetworkRiderView{{0.f, 0.f, 50.f}, 200.f}; };
    cameras->isNetworkPlay = true;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool smooth : {true, false}) {
            for (bool fallen : {false, true}) {
                canvas->mainState = MainState::GamePlayState;
                StartFollowing(smooth, 0.5f);
                // `KhoiTaoDauGame` inside `StartFollowing` has just overwritten this flag from the
                // match's network type, so it is set again on every pass.
                cameras->isNetworkPlay = true;
                if (fallen) cameras->SetToFalldownCamera(30.f);
                if (c.state) {
                    canvas->mainState = *c.state;
                } else {
                    scene.Destroy(canvas->gameObject());
                    // Destruction is deferred; the flush carries it out now, so that `Instance` is
                    // already null when the frames run.
                    scene.FlushDestroyed();
                    ASSERT_EQ(CanvasManager::Instance, nullptr);
                }
                // Below the curve's lowest value of 0.3, so any evaluation of the curve would
                // change it.
                volume->weight = 0.05f;
                // Opens a gap of 20 that a follow would start to close, and the rotation set next
                // is one that a look-at would replace.
                MoveBike({0.f, 0.f, 20.f});
                cam().setRotation(EulerToQuat({10.f, 20.f, 0.f}));
                const Vec3 where = cam().position();
                const Quat facing = cam().rotation();
                // Without at least one physics step the camera would stay put whatever the gate
                // did, and the checks below would prove nothing.
                ASSERT_GT(Frames(5), 0);
                ExpectNear(cam().position(), where);
                ExpectSameRotation(cam().rotation(), facing);
                EXPECT_FLOAT_EQ(volume->weight, 0.05f);

                if (!c.state) {
                    // The old pointer died with its object; the new holder is needed for the race
                    // state below and for the remaining passes.
                    canvas = &scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
                    scene.Tick(0.f);  // started, so its own start no longer sets the state
                }
                // The same set-up in the race does move, so the gate is what held it.
                canvas->mainState = MainState::GamePlayState;
                Frames(2);
                // Holds for every combination: a follow has a gap of 20 to close, and the fall
                // glide covers 30 * 0.02 = 0.6 in a single step.
                EXPECT_GT(glm::length(cam().position() - where), 0.1f);
                EXPECT_NE(volume->weight, 0.05f);
            }
        }
    }
}

TEST_F(CameraRig, SmoothFollowClosesItsShareOfTheGapEveryStep) {
    struct Case {
        float smoothValue;
        float keptPerStep;  // share of the gap left after one step
    };
    // The share is limited to 0..1: 1.7 acts like 1 and lands on the target, -0.3 acts like 0 and
    // never moves.
    const Case cases[] = {{1.f, 0.f}, {0.f, 1.f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {1.7f, 0.f}, {-0.3f, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothValue);
        StartFollowing(true, c.smoothValue);
        const Vec3 offset = chase->OffSetPosition;
        ExpectNear(offset, {0.f, 1.2f, -4.5f});
        const Vec3 start = cam().position();

        MoveBike({0.f, 0.f, 8.f});
        const int steps = Frames(1);
        ASSERT_GE(steps, 1);
        // The offset is added in world axes to wherever the follow point is now.
        const Vec3 target = pivot->position() + offset;
        ExpectNear(chase->derisedPosition, target);
        // Each step leaves the same fraction, so it is raised to the step count. With 0.25 and a
        // gap of 8, 6 is left after one step and 4.5 after two.
        const float kept = std::pow(c.keptPerStep, float(steps));
        ExpectNear(cam().position(), target + (start - target) * kept);

        // Keeps heading for a target that moves every step.
        for (int i = 0; i < 10; ++i) {
            MoveBike({0.f, 0.f, 3.f});
            Frames(1);
        }
        // Only the two extremes have an answer that does not depend on the step count: fully
        // caught up, or still at the start. Values in between keep trailing a moving target.
        if (c.keptPerStep == 0.f) ExpectNear(cam().position(), pivot->position() + offset);
        if (c.keptPerStep == 1.f) ExpectNear(cam().position(), start);
    }
}

TEST_F(CameraRig, SmoothFollowLooksAtTheFollowPointOrTheOwnNetworkRider) {
    // With a share of 1 the camera reaches its place within the first step, so the look direction
    // can be checked against a settled position.
    StartFollowing(true, 1.f);
    MoveBike({1.f, 0.f, 5.f});
    Frames(1);
    ExpectNear(cam().forward(), glm::normalize(pivot->position() - cam().position()));

    // Well to the side of the follow point, so the two possible look directions clearly differ.
    const Vec3 rider{10.f, 0.f, 40.f};
    GameplayCameraController::FindOwnNetworkRider = [&] { return OwnNetworkRiderView{rider, 0.f}; };
    match->networkType = NetworkType::NetworkRace;
    // Called without `SetCameraOffset`, so the follow point from the first set-up stays in use;
    // only the look target changes.
    cameras->KhoiTaoDauGame();
    EXPECT_TRUE(cameras->isNetworkPlay);
    Frames(1);
    ExpectNear(cam().forward(), glm::normalize(rider - cam().position()));

    // A network race whose own rider is not there yet still looks at the follow point.
    GameplayCameraController::FindOwnNetworkRider = [] { return std::optional<OwnNetworkRiderView>{}; };
    // The hook now returns an empty optional, while network play itself stays on.
    Frames(1);
    ExpectNear(cam().forward(), glm::normalize(pivot->position() - cam().position()));
}

TEST_F(CameraRig, AfterAFallWithNoSpeedTheCameraStaysAndNoLongerFollows) {
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "rigid");
        StartFollowing(smooth, 1.f);
        Frames(3);
        // A fall turns off keeping the offset, and a speed of 0 leaves no glide either, so the
        // bike below drives away alone.
        cameras->SetToFalldownCamera(0.f);
        EXPECT_FALSE(cameras->isKeepOffset);
        const Vec3 where = cam().position();
        for (int i = 0; i < 10; ++i) {
            MoveBike({0.5f, 0.f, 4.f});
            Frames(1);
        }
        ExpectNear(cam().position(), where);
    }
}

TEST_F(CameraRig, AFallGlidesAlongWorldForwardAtTowardSpeed) {
    // During the two frames below the camera turns down towards the follow point, so a glide along
    // its own forward would lose height; the expected path changes only z.
    StartFollowing(true, 0.2f);
    bike->transform().setRotation(EulerToQuat({0.f, 70.f, 0.f}));  // the bike's facing plays no part
    cam().setRotation(EulerToQuat({0.f, -40.f, 0.f}));
    Frames(2);
    cameras->SetToFalldownCamera(12.5f);
    const Vec3 from = cam().position();
    const Quat facing = cam().rotation();
    const int steps = Frames(25);
    ASSERT_GT(steps, 0);
    // Each step adds 12.5 * 0.02 = 0.25 along z, so 25 steps make 6.25. The tolerance is wider
    // because rounding adds up over the steps.
    ExpectNear(cam().position(), from + Vec3{0.f, 0.f, 12.5f * kStep * float(steps)}, 1e-3f);
    // The look-at ends with the follow: the camera keeps the facing it had at the moment of the
    // fall.
    ExpectSameRotation(cam().rotation(), facing);

    // With the mode off the glide stops.
    cameras->currentMode = CameraMode::Off;
    const Vec3 stopped = cam().position();
    Frames(5);
    ExpectNear(cam().position(), stopped);

    // The next race's set-up starts over: no glide, following again.
    StartFollowing(true, 1.f);
    EXPECT_TRUE(cameras->isKeepOffset);
    EXPECT_EQ(cameras->TowardSpeed, 0.f);
    Frames(2);
    ExpectNear(cam().position(), pivot->position() + chase->OffSetPosition);
}

TEST_F(CameraRig, CameraModesShowAndHideTheChaseCamera) {
    EXPECT_EQ(cameras->currentMode, CameraMode::Off);
    chaseObject->SetActive(false);  // cleared race objects
    // From `Off` the first switch goes to `back`; later ones alternate between `front` and `back`
    // and do not return to `Off`. The chase camera is shown only in `back`.
    cameras->SwitchCamera();
    EXPECT_EQ(cameras->currentMode, CameraMode::back);
    EXPECT_TRUE(chaseObject->activeSelf());
    cameras->SwitchCamera();
    EXPECT_EQ(cameras->currentMode, CameraMode::front);
    EXPECT_FALSE(chaseObject->activeSelf());
    cameras->SwitchCamera();
    EXPECT_EQ(cameras->currentMode, CameraMode::back);
    EXPECT_TRUE(chaseObject->activeSelf());

    // Setting the mode only shows or hides; the recorded mode stays.
    cameras->SetCameraMode(CameraMode::front);
    EXPECT_FALSE(chaseObject->activeSelf());
    EXPECT_EQ(cameras->currentMode, CameraMode::back);
    cameras->SetCameraMode(CameraMode::back);
    EXPECT_TRUE(chaseObject->activeSelf());
    cameras->SetCameraMode(CameraMode::Off);
    EXPECT_FALSE(chaseObject->activeSelf());
}

TEST_F(CameraRig, RaceStartShowsTheBackCameraAndNotesTheMatchAndSettings) {
    // Every value starts out opposite to the expected result, so a check passes only if the set-up
    // really wrote it.
    cameras->currentMode = CameraMode::front;
    cameras->TowardSpeed = 9.f;
    chaseObject->SetActive(false);
    match->networkType = NetworkType::NetworkRace;
    settings->CurrentGraphicSetting.EnablePostProcessing = false;
    cameras->isEnablePostProcessing = true;
    cameras->KhoiTaoDauGame();
    EXPECT_EQ(cameras->currentMode, CameraMode::back);
    EXPECT_EQ(cameras->TowardSpeed, 0.f);
    EXPECT_TRUE(chaseObject->activeSelf());
    EXPECT_TRUE(cameras->isNetworkPlay);
    EXPECT_FALSE(cameras->isEnablePostProcessing);

    // Both inputs are flipped and the set-up repeated, which shows they are read again at each
    // race start and not just once.
    match->networkType = NetworkType::LocalRace;
    settings->CurrentGraphicSetting.EnablePostProcessing = true;
    cameras->KhoiTaoDauGame();
    EXPECT_FALSE(cameras->isNetworkPlay);
    EXPECT_TRUE(cameras->isEnablePostProcessing);
}

TEST_F(CameraRig, FarClipFollowsTheRenderDistance) {
    struct Case {
        float renderDistance;
        float farClip;
    };
    // The distance is limited to 0..1 and blends from 300 to 1500: 0.25 gives 300 + 0.25 * 1200 =
    // 600, while 3 stops at 1500 and -2 at 300.
    const Case cases[] = {{0.f, 300.f}, {1.f, 1500.f}, {0.5f, 900.f}, {0.25f, 600.f}, {3.f, 1500.f}, {-2.f, 300.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderDistance);
        settings->CurrentGraphicSetting.RenderDistance = c.renderDistance;
        // The new render distance is applied by this call, so every case has to repeat it.
        cameras->SetCameraOffset({0.f, 3.f, 0.f}, pivot, nullptr);
        EXPECT_FLOAT_EQ(camera->farClipPlane, c.farClip);
    }
}

TEST_F(CameraRig, RigidFollowInLateUpdateKeepsTheOffsetAndTheOrientation) {
    StartFollowing(false);
    const Quat facing = EulerToQuat({8.f, 0.f, 0.f});
    cam().setRotation(facing);
    const Vec3 offset = chase->OffSetPosition;
    // The bike moves in Update, after the physics step: only an after-frame follow keeps up.
    UpdateMover& mover = bike->AddComponent<UpdateMover>();
    // A follow that ran before `Update` would end each frame 1.5 behind on z, far outside the
    // tolerance.
    mover.perFrame = {0.1f, 0.f, 1.5f};
    for (int i = 0; i < 8; ++i) {
        scene.Tick(kStep);
        ExpectNear(cam().position(), pivot->position() + offset);
        // Rigid follow copies position only; unlike smooth follow it does not turn the camera
        // towards the bike.
        ExpectSameRotation(cam().rotation(), facing);
    }
    // Off mode leaves it behind.
    cameras->currentMode = CameraMode::Off;
    const Vec3 where = cam().position();
    scene.RunFrames(3, kStep);
    ExpectNear(cam().position(), where);
}

TEST_F(CameraRig, FollowPointDestroyedWithTheBikeIsForgotten) {
    StartFollowing(true, 0.5f);
    Frames(2);
    // The pivot is a child of the bike and goes with it, so the controller's pointer must be
    // dropped before it is used again. The fixture's `bike` and `pivot` must not be touched after
    // this either.
    scene.Destroy(*bike);
    Frames(1);
    EXPECT_EQ(chase->FollowPivot, nullptr);
    // Read after the frame that dropped the follow point; from here on the camera has no target
    // and must hold still.
    const Vec3 where = cam().position();
    Frames(3);
    ExpectNear(cam().position(), where);
}

TEST_F(CameraRig, WeightFollowsTheCurveAtTheOwnNetworkRidersSpeed) {
    match->networkType = NetworkType::NetworkRace;
    StartFollowing(true);
    float speed = 0.f;
    bool present = true;
    // The return type is spelled out because the two branches return different types. Speed and
    // presence are captured by reference, so the loop can change them between frames.
    GameplayCameraController::FindOwnNetworkRider = [&]() -> std::optional<OwnNetworkRiderView> {
        if (!present) return std::nullopt;
        return OwnNetworkRiderView{pivot->position(), speed};
    };
    // Expected weights are 0.3, 0.65, 1 and 1: past its last key at 250 the curve holds its end
    // value.
    for (float s : {0.f, 125.f, 250.f, 320.f}) {
        speed = s;
        Frames(1);
        EXPECT_NEAR(volume->weight, chase->PP_Weight_OnSpeed.Evaluate(s), 1e-5f) << s;
    }
    EXPECT_NEAR(volume->weight, 1.f, 1e-5f);
    present = false;
    // If the speed were still read, the weight would fall to 0.3, so a weight that stays at 1
    // proves it was left alone.
    speed = 0.f;
    Frames(3);
    EXPECT_NEAR(volume->weight, 1.f, 1e-5f);  // no rider: left as it was
}

TEST_F(CameraRig, WeightFollowsTheCurveAtTheLocalBikesSpeed) {
    // The player's objects are kept inactive so only their speed takes part.
    GameObject& player = scene.CreateGameObject("Local Player");
    player.SetActive(false);
    XeController& xe = player.AddComponent<XeController>();
    PlayerController& local = player.AddComponent<PlayerController>();
    local.xeController = &xe;
    // The player registers itself even on an inactive object, and the weight depends on finding it
    // this way.
    ASSERT_EQ(PlayerController::Instance, &local);

    StartFollowing(true);
    // The bike's own speed is the source only outside network play, so this must hold for the loop
    // to test the right path.
    ASSERT_FALSE(cameras->isNetworkPlay);
    // The middle value gives 0.3 + 0.7 * 60 / 250 = 0.468.
    for (float s : {0.f, 60.f, 250.f}) {
        xe.currentSpeed = s;
        Frames(1);
        EXPECT_NEAR(volume->weight, chase->PP_Weight_OnSpeed.Evaluate(s), 1e-5f) << s;
    }
    EXPECT_NEAR(volume->weight, 1.f, 1e-5f);

    // A bike-less player leaves the weight.
    local.xeController = nullptr;
    // As with the missing rider, a speed of 0 would pull the weight down to 0.3 if it were still
    // read.
    xe.currentSpeed = 0.f;
    Frames(2);
    EXPECT_NEAR(volume->weight, 1.f, 1e-5f);
}

// The shipped rig, from the real content.
TEST(GameplayCamerasTemplate, ChasesADragBikeFromBehind) {
    Scene scene;
    scene.setFixedDeltaTime(kStep);
    CanvasManager& canvas = scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
    scene.Tick(0.f);  // started (into the play menu), then in the race
    canvas.mainState = MainState::GamePlayState;
    GameObject* rig = Templates::Instantiate(scene, "Game Play Object/Gameplay Cameras");
    ASSERT_NE(rig, nullptr);
    GameplayCameraController* cameras = rig->GetComponent<GameplayCameraController>();
    ASSERT_NE(cameras, nullptr);
    ASSERT_EQ(GameplayCameraController::Instance, cameras);
    TPScamera_Controller* chase = cameras->backCameraController;
    ASSERT_NE(chase, nullptr);
    ASSERT_NE(chase->cameraObject, nullptr);
    GameObject& camObject = *chase->cameraObject;
    EXPECT_FALSE(camObject.activeSelf());  // off until the race starts
    EXPECT_EQ(camObject.tag(), "MainCamera");
    Camera* camera = camObject.GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->fieldOfView, 60.f, 5.f);
    EXPECT_NE(camObject.GetComponent<AudioListener>(), nullptr);
    ASSERT_NE(chase->PP_volume, nullptr);
    EXPECT_NEAR(chase->PP_Weight_OnSpeed.Evaluate(0.f), 0.3f, 1e-4f);
    EXPECT_NEAR(chase->PP_Weight_OnSpeed.Evaluate(250.f), 1.f, 1e-4f);
    EXPECT_LT(chase->minDistance, chase->maxDistance);

    cameras->KhoiTaoDauGame();
    EXPECT_TRUE(camObject.activeSelf());
    EXPECT_EQ(Camera::Main(scene), camera);
    EXPECT_GE(camera->farClipPlane, chase->minDistance);

    // A bike at 180 km/h; the rider controller puts the camera at its spawn point.
    GameObject& bike = scene.CreateGameObject("Bike");
    Transform& pivot = scene.CreateGameObject("Pivot", &bike.transform()).transform();
    pivot.setLocalPosition({0.f, 1.f, 0.f});
    cameras->SetCameraOffset(bike.transform().position() + Vec3{0.f, 2.2f, -4.5f}, &pivot, nullptr);
    // The render distance is not set by this test, so only the range can be checked, not one exact
    // value.
    EXPECT_GE(camera->farClipPlane, chase->minDistance);
    EXPECT_LE(camera->farClipPlane, chase->maxDistance);
    UpdateMover& mover = bike.AddComponent<UpdateMover>();
    // 50 units per second * 0.02 = 1 unit per frame, so the bike covers 150 units in the run
    // below.
    mover.perFrame = {0.f, 0.f, 50.f * kStep};
    scene.RunFrames(150, kStep);
    const Transform& cam = camObject.transform();
    const Vec3 toBike = pivot.position() - cam.position();
    // The set-up distance is 4.5. The upper limit leaves room for a camera that trails a moving
    // bike, yet one that failed to follow would be far beyond it.
    EXPECT_GT(toBike.z, 3.f);   // behind the bike
    EXPECT_LT(toBike.z, 12.f);  // and keeping up
    EXPECT_LT(toBike.y, 0.f);   // above it, looking down
    EXPECT_GT(cam.forward().z, 0.9f);
}

}  // namespace
}  // namespace rl
