// The procedural animator (parameters, states, controller swaps, smoothing) and the rig
// constraints (two-bone reach, aim, follow).
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/Constraints.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"

namespace rl {
namespace {

// An animator on "Rig" driving its child "Hand" (authored at y = 1).
struct Posed {
    Scene scene;
    GameObject* rig = nullptr;
    Animator* animator = nullptr;
    Transform* hand = nullptr;

    // Wraps the controller's JSON in a small rig and builds it through the template loader, so the
    // tests also cover parsing. The pointers belong to the scene and are valid only as long as
    // this object lives.
    explicit Posed(const char* controllerJson) {
        const std::string text = std::string(R"({"name": "Rig", "components": [{"type": "Animator", "smoothing": 10,
            "controller": )") + controllerJson + R"(}], "children": [{"name": "Hand", "position": {"x": 0, "y": 1, "z": 0}}]})";
        rig = Templates::InstantiateText(scene, text, "test");
        animator = rig->GetComponent<Animator>();
        hand = rig->transform().Find("Hand");
    }
    // Ticks in 0.02 s steps. The small slack stops one extra tick when rounding leaves t just
    // under the requested time.
    void Run(float seconds) {
        for (float t = 0.f; t < seconds - 1e-6f; t += 0.02f) scene.Tick(0.02f);
    }
};

// Pose positions are offsets added to the rest pose, weighted by where the parameter lies between
// "from" and "to". A slider of 0.75 lies halfway between 0.5 and 1, so it lifts the hand by 0.2. A
// range from 1 to 0 turns the sense round: that pose is on while the flag is false.
const char* kThrottleAndSlider = R"({"name": "Arms", "poses": [
    {"target": "Hand", "parameter": "isTangGa", "position": {"x": 0, "y": 0, "z": 0.2}, "rotation": {"x": 30, "y": 0, "z": 0}},
    {"target": "Hand", "parameter": "Slider", "from": 0.5, "to": 1, "position": {"x": 0, "y": 0.4, "z": 0}},
    {"target": "Hand", "parameter": "isMoving", "from": 1, "to": 0, "position": {"x": 0.1, "y": 0, "z": 0}}]})";

TEST(Animator, ParametersDrivePosesSmoothlyAndReleaseThemToRest) {
    Posed p(kThrottleAndSlider);
    p.animator->SetBool("isMoving", true);  // the "while false" pose stays off
    p.scene.Tick(0.02f);
    EXPECT_NEAR(glm::distance(p.hand->localPosition(), Vec3{0.f, 1.f, 0.f}), 0.f, 1e-5f);

    p.animator->SetBool("isTangGa", true);
    p.scene.Tick(0.02f);
    const float firstStep = p.hand->localPosition().z;
    EXPECT_GT(firstStep, 0.f);
    EXPECT_LT(firstStep, 0.1f);  // eased in, not snapped
    // Two seconds is ample time for the easing to settle within the tolerances used here.
    p.Run(2.f);
    EXPECT_NEAR(p.hand->localPosition().z, 0.2f, 1e-3f);
    EXPECT_NEAR(p.hand->localEulerAngles().x, 30.f, 0.1f);

    struct Case {
        float slider, y;
    };
    // Below "from" the pose has no weight, and beyond "to" it stays at full weight: 0.25 leaves
    // the hand at 1, while 3 gives the same 1.4 as 1 does.
    for (Case c : {Case{0.25f, 1.f}, Case{0.75f, 1.2f}, Case{1.f, 1.4f}, Case{3.f, 1.4f}}) {
        p.animator->SetFloat("Slider", c.slider);
        p.Run(2.f);
        EXPECT_NEAR(p.hand->localPosition().y, c.y, 1e-3f) << "slider " << c.slider;
    }
    p.animator->SetBool("isTangGa", false);
    p.animator->SetFloat("Slider", 0.f);
    p.animator->SetBool("isMoving", false);
    p.Run(2.f);
    // Only the inverted pose is left on, so the hand rests 0.1 to the side and its height, depth
    // and rotation are back as authored.
    EXPECT_NEAR(glm::distance(p.hand->localPosition(), Vec3{0.1f, 1.f, 0.f}), 0.f, 1e-3f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(p.hand->localRotation(), IdentityQuat())), 1.f, 1e-5f);
    // Reading a parameter that was never set gives 0 and needs no declaration first.
    EXPECT_TRUE(p.animator->GetBool("isTangGa") == false && p.animator->GetFloat("Unknown") == 0.f);
}

