// The bike skin: suspension, wheels, tyre smoke, front-end wobble, the standing foot, the
// loader, and every catalogue paint made from its template with a rider that reaches the bars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "presentation/ExhoustSmokeVFX.h"
#include "presentation/RacerSetting.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

// Degrees turned by q about the x axis, -180..180.
float PitchOf(Quat q) {
    // For a turn purely about x, q.x and q.w are the sine and cosine of half the angle. The sign
    // survives, so a wheel rolling backwards reads negative.
    q = glm::normalize(q);
    return 2.f * std::atan2(q.x, q.w) * kRad2Deg;
}

// A skin built in code: only the parts a test looks at.
struct CodeSkin {
    // Owns every object made here; root and skin are plain pointers into it and are valid only
    // while this CodeSkin lives.
    Scene scene;
    GameObject* root = nullptr;
    SkinSetting* skin = nullptr;

    // Nothing is wired to the skin yet. A test that leaves a part null therefore also shows that
    // the update it calls copes without that part.
    CodeSkin() {
        root = &scene.CreateGameObject("Skin");
        skin = &root->AddComponent<SkinSetting>();
    }
    // Position and angles are local to the root. The root stands at the origin unless a test moves
    // it, so local and world values usually agree.
    Transform& Child(const char* name, Vec3 pos = Vec3{0.f}, Vec3 euler = Vec3{0.f}) {
        Transform& t = scene.CreateGameObject(name, &root->transform()).transform();
        t.setLocalPosition(pos);
        t.setLocalEulerAngles(euler);
        return t;
    }
};

TEST(SkinSetting, CreationStartsAtRestWithFullGrip) {
    CodeSkin b;
    EXPECT_EQ(b.skin->RearFrictionValue, 1.f);
    EXPECT_EQ(b.skin->dctTurningValue, 0.5f);
    // Each suspension value starts on its own target, so there is no movement to catch up on in
    // the first frames.
    EXPECT_EQ(b.skin->phuocTruocPosition, b.skin->PhuocTruoc_PositionTarget);
    EXPECT_EQ(b.skin->phuocSauPosition, b.skin->PhuocSau_PositionTarget);
    // The settings are found during creation, without a tick. ASSERT guards the dereference on the
    // next line.
    ASSERT_TRUE(b.skin->xeControllerSettingSO);
    EXPECT_GT(b.skin->xeControllerSettingSO->MoveSpeedScale, 0.f);
}

// Both ends start away from rest so that the chosen rate shows in one step.
TEST(SkinSetting, SuspensionTargetsAndRatesFollowTheRiderInputs) {
    struct Case {
        const char* what;
        bool wheelie, brake, clutch, throttle;
        float speed;
        float forkTarget, forkRate, rearTarget, rearRate;  // rates: 2 spring, 0.5 damper (fork); 3 / 0.25 (rear)
    };
    // Both values run from 0 to 1 with rest in the middle. For the fork 0 is compressed and 1
    // extended; for the rear 0 is squat and 1 is lift. Throttle thus extends the fork and squats
    // the rear, and braking while moving does the opposite.
    const float rest = 0.5f;
    const Case cases[] = {
        {"no input (showroom)", false, false, false, false, 0.f, rest, 0.5f, rest, 0.25f},
        {"throttle", false, false, false, true, 30.f, 1.f, 2.f, 0.f, 3.f},
        {"clutch beats throttle", false, false, true, true, 30.f, rest, 0.5f, rest, 0.25f},
        {"brake while moving", false, true, false, false, 30.f, 0.f, 2.f, 1.f, 0.25f},
        {"brake standing", false, true, false, false, 0.f, rest, 0.5f, rest, 3.f},
        {"wheelie beats brake", true, true, false, false, 30.f, 1.f, 2.f, 1.f, 0.25f},
        {"wheelie on throttle", true, false, false, true, 30.f, 1.f, 2.f, 0.f, 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodeSkin b;
        SkinSetting& s = *b.skin;
        // The four rates all differ, so the distance covered tells which one was chosen: in 0.1 s
        // the fork moves 0.2 on its spring but 0.05 on its damper.
        s.Spring_PhuocTruoc = 2.f, s.Damper_PhuocTruoc = 0.5f;
        s.Spring_PhuocSau = 3.f, s.Damper_PhuocSau = 0.25f;
        s.phuocTruocPosition = 0.2f, s.phuocSauPosition = 0.8f;
        s.isWheelie = c.wheelie, s.isBrake = c.brake, s.isBopCon = c.clutch, s.isTangGa = c.throttle;
        s.moveSpeed = c.speed;
        // Called directly instead of through Tick, so one step of exactly 0.1 s is measured.
        s.UpdateFrontFork(0.1f);
        s.UpdateRearSwingarm(0.1f);
        // StepToward stops at the target. Throttle takes the fork from 0.2 to 0.4, while braking
        // on the move takes it from 0.2 to exactly 0.
        EXPECT_FLOAT_EQ(s.phuocTruocPosition, StepToward(0.2f, c.forkTarget, c.forkRate * 0.1f));
        // Throttle takes the rear from 0.8 to 0.5 on its way to 0. Braking at a standstill also
        // gives 0.5, but there it is the target itself.
        EXPECT_FLOAT_EQ(s.phuocSauPosition, StepToward(0.8f, c.rearTarget, c.rearRate * 0.1f));
    }
}

TEST(SkinSetting, ForkSlidesBetweenItsExtremesAndSwingarmTurnsBetweenItsOwn) {
    CodeSkin b;
    SkinSetting& s = *b.skin;
    s.PhuocTruocTransform = &b.Child("Slider");
    // The Min transform is the pose at value 0 and the Max transform the pose at value 1, for fork
    // and swingarm alike.
    s.Min_NhungPhuocTruoc = &b.Child("Compressed", Vec3{0.f, 0.f, 0.f});
    s.Max_NhungPhuocTruoc = &b.Child("Extended", Vec3{0.f, -0.1f, 0.f});
    s.GapSauTransform = &b.Child("Swingarm");
    s.Min_NhungPhuocSau = &b.Child("Squat", Vec3{0.f}, Vec3{6.f, 0.f, 0.f});
    s.Max_NhungPhuocSau = &b.Child("Lift", Vec3{0.f}, Vec3{-6.f, 0.f, 0.f});
    s.phuocTruocPosition = 0.25f;
    s.phuocSauPosition = 0.75f;
    // Zero time keeps the values from drifting toward rest, so only the placement is seen.
    s.UpdateFrontFork(0.f);
    s.UpdateRearSwingarm(0.f);
    // A quarter of the way from 0 to -0.1.
    EXPECT_NEAR(s.PhuocTruocTransform->position().y, -0.025f, 1e-5f);
    // Three quarters of the way from 6 to -6 degrees: 6 - 0.75 * 12 = -3.
    EXPECT_NEAR(PitchOf(s.GapSauTransform->rotation()), -3.f, 0.05f);
    // Values past the ends stop at the extremes.
    s.phuocTruocPosition = 1.7f;
    s.UpdateFrontFork(0.f);
    EXPECT_NEAR(s.PhuocTruocTransform->position().y, -0.1f, 1e-5f);
}

TEST(SkinSetting, WheelSpinIsCappedAndAGriplessTyreSpinsFreeAndSmokes) {
    struct Case {
        float speed, friction;
        float degreesPerSecond, smokeRate;
    };
    // The rows follow two sums. Spin is 18 degrees per second for each unit of speed, capped at
    // 120 units (2160), plus 400 * (1 - friction). Smoke is 30 * (1 - friction) with friction held
    // to 0..1. Friction 1.3 therefore turns the wheel back at 120 without smoke, and -0.5 gives
    // 600 with the full 30.
    const Case cases[] = {
        {10.f, 1.f, 180.f, 0.f},           {120.f, 1.f, 2160.f, 0.f},
        {500.f, 1.f, 2160.f, 0.f},         {0.f, 0.f, 400.f, 30.f},
        {10.f, 0.5f, 180.f + 200.f, 15.f}, {-10.f, 1.f, -180.f, 0.f},
        {0.f, 1.3f, -120.f, 0.f},          {0.f, -0.5f, 600.f, 30.f},  // smoke clamps, spin does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " friction " + std::to_string(c.friction));
        CodeSkin b;
        SkinSetting& s = *b.skin;
        // The wheel stands away from the origin while the collider starts on it, so the position
        // check below passes only if the collider was carried to the wheel.
        s.BanhSauMesh = &b.Child("Rear Wheel", Vec3{0.f, 0.f, -0.7f}).gameObject();
        s.RearCollider = &b.Child("Rear Collider");
        auto& smoke = b.Child("Smoke").gameObject().AddComponent<ParticleSystem>();
        s.XoayBanhSmoke = &smoke;
        s.RearFrictionValue = c.friction;
        // A hundredth of a second keeps the fastest turn at 21.6 degrees, far from a half turn,
        // where the angle could no longer be told from one the other way.
        s.RotateRearWheel(c.speed, 0.01f);
        EXPECT_NEAR(PitchOf(s.BanhSauMesh->transform().localRotation()), c.degreesPerSecond * 0.01f, 0.01f);
        EXPECT_FLOAT_EQ(smoke.emissionRate, c.smokeRate);
        EXPECT_NEAR(glm::distance(s.RearCollider->position(), Vec3{0.f, 0.f, -0.7f}), 0.f, 1e-6f);
    }
    CodeSkin front;
    front.skin->BanhTruocMesh = &front.Child("Front Wheel", Vec3{0.f, -0.1f, 0.7f});
    front.skin->FrontCollider = &front.Child("Front Collider");
    // Speed 900 is held to the same cap as the rear: 2160 * 0.01 = 21.6 degrees.
    front.skin->RotateFrontWheel(900.f, 0.01f);
    EXPECT_NEAR(PitchOf(front.skin->BanhTruocMesh->localRotation()), 21.6f, 0.01f);
    EXPECT_NEAR(glm::distance(front.skin->FrontCollider->position(), Vec3{0.f, -0.1f, 0.7f}), 0.f, 1e-6f);
}

TEST(SkinSetting, FrontWheelSpinsDownInAWheelieAndFollowsTheSpeedOtherwise) {
    CodeSkin b;
    SkinSetting& s = *b.skin;
    s.moveSpeed = 200.f;
    // On the ground one frame is enough for the front wheel to take the full speed; there is no
    // easing up.
    b.scene.Tick(0.02f);
    EXPECT_FLOAT_EQ(s.TocDoQuayBanhTruoc, 200.f);
    s.isWheelie = true;
    // Fifty frames of 0.02 s make one second. moveSpeed is still 200, so the drop to 195 comes
    // from the wheelie alone.
    for (int i = 0; i < 50; ++i) b.scene.Tick(0.02f);
    EXPECT_NEAR(s.TocDoQuayBanhTruoc, 195.f, 1e-3f);  // 5 per second, whatever the bike does
    s.isWheelie = false;
    b.scene.Tick(0.02f);
    // Landing restores the speed in a single frame, again without easing.
    EXPECT_FLOAT_EQ(s.TocDoQuayBanhTruoc, 200.f);
}

TEST(SkinSetting, FrontEndIsStraightOutsideAWheelieAndWobblesByTheCurvesInOne) {
    CodeSkin b;
    SkinSetting& s = *b.skin;
    s.DanChanTruoc_Transform = &b.Child("Front End");
    // Steering value 0 is the left pose, 1 the right, and 0.5 the middle of -20 and 20, which is
    // straight ahead.
    s.DCT_TurnLeft_Transform = &b.Child("Left", Vec3{0.f}, Vec3{0.f, -20.f, 0.f});
    s.DCT_TurnRight_Transform = &b.Child("Right", Vec3{0.f}, Vec3{0.f, 20.f, 0.f});
    s.TurnDirectionOnTime = Curve::Linear(0.f, 0.5f, 1.f, 1.f);  // toward full right over a second
    s.ApplyTurningOnAngle = Curve::Linear(0.f, 0.f, 20.f, 2.f);  // clamped to 1 from 10 degrees

    s.wheelieAngle = 30.f;
    s.UpdateFrontEndWobble(0.02f);
    EXPECT_FLOAT_EQ(s.dctTurningValue, 0.5f);  // not in a wheelie: straight, whatever the angle
    EXPECT_NEAR(s.DanChanTruoc_Transform->eulerAngles().y, 0.f, 0.01f);

    s.isWheelie = true;
    s.wheelieAngle = 5.f;  // weight 0.5
    // The wheelie clock reaches 0.5, where the direction curve reads 0.75. Half weight keeps half
    // of the 0.25 offset from straight, so the value is 0.625.
    s.UpdateFrontEndWobble(0.5f);
    EXPECT_FLOAT_EQ(s.wheelieTimes, 0.5f);
    EXPECT_NEAR(s.dctTurningValue, 0.5f + (0.75f - 0.5f) * 0.5f, 1e-5f);
    s.wheelieAngle = 30.f;  // weight 1
    // The clock goes on from 0.5 to 1.0 rather than starting over, and the curve there reads full
    // right.
    s.UpdateFrontEndWobble(0.5f);
    EXPECT_NEAR(s.dctTurningValue, 1.f, 1e-5f);
    EXPECT_NEAR(s.DanChanTruoc_Transform->eulerAngles().y, 20.f, 0.01f);

    s.isWheelie = false;
    s.UpdateFrontEndWobble(0.02f);
    EXPECT_EQ(s.wheelieTimes, 0.f);  // the wobble clock starts over with the next wheelie
    // An angle a hair below zero may read as 359.99. Shifting by 180, wrapping and shifting back
    // turns that into -0.01, which the tolerance accepts.
    EXPECT_NEAR(std::fmod(s.DanChanTruoc_Transform->eulerAngles().y + 180.f, 360.f) - 180.f, 0.f, 0.01f);
}

TEST(SkinSetting, StandingPutsTheRightFootOnTheGroundAndMovingBackOnThePeg) {
    for (bool ground : {true, false}) {
        SCOPED_TRACE(ground ? "on the ground" : "nothing below");
        CodeSkin b;
        SkinSetting& s = *b.skin;
        if (ground) {
            GameObject& floor = b.scene.CreateGameObject("Floor");
            // The box is 2 high and centred on its transform, so its top face lies at -1.32 + 1 =
            // -0.32.
            floor.transform().setPosition(Vec3{0.f, -1.32f, 0.f});
            floor.AddComponent<BoxCollider>().size = Vec3{20.f, 2.f, 20.f};
        }
        b.root->transform().setPosition(Vec3{0.f, 0.32f, 0.f});
        // Local 0.1 on a root at 0.32 puts the probe at world height 0.42.
        s.start_RayTransform = &b.Child("Probe", Vec3{0.f, 0.1f, 0.f});
        s.end_RayTransform = &b.Child("Ground Point");
        Transform& peg = b.Child("Peg", Vec3{0.17f, 0.1f, -0.3f});
        // The foot hangs under the peg, so a local position of zero means it rests on the peg.
        // That is what the checks for a raised foot rely on.
        Transform& foot = b.scene.CreateGameObject("Foot", &peg).transform();
        s.racerRiggingPivot.ChanPhaiPivot = &peg;
        s.racerRiggingPivot.ChanPhai_IKOffset = &foot;
        s.racerRiggingPivot.Stand_IKoffset_Distance = Vec3{0.3f, 0.1f, 0.7f};  // only the height counts

        b.scene.Tick(0.02f);  // no inputs: standing
        // When the ray finds nothing, the ground point ends 5 below the probe, at -4.58, and the
        // foot still follows it there.
        const float groundY = ground ? -0.32f : 0.42f - 5.f;
        EXPECT_NEAR(s.end_RayTransform->position().y, groundY, 1e-3f);
        EXPECT_NEAR(foot.position().x, 0.17f, 1e-4f);
        // The foot stands 0.1 above the ground point but keeps the peg's x and z; the 0.3 and 0.7
        // of the offset are ignored.
        EXPECT_NEAR(foot.position().y, groundY + 0.1f, 1e-3f);
        EXPECT_NEAR(foot.position().z, -0.3f, 1e-4f);

        s.moveSpeed = 20.f;
        b.scene.Tick(0.02f);
        EXPECT_NEAR(glm::length(foot.localPosition()), 0.f, 1e-6f);
        // One moving frame adds its own 0.02 s. The standing frame before it must have left the
        // value at zero.
        EXPECT_NEAR(s.movingAnimationValue, 0.02f, 1e-6f);
        // Stopped on the rear wheel the pose holds: the foot stays up.
        s.moveSpeed = 0.f;
        s.isWheelie = true;
        b.scene.Tick(0.02f);
        EXPECT_NEAR(glm::length(foot.localPosition()), 0.f, 1e-6f);
        // The value neither grows nor falls back while the bike is stopped in a wheelie; it stays
        // at what the moving frame left.
        EXPECT_NEAR(s.movingAnimationValue, 0.02f, 1e-6f);
    }
}

TEST(SkinSetting, AnimatorsHearTheirParameters) {
    CodeSkin b;
    SkinSetting& s = *b.skin;
    // Each animator sits on its own child, so a parameter read from one shows that this very
    // animator was told.
    auto make = [&](const char* name) { return &b.Child(name).gameObject().AddComponent<Animator>(); };
    s.MongAnimator = make("Hip"), s.TayAnimator = make("Arms"), s.BodyAnimator = make("Body");
    s.ChanAnimator = make("Legs");
    // Maps the 0.2 reached after ten frames to 0.1, so a raw value passed on without the curve
    // would be noticed.
    s.MovingSwitchCurve = Curve::Linear(0.f, 0.f, 1.f, 0.5f);
    // isWheelie is left unset. The animators' "isWheelie" parameter is still expected to be true,
    // so it follows isUpStandWheelie and not the skin's field of the same name.
    s.isTangGa = true, s.wheeliePower = 0.7f, s.isUpStandWheelie = true, s.moveSpeed = 10.f;
    // The moving value grows only while the bike moves, here by 10 * 0.02 = 0.2.
    for (int i = 0; i < 10; ++i) b.scene.Tick(0.02f);
    ASSERT_NEAR(s.movingAnimationValue, 0.2f, 1e-5f);
    EXPECT_TRUE(s.TayAnimator->GetBool("isTangGa"));
    for (Animator* a : {s.BodyAnimator, s.MongAnimator}) {
        EXPECT_FLOAT_EQ(a->GetFloat("Wheelie Slider"), 0.7f);
        EXPECT_NEAR(a->GetFloat("Moving value"), 0.1f, 1e-5f);  // through the moving curve
        EXPECT_TRUE(a->GetBool("isWheelie"));
    }
    EXPECT_TRUE(s.ChanAnimator->GetBool("isMoving"));
    EXPECT_TRUE(s.ChanAnimator->GetBool("isWheelie"));
}

TEST(SkinSetting, ExhaustSmokeIdlesOnlyAtIdleAndThePlumeNeedsTheThrottle) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("Exhaust");
    auto& idle = scene.CreateGameObject("Idle", &o.transform()).AddComponent<ParticleSystem>();
    auto& plume = scene.CreateGameObject("Plume", &o.transform()).AddComponent<ParticleSystem>();
    auto& vfx = o.AddComponent<ExhoustSmokeVFX>();
    vfx.GaAntiParticSystem = &idle, vfx.TangGaVFX = &plume;
    // The slope is 4, so an RPM share of 0.125 gives a blend of 0.5.
    vfx.Blend_TangGaVFX_On_RPM = Curve::Linear(0.f, 0.f, 0.5f, 2.f);  // clamped to 1 from 0.25
    vfx.min_startSize = 0.1f, vfx.max_startSize = 0.3f;
    vfx.min_startSpeed = 1.f, vfx.max_startSpeed = 3.f;
    vfx.min_LifeTime = 0.5f, vfx.max_LifeTime = 1.5f;
    // With the throttle open the plume rate is 10 + 40 * blend: 10 at zero, 30 at 0.125, and 50
    // once the blend is clamped at 1. The size runs from 0.1 to 0.3 by the same blend.
    vfx.low_RPM_ROL = 10.f, vfx.max_RPM_ROL = 50.f;
    struct Case {
        bool throttle;
        // A size of -1 means the size is not checked, since no open throttle has set it yet in the
        // first row.
        float rpm, idleRate, plumeRate, size;
    };
    const Case cases[] = {
        {false, 0.f, 5.f, 0.f, -1.f},  {true, 0.f, 5.f, 10.f, 0.1f},   {true, 0.125f, 0.f, 30.f, 0.2f},
        {true, 0.9f, 0.f, 50.f, 0.3f}, {false, 0.9f, 0.f, 0.f, 0.3f},  // closed: size keeps its last value
        {false, -0.1f, 5.f, 0.f, 0.3f},
    };
    // All rows drive the same component and their order matters: the closed rows expect the 0.3
    // left by the row at 0.9.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.throttle ? "throttle" : "closed") + " at " + std::to_string(c.rpm));
        vfx.isTangGa = c.throttle, vfx.PhanTramRPM = c.rpm;
        vfx.AdjustExhoustSmoke();
        EXPECT_FLOAT_EQ(idle.emissionRate, c.idleRate);
        EXPECT_FLOAT_EQ(plume.emissionRate, c.plumeRate);
        if (c.size > 0.f) {
            EXPECT_FLOAT_EQ(plume.startSize, c.size);
        }
    }
    // Starts both systems even though the last row left the plume's rate at zero. Playing and
    // emitting are separate: the rate alone decides whether smoke is seen.
    vfx.PlayVFX();
    EXPECT_TRUE(idle.isPlaying());
    EXPECT_TRUE(plume.isPlaying());
}