// The default state is chosen by name, not by order: "Down" is listed second but starts. Its
// offset puts the hand at 1 - 0.5 = 0.5, and switching to "Up" replaces that offset, giving 1 +
// 0.5 = 1.5.
TEST(Animator, StatesSwitchByNameAndAnUnknownOneIsReported) {
    Posed p(R"({"name": "Show", "defaultState": "Down", "states": [
        {"name": "Up", "poses": [{"target": "Hand", "position": {"x": 0, "y": 0.5, "z": 0}}]},
        {"name": "Down", "poses": [{"target": "Hand", "position": {"x": 0, "y": -0.5, "z": 0}}]}]})");
    EXPECT_EQ(p.animator->currentState(), "Down");
    p.Run(2.f);
    EXPECT_NEAR(p.hand->localPosition().y, 0.5f, 1e-3f);
    EXPECT_TRUE(p.animator->Play("Up"));
    p.Run(2.f);
    EXPECT_NEAR(p.hand->localPosition().y, 1.5f, 1e-3f);
    LogCapture log;
    // An unknown name returns false, logs one error and leaves the current state playing.
    EXPECT_FALSE(p.animator->Play("Sideways"));
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_EQ(p.animator->currentState(), "Up");
}

TEST(Animator, ASwappedControllerReplacesThePosesAndFreedTargetsGoHome) {
    Posed p(kThrottleAndSlider);
    p.animator->SetBool("isTangGa", true);
    p.Run(2.f);
    AnimatorController other;
    other.name = "Wave";
    other.states.push_back({"Idle", {}});
    // This pose sets a rotation but no position and names no parameter, so it is fully on. The
    // hand's position is then driven by nothing and must ease back to rest.
    AnimatorPose lift;
    lift.target = "Hand";
    lift.rotation = Vec3{0.f, 0.f, 40.f};
    other.states.back().poses.push_back(lift);
    p.animator->SetController(other);
    // The new controller names no default state, so its first one is taken.
    EXPECT_EQ(p.animator->currentState(), "Idle");
    p.Run(2.f);
    EXPECT_NEAR(p.hand->localPosition().z, 0.f, 1e-3f);  // the throttle pose is gone
    EXPECT_NEAR(p.hand->localEulerAngles().z, 40.f, 0.1f);
}

// A humanoid controller moves nothing until the animator has an avatar name. Setting the name
// later is enough; the controller need not be assigned again.
TEST(Animator, AHumanoidControllerLeavesTheSkeletonAloneWithoutAnAvatar) {
    Posed p(R"({"name": "Idle", "humanoid": true, "poses": [{"target": "Hand", "position": {"x": 0, "y": 0.5, "z": 0}}]})");
    p.Run(0.5f);
    EXPECT_NEAR(p.hand->localPosition().y, 1.f, 1e-6f);
    p.animator->avatar = "Racer Humanoid";
    p.Run(2.f);
    EXPECT_NEAR(p.hand->localPosition().y, 1.5f, 1e-3f);
}

TEST(Animator, IdleMotionOscillatesWithItsPeriod) {
    Posed p(R"({"name": "Breathe", "poses": [{"target": "Hand", "position": {"x": 0, "y": 0.2, "z": 0}, "period": 2}]})");
    p.animator->smoothing = 0.f;  // no easing: the pose itself
    // Evaluate is called directly with large steps, which add up across calls. The weight goes
    // from 0 at the start to 1 after 1 s and back to 0 after 2 s.
    p.animator->Evaluate(1.f);    // half a period: full weight
    EXPECT_NEAR(p.hand->localPosition().y, 1.2f, 1e-4f);
    p.animator->Evaluate(1.f);    // a whole period: back at rest
    EXPECT_NEAR(p.hand->localPosition().y, 1.f, 1e-4f);
}

// ---- constraints

struct Limb {
    Scene scene;
    Transform *root, *mid, *tip, *target, *hint;
    TwoBoneIKConstraint* ik;

    // A hanging leg with its hip at the origin, a 0.4 thigh and a 0.5 shin. It can reach targets
    // between 0.1 and 0.9 away from the hip. The constraint sits on an object of its own and finds
    // the bones only through these pointers.
    Limb() {
        root = &scene.CreateGameObject("Thigh").transform();
        mid = &scene.CreateGameObject("Shin", root).transform();
        mid->setLocalPosition(Vec3{0.f, -0.4f, 0.f});
        tip = &scene.CreateGameObject("Foot", mid).transform();
        tip->setLocalPosition(Vec3{0.f, -0.5f, 0.f});
        target = &scene.CreateGameObject("Target").transform();
        hint = &scene.CreateGameObject("Hint").transform();
        ik = &scene.CreateGameObject("Rig").AddComponent<TwoBoneIKConstraint>();
        ik->root = root, ik->mid = mid, ik->tip = tip, ik->target = target, ik->hint = hint;
    }
};