TEST(SkinSetting, NoSoundModuleTemplateMeansSilenceWithoutComplaint) {
    for (const char* path : {"", "Sound/No Such Module"}) {
        CodeSkin b;
        b.skin->ExhoustSoundModuleTemplate = path;
        // Capture starts after the skin exists, so only what the calls below log is counted.
        LogCapture log;
        b.skin->InstantiateExhoustSound(ExhoustSoundOnAbility{}, nullptr, true);
        // From here to the tick the sound module is null, and each call has to get by without it.
        b.skin->OnShift();
        b.skin->PlaySmokeVFX();
        b.scene.Tick(0.02f);
        EXPECT_EQ(b.skin->exhoustSoundModule, nullptr);
        // A failed start must not leave a half-made sound object under the skin.
        EXPECT_EQ(b.root->transform().childCount(), 0);
        EXPECT_EQ(log.errorCount(), 0);
    }
}

// ---- the catalogue's skins, from their templates

struct CatalogueSkin {
    // Indices as LoadSkin takes them. The path serves to name the paint when a check fails.
    int bike, paint;
    std::string path;
};

std::vector<CatalogueSkin> CatalogueSkins() {
    std::vector<CatalogueSkin> out;
    auto library = XeLibrarySO::GetLocalFile();
    // A library or bike that cannot be loaded ends its loop quietly and shortens the list. The
    // callers must therefore check the size, or they would pass having tested nothing.
    for (int b = 0; library && b < library->Length(); ++b) {
        auto bike = library->getXeInformationSO(b);
        for (int p = 0; bike && p < bike->skinLength(); ++p) out.push_back({b, p, bike->getSkinItem(p)->SkinModel});
    }
    return out;
}

TEST(SkinCatalogue, EveryPaintIsAVisualSkinWhoseRiderReachesBarsAndPegs) {
    const auto skins = CatalogueSkins();
    // A lower bound on the total, so adding bikes or paints does not break the test.
    ASSERT_GE(skins.size(), 6u * 3u);
    for (const CatalogueSkin& c : skins) {
        SCOPED_TRACE(c.path);
        // A new scene for each paint keeps objects of the previous one out of the searches and the
        // log count.
        Scene scene;
        LogCapture log;
        GameObject& body = scene.CreateGameObject("Body");
        body.transform().setPosition(Vec3{0.f, 0.32f, 0.f});
        XeSkinLoader& loader = body.AddComponent<XeSkinLoader>();
        loader.LoadSkin(c.bike, c.paint);
        ASSERT_NE(loader.xeSkin, nullptr);
        SkinSetting* s = loader.getSkinSetting();
        ASSERT_NE(s, nullptr);
        // Compares addresses: the loader has to hand out the skin's own pivots, not a copy that
        // would miss later changes.
        EXPECT_EQ(loader.getRacerRiggingPivot(), &s->racerRiggingPivot);
        // Visual only: the bike body that carries the skin has the physics.
        EXPECT_TRUE(loader.xeSkin->GetComponentsInChildren<Rigidbody>(true).empty());
        // Trigger colliders are allowed, since they detect overlap without pushing. A solid one
        // would add contacts to the body carrying the skin.
        for (Collider* col : loader.xeSkin->GetComponentsInChildren<Collider>(true)) EXPECT_TRUE(col->isTrigger);
        // The parts have unrelated pointer types; casting them to const void* lets one list hold
        // them all. A failure names the paint but not which part is null.
        for (const void* part :
             {(const void*)s->BanhTruocMesh, (const void*)s->BanhSauMesh, (const void*)s->PhuocTruocTransform,
              (const void*)s->GapSauTransform, (const void*)s->DanChanTruoc_Transform, (const void*)s->XoayBanhSmoke,
              (const void*)s->exhoustSmokeVFX, (const void*)s->MongAnimator, (const void*)s->TayAnimator,
              (const void*)s->BodyAnimator, (const void*)s->ChanAnimator, (const void*)s->start_RayTransform,
              (const void*)s->racerRiggingPivot.MongPivot, (const void*)s->racerRiggingPivot.ChanPhai_IKOffset,
              (const void*)s->racerRiggingPivot.TayTraiPivot, (const void*)s->racerRiggingPivot.DauGoiTraiPivot})
            EXPECT_NE(part, nullptr);

        // Loading a skin does not seat a rider. This call makes racerSetting and racerObject,
        // which everything below uses.
        s->KhoiTaoRacer(RacerSkinInformation{}, false);
        ASSERT_NE(s->racerSetting, nullptr);
        s->moveSpeed = 30.f;  // riding: both feet on the pegs
        for (int i = 0; i < 10; ++i) scene.Tick(0.02f);
        Transform& rider = s->racerObject->transform();
        const RacerRiggingPivot& p = s->racerRiggingPivot;
        // Bones are found by their full path from the rider's root, so renaming or regrouping a
        // bone in the rider template means changing the paths below.
        auto gap = [&](const char* bone, Transform* pivot) {
            return glm::distance(rider.Find(bone)->position(), pivot->position());
        };
        auto expectOnBarsAndPegs = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_LT(gap("Skeleton/Spine/Arm.R/Forearm.R/Hand.R", p.TayPhaiPivot), 0.01f);
            EXPECT_LT(gap("Skeleton/Spine/Arm.L/Forearm.L/Hand.L", p.TayTraiPivot), 0.01f);
            // The right foot is measured against its IK offset, the object that drops to the
            // ground when standing. The left foot has its pivot as the target.
            EXPECT_LT(gap("Skeleton/Thigh.R/Shin.R/Foot.R", p.ChanPhai_IKOffset), 0.01f);
            EXPECT_LT(gap("Skeleton/Thigh.L/Shin.L/Foot.L", p.ChanTraiPivot), 0.01f);
        };
        expectOnBarsAndPegs("riding");
        // The furthest the animators go: a standing wheelie, slider pulled all the way, throttle open.
        s->isTangGa = s->isWheelie = s->isUpStandWheelie = true;
        s->wheeliePower = 0.f;
        // Two seconds let the animators reach the end of the pose. The speed is still 30, so the
        // right foot is expected on its peg here too.
        for (int i = 0; i < 100; ++i) scene.Tick(0.02f);
        expectOnBarsAndPegs("standing wheelie");
        // Covers loading, the rider's creation and all 110 frames, as the capture began before the
        // skin was made.
        EXPECT_EQ(log.errorCount(), 0);
    }
}