TEST(Constraints, TwoBonesReachTheTargetBendTowardTheHintAndNeverStretch) {
    struct Case {
        Vec3 target, hint;
        bool reachable;
    };
    // The first three targets lie about 0.61, 0.77 and 0.54 from the hip, inside the leg's reach.
    // The last is 3 away, well past 0.9.
    const Case cases[] = {
        {{0.f, -0.6f, 0.1f}, {0.f, -0.3f, 1.f}, true},   // knee forward
        {{0.1f, -0.7f, -0.3f}, {0.5f, -0.2f, 0.f}, true},  // knee out to the side
        {{0.f, -0.2f, 0.5f}, {0.f, 1.f, 0.f}, true},      // foot up high, knee above
        {{0.f, -3.f, 0.f}, {0.f, -0.3f, 1.f}, false},     // out of reach: straight at it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        // A fresh limb for each case, so every solve starts from the straight leg and not from the
        // previous bend.
        Limb l;
        l.target->setPosition(c.target);
        l.target->setEulerAngles(Vec3{10.f, 20.f, 0.f});
        l.hint->setPosition(c.hint);
        // One tick is enough, because the constraint solves fully each frame and does not ease.
        l.scene.Tick(0.02f);
        // Bone lengths are checked in all cases, including the unreachable one, since the solver
        // may turn bones but not stretch them.
        EXPECT_NEAR(glm::distance(l.mid->position(), l.root->position()), 0.4f, 1e-4f);
        EXPECT_NEAR(glm::distance(l.tip->position(), l.mid->position()), 0.5f, 1e-4f);
        if (c.reachable) {
            EXPECT_LT(glm::distance(l.tip->position(), c.target), 1e-3f);
            // The knee sits on the hint's side of the hip-to-foot line.
            const Vec3 dir = glm::normalize(c.target - l.root->position());
            const Vec3 toKnee = l.mid->position() - l.root->position();
            const Vec3 toHint = c.hint - l.root->position();
            // Removing the part along the hip-to-foot line leaves only the sideways direction of
            // knee and hint. A positive dot product means that both lie on the same side.
            EXPECT_GT(glm::dot(toKnee - dir * glm::dot(toKnee, dir), toHint - dir * glm::dot(toHint, dir)), 0.f);
            // The foot also takes over the target's rotation, not just its position.
            EXPECT_NEAR(std::fabs(glm::dot(l.tip->rotation(), l.target->rotation())), 1.f, 1e-4f);
        } else {
            // The hip is at the origin, so the normalised target is also the direction from hip to
            // target.
            const Vec3 along = glm::normalize(l.tip->position() - l.root->position());
            EXPECT_GT(glm::dot(along, glm::normalize(c.target)), 0.999f);
        }
    }
}

TEST(Constraints, AimPointsTheAxisAtTheTargetAndFollowKeepsItsOffset) {
    Scene scene;
    Transform& head = scene.CreateGameObject("Head").transform();
    head.setPosition(Vec3{0.f, 1.5f, 0.f});
    Transform& look = scene.CreateGameObject("Look").transform();
    // At the same height as the head, so aiming is a pure turn of 45 degrees about the vertical
    // and up must stay up.
    look.setPosition(Vec3{3.f, 1.5f, 3.f});
    auto& aim = head.gameObject().AddComponent<AimConstraint>();
    aim.target = &look;

    Transform& bone = scene.CreateGameObject("Bone").transform();
    bone.SetPositionAndRotation(Vec3{1.f, 2.f, 3.f}, EulerToQuat(Vec3{0.f, 90.f, 0.f}));
    auto& glove = scene.CreateGameObject("Glove").AddComponent<ParentConstraint>();
    glove.source = &bone;
    // The offset is in the bone's own space. The bone's 90 degree turn carries its z axis onto
    // world x, so 0.5 along z moves the glove from x = 1 to 1.5. The -90 degree rotation offset
    // cancels the turn and leaves the glove unrotated.
    glove.positionOffset = Vec3{0.f, 0.f, 0.5f};
    glove.rotationOffset = Vec3{0.f, -90.f, 0.f};

    scene.Tick(0.02f);
    EXPECT_GT(glm::dot(head.forward(), glm::normalize(Vec3{1.f, 0.f, 1.f})), 0.9999f);
    EXPECT_GT(head.up().y, 0.9999f);
    EXPECT_LT(glm::distance(glove.transform().position(), Vec3{1.5f, 2.f, 3.f}), 1e-5f);
    EXPECT_NEAR(std::fabs(glm::dot(glove.transform().rotation(), IdentityQuat())), 1.f, 1e-5f);
}

}  // namespace
}  // namespace rl