TEST(XeSkinLoader, LoadingAnotherPaintReplacesTheSkinAtTheLoadersPose) {
    Scene scene;
    GameObject& body = scene.CreateGameObject("Body");
    // Both offset and pitched, so a skin left at the world origin or only moved without being
    // turned would fail below.
    body.transform().SetPositionAndRotation(Vec3{2.f, 0.32f, 5.f}, EulerToQuat(Vec3{-10.f, 0.f, 0.f}));
    XeSkinLoader& loader = body.AddComponent<XeSkinLoader>();
    const auto skins = CatalogueSkins();
    ASSERT_GE(skins.size(), 2u);
    loader.LoadSkin(skins[0].bike, skins[0].paint);
    GameObject* first = loader.xeSkin;
    ASSERT_NE(first, nullptr);
    // Seats a rider first, so the replacement has to clear away an occupied skin.
    first->GetComponent<SkinSetting>()->KhoiTaoRacer(RacerSkinInformation{}, false);
    loader.LoadSkin(skins[1].bike, skins[1].paint);
    ASSERT_NE(loader.xeSkin, nullptr);
    EXPECT_NE(loader.xeSkin, first);
    // Destruction is only marked here, which is why first may still be read. After the flush below
    // the pointer must not be used.
    EXPECT_TRUE(first->isDestroyed());
    scene.FlushDestroyed();
    // Counted after the flush, because until then the old skin may still hang under the body.
    EXPECT_EQ(body.transform().childCount(), 1);
    EXPECT_EQ(loader.xeSkin->transform().parent(), &body.transform());
    EXPECT_NEAR(glm::distance(loader.xeSkin->transform().position(), body.transform().position()), 0.f, 1e-5f);
    // The absolute dot product is 1 for equal rotations even if the two quaternions have opposite
    // signs.
    EXPECT_NEAR(std::fabs(glm::dot(loader.xeSkin->transform().rotation(), body.transform().rotation())), 1.f, 1e-5f);

    loader.getSkinSetting()->KhoiTaoRacer(RacerSkinInformation{}, false);
    loader.DestroyAll();
    // The loader forgets the skin at once, before the flush, so the getters never return an object
    // that is about to disappear.
    EXPECT_EQ(loader.xeSkin, nullptr);
    EXPECT_EQ(loader.getSkinSetting(), nullptr);
    EXPECT_EQ(loader.getRacerRiggingPivot(), nullptr);
    scene.FlushDestroyed();
    EXPECT_EQ(body.transform().childCount(), 0);
}

using XeSkinLoaderContent = test::ContentFixture;

TEST_F(XeSkinLoaderContent, APaintThatCannotBeMadeLeavesTheSlotEmptyWithOneLine) {
    // Two bikes for two ways to fail: A has a good paint at index 0 and one without a template at
    // index 1, while B has no paints at all.
    WriteResource("Xe Library/XeLibrarySO",
                  R"({"$type": "XeLibrarySO", "xeInforationSOs": ["Xe Library/Bikes/A", "Xe Library/Bikes/B"]})");
    WriteResource("Xe Library/Bikes/A", R"({"$type": "XeInformationSO", "xeName": "A", "skinItemLists": [
        {"SkinModel": "Bikes/A/Good", "SkinName": "Good"}, {"SkinModel": "Bikes/A/Missing", "SkinName": "Missing"}]})");
    WriteResource("Xe Library/Bikes/B", R"({"$type": "XeInformationSO", "xeName": "B", "skinItemLists": []})");
    WriteTemplate("Bikes/A/Good", R"({"name": "Good", "components": [{"type": "SkinSetting"}]})");
    WriteResource("GAME SETTINGS/XE CONTROLLER SETTING SO", R"({"$type": "XeControllerSettingSO"})");
    Scene scene;
    XeSkinLoader& loader = scene.CreateGameObject("Body").AddComponent<XeSkinLoader>();
    for (int bike : {0, 1}) {
        SCOPED_TRACE(bike == 0 ? "missing template" : "bike without paints");
        // Fills the slot with a good skin first; otherwise an empty slot after the failure would
        // prove nothing.
        loader.LoadSkin(0, 0);
        ASSERT_NE(loader.xeSkin, nullptr);
        LogCapture log;
        // Paint 1 fails on both bikes: on A its template is missing, on B the index lies beyond an
        // empty list.
        loader.LoadSkin(bike, 1);
        EXPECT_EQ(loader.xeSkin, nullptr);
        EXPECT_EQ(loader.getSkinSetting(), nullptr);
        EXPECT_EQ(log.errorCount(), 1);
        // Together with the error count this means the error is the only line logged, with no
        // follow-up messages.
        EXPECT_EQ(log.lines().size(), 1u);
        scene.FlushDestroyed();
        EXPECT_EQ(loader.transform().childCount(), 0);  // the previous skin went too
    }
}

}  // namespace
}  // namespace rl
