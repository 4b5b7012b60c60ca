// The physics layer: bodies coming to rest, frozen axes, force modes, moves, contacts and
// triggers, ray casts, joints and bodies built from templates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rl {
namespace {

// The frame counts below read through this value: 50 frames are one second and 150 are three.
// Expected distances and speeds are worked out from it too, so a new value needs new expectations.
constexpr float kStep = 0.02f;  // the scene's default fixed step; each Tick runs exactly one

// Writes every contact callback as "Kind:OtherObject" and keeps what the Collision said.
class ContactLog : public Component {
public:
    // Runs in step with otherTags: entry i of both comes from the same callback. collisions does
    // not, because trigger callbacks add nothing to it, so its indices match these only in tests
    // without triggers.
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<std::string> otherTags;
    // Runs after the event has been logged, so a handler that sets off another callback sees its
    // own event already in the list. It may be left empty; Note checks before calling.
    std::function<void(const std::string& kind, Collider& other)> onEvent;

    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        // Stored before Note, since Note may run a handler, and that handler should find this
        // Collision already kept. The collider pointer is dereferenced next, so an enter or exit
        // must arrive with it set.
        collisions.push_back(c);
        Note("CollisionEnter", *c.collider);
    }
    void OnCollisionExit(const Collision& c) override {
        collisions.push_back(c);
        Note("CollisionExit", *c.collider);
    }

private:
    // Name and tag are copied as text while the callback runs, so the log can still be read after
    // the other object has been destroyed. The other side must therefore still be intact when an
    // exit is delivered.
    void Note(const std::string& kind, Collider& other) {
        events.push_back(kind + ":" + other.gameObject().name());
        otherTags.push_back(other.gameObject().tag());
        if (onEvent) onEvent(kind, other);
    }
};

using Events = std::vector<std::string>;

// The tolerance holds for each axis by itself, not for the distance between the points. A NaN
// component fails as well, because no comparison with NaN is true.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A large flat box whose top face is at y = top.
GameObject& MakeGround(Scene& scene, float top = 0.f) {
    GameObject& g = scene.CreateGameObject("Ground");
    // The box is 1 m thick, so its centre goes half a metre under the wanted surface: top = 0
    // gives a centre at -0.5 and a slab from -1 to 0. Having no Rigidbody, it stays put as a
    // static collider.
    g.transform().setPosition({0.f, top - 0.5f, 0.f});
    g.AddComponent<BoxCollider>().size = {40.f, 1.f, 40.f};
    return g;
}

// Rigidbody first, collider second, as game code usually writes it.
Rigidbody& MakeBox(Scene& scene, const std::string& name, Vec3 position, Vec3 size = Vec3(1.f), float mass = 1.f) {
    GameObject& o = scene.CreateGameObject(name);
    o.transform().setPosition(position);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.mass = mass;
    o.AddComponent<BoxCollider>().size = size;
    return rb;
}

// gtest builds a new fixture for each test, so no bodies or ignored layers carry over in scene.
// The aliases further down give the groups their own suite names on this one class. Tests with a
// table of cases build a local Scene per case instead, for the same separation within one test.
class PhysicsScene : public ::testing::Test {
protected:
    PhysicsWorld& world() { return scene.System<PhysicsWorld>(); }
    GameObject& Ground(float top = 0.f) { return MakeGround(scene, top); }
    Rigidbody& Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1.f), float mass = 1.f) {
        return MakeBox(scene, name, position, size, mass);
    }
    // Static because it gets no Rigidbody. The object is returned rather than the collider so that
    // callers can chain a layer or another component onto it.
    GameObject& StaticBox(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        GameObject& o = scene.CreateGameObject(name);
        o.transform().setPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
    void Steps(int n) { scene.RunFrames(n, kStep); }

    Scene scene;
};

// --- bodies ------------------------------------------------------------------------

using PhysicsBody = PhysicsScene;

TEST_F(PhysicsBody, DroppedShapesComeToRestOnTheGround) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> build;
        // Height of the object's origin at rest, not of the shape's underside. The two differ once
        // the collider is scaled or offset.
        float restHeight;
    };
    const Case cases[] = {
        {"box", [](GameObject& o) { o.AddComponent<BoxCollider>().size = {1.f, 0.5f, 1.f}; }, 0.25f},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 0.3f; }, 0.3f},
        {"scaled box",
         [](GameObject& o) {
             // The expected 1 m comes from the scale: a box left at its default unit size becomes
             // 2 m tall, so its centre rests half of that above the ground.
             o.transform().setLocalScale(Vec3(2.f));
             o.AddComponent<BoxCollider>();
         },
         1.f},
        {"offset box",
         [](GameObject& o) {
             // The underside lies at origin + 1 - 0.5, so with the box standing on y = 0 the
             // origin ends at -0.5, below the ground's surface. Only the collider may be held up,
             // not the origin.
             auto& box = o.AddComponent<BoxCollider>();
             box.center = {0.f, 1.f, 0.f};  // the object's origin sits a metre below the box
         },
         -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        MakeGround(s);
        GameObject& o = s.CreateGameObject(c.name);
        o.transform().setPosition({0.f, 3.f, 0.f});
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        c.build(o);
        // Three seconds. The longest drop here is the offset box's 3.5 m, about 0.85 s of free
        // fall, which leaves some two seconds for bounces and rocking to die out before speed and
        // tilt are checked.
        s.RunFrames(150, kStep);
        EXPECT_NEAR(o.transform().position().y, c.restHeight, 0.02f);
        EXPECT_LT(glm::length(rb.velocity()), 0.05f);
        EXPECT_NEAR(std::abs(glm::dot(o.transform().up(), kUp)), 1.f, 1e-3f);  // did not tip over
    }
}

TEST_F(PhysicsBody, FrozenAxesLeaveOnlyPitch) {
    Rigidbody& rb = Box("Bike", {0.f, 2.f, 0.f});
    // The expected 0.3 rad/s counts torque alone, so damping has to be off. Gravity stays on
    // deliberately useful here: with no ground in the scene, only the frozen position keeps the
    // body at y = 2.
    rb.angularDrag = 0.f;
    rb.setConstraints(RigidbodyConstraints::FreezePosition | RigidbodyConstraints::FreezeRotationY |
                      RigidbodyConstraints::FreezeRotationZ);
    // 25 steps of 0.02 s make the half second used below. The pushes are repeated inside the loop
    // because a push in the default mode acts for one step only.
    for (int i = 0; i < 25; ++i) {
        rb.AddTorque({0.1f, 0.2f, 0.3f});  // only the X part may act
        rb.AddForce({1.f, 1.f, 1.f});
        scene.Tick(kStep);
    }
    // A unit cube of 1 kg has I = 1/6, so 0.1 N·m gives 0.6 rad/s² for 0.5 s.
    ExpectNear(rb.angularVelocity(), {0.3f, 0.f, 0.f}, 1e-3f);
    ExpectNear(rb.transform().position(), {0.f, 2.f, 0.f}, 1e-5f);
    ExpectNear(rb.transform().right(), kRight, 1e-4f);  // no yaw, no roll
    // Adding up the growing spin step by step gives 0.6 * 0.02² * 25 * 26 / 2 = 0.078 rad, so
    // forward.y should be near -0.078. The bound of -0.05 checks the direction of the turn and
    // leaves some slack.
    EXPECT_LT(rb.transform().forward().y, -0.05f);      // pitched nose down about +X
}

TEST_F(PhysicsBody, ForceModesChangeVelocityAsDocumented) {
    // A sphere of 2 kg and radius 0.5: I = 2/5 m r² = 0.2 about every axis.
    struct Case {
        ForceMode mode;
        bool torque;
        float expected;  // change along the push after one 0.02 s step, for a push of 1
    };
    // Force and Acceleration are scaled by the step, Impulse and VelocityChange are not; Force and
    // Impulse are divided by mass or inertia, the other two are not. A force of 1 on 2 kg gives
    // 0.01 m/s, while a torque impulse of 1 on I = 0.2 gives 5 rad/s.
    const Case cases[] = {
        {ForceMode::Force, false, 1.f / 2.f * kStep},  {ForceMode::Acceleration, false, kStep},
        {ForceMode::Impulse, false, 1.f / 2.f},        {ForceMode::VelocityChange, false, 1.f},
        {ForceMode::Force, true, 1.f / 0.2f * kStep},  {ForceMode::Acceleration, true, kStep},
        {ForceMode::Impulse, true, 1.f / 0.2f},        {ForceMode::VelocityChange, true, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.torque ? "torque " : "force ") + std::to_string(int(c.mode)));
        Scene s;
        GameObject& o = s.CreateGameObject("Ball");
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.mass = 2.f;
        // With gravity and angular drag off the ball stays at zero velocity until it is pushed, so
        // the velocity read after the step is the change itself.
        rb.useGravity = false;
        rb.angularDrag = 0.f;
        o.AddComponent<SphereCollider>().radius = 0.5f;
        s.Tick(kStep);
        const Vec3 push{0.f, 0.f, 1.f};
        if (c.torque) {
            rb.AddTorque(push, c.mode);
        } else {
            rb.AddForce(push, c.mode);
        }
        s.Tick(kStep);
        const Vec3 changed = c.torque ? rb.angularVelocity() : rb.velocity();
        ExpectNear(changed, push * c.expected, 1e-4f);
        s.Tick(kStep);  // continuous pushes last one step only
        // For the two instant modes this same check shows that the push is not applied a second
        // time and that the velocity it gave is kept.
        ExpectNear(c.torque ? rb.angularVelocity() : rb.velocity(), changed, 1e-5f);
    }
}

TEST_F(PhysicsBody, DragScalesVelocityEachStep) {
    Rigidbody& rb = Box("Crate", {0.f, 0.f, 0.f});
    rb.useGravity = false;
    rb.drag = 2.f;
    rb.angularDrag = 5.f;
    rb.setVelocity({10.f, 0.f, 0.f});
    rb.setAngularVelocity({0.f, 4.f, 0.f});
    Steps(10);
    // Each step divides the velocity by 1 + step * drag. Ten steps give 1.04^-10 = 0.676 and
    // 1.1^-10 = 0.386, hence about 6.76 m/s and 1.54 rad/s. A continuous decay, exp(-0.4), would
    // give 6.70 m/s, which the tolerance of 1e-3 tells apart.
    const float linear = std::pow(1.f + kStep * 2.f, -10.f), angular = std::pow(1.f + kStep * 5.f, -10.f);
    ExpectNear(rb.velocity(), {10.f * linear, 0.f, 0.f}, 1e-3f);
    ExpectNear(rb.angularVelocity(), {0.f, 4.f * angular, 0.f}, 1e-3f);
}

TEST_F(PhysicsBody, MovePositionAndRotationArriveInOneStepAndKeepVelocity) {
    Rigidbody& rb = Box("Crate", {0.f, 0.f, 0.f});
    rb.useGravity = false;
    scene.Tick(kStep);
    rb.setVelocity({1.f, 0.f, 0.f});
    const Quat turned = EulerToQuat({0.f, 90.f, 0.f});
    rb.MovePosition({3.f, 2.f, 1.f});
    rb.MoveRotation(turned);
    scene.Tick(kStep);
    // The move sets the pose and the body's own velocity is then integrated on top of it, so x
    // ends at 3 + 0.02 and not at exactly 3.
    ExpectNear(rb.transform().position(), {3.f + 1.f * kStep, 2.f, 1.f}, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(rb.transform().rotation(), turned)), 1.f, 1e-5f);
    // Covering 3 m along x in one step amounts to 150 m/s. None of that may be left in the
    // velocity, or the body would shoot on after the move.
    ExpectNear(rb.velocity(), {1.f, 0.f, 0.f}, 1e-5f);
}

TEST_F(PhysicsBody, TheLaterOfAMoveAndATeleportWins) {
    Rigidbody& rb = Box("Crate", {0.f, 0.f, 0.f});
    rb.useGravity = false;
    scene.Tick(kStep);
    rb.MovePosition({0.f, 0.f, 5.f});
    // Setting the transform has to cancel the move still waiting for the next step. If the move
    // survived, the body would end at z = 5 and a reset to a start position would be undone one
    // step later.
    rb.transform().setPosition({0.f, 0.f, -2.f});  // put back after the move was asked for
    scene.Tick(kStep);
    ExpectNear(rb.transform().position(), {0.f, 0.f, -2.f}, 1e-4f);

    rb.transform().setPosition({0.f, 0.f, 1.f});
    ExpectNear(rb.position(), {0.f, 0.f, 1.f}, 1e-6f);  // the teleport counts at once
    // The target is built from rb.position(), so that has to show the teleport before a step has
    // run. Read from the last stepped pose, z = -2, the target would be -1.5 instead of 1.5.
    rb.MovePosition(rb.position() + Vec3{0.f, 0.f, 0.5f});  // asked for after the teleport
    scene.Tick(kStep);
    ExpectNear(rb.transform().position(), {0.f, 0.f, 1.5f}, 1e-4f);
}

TEST_F(PhysicsBody, MovedIntoTheGroundItIsPushedOutNotThrough) {
    Ground();
    Rigidbody& rb = Box("Crate", {0.f, 0.5f, 0.f});
    Steps(20);
    // At rest the unit box has its centre at 0.5, so a centre at 0.35 puts the underside at -0.15.
    rb.MovePosition({0.f, 0.35f, 0.f});  // 15 cm into the ground
    // Starts above any height expected in the loop, so the first step replaces it. Keeping the
    // minimum catches a dip that the final height alone would hide.
    float lowest = 1.f;
    for (int i = 0; i < 40; ++i) {
        scene.Tick(kStep);
        lowest = std::min(lowest, rb.transform().position().y);
    }
    // Allows 5 cm of further sinking below the requested 0.35 before the contact pushes the crate
    // back out to its resting height.
    EXPECT_GT(lowest, 0.3f);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsBody, SettingTheTransformTeleportsAndKeepsVelocity) {
    Rigidbody& rb = Box("Crate", {0.f, 0.f, 0.f});
    rb.useGravity = false;
    rb.setVelocity({1.f, 0.f, 0.f});
    scene.Tick(kStep);
    rb.transform().setPosition({10.f, 5.f, 0.f});
    scene.Tick(kStep);
    // One step at 1 m/s adds 0.02 m to the new place. The distance covered before the teleport
    // does not count, since the position set is absolute.
    ExpectNear(rb.transform().position(), {10.f + kStep, 5.f, 0.f}, 1e-4f);
    ExpectNear(rb.velocity(), {1.f, 0.f, 0.f}, 1e-5f);
}

TEST_F(PhysicsBody, KinematicBodiesHoldStillFollowTheirMovesAndPush) {
    Ground();
    Rigidbody& paddle = Box("Paddle", {-3.f, 0.5f, 0.f});
    paddle.isKinematic = true;
    Rigidbody& crate = Box("Crate", {0.f, 0.5f, 0.f});
    Steps(50);
    ExpectNear(paddle.transform().position(), {-3.f, 0.5f, 0.f}, 1e-6f);  // gravity does not act

    // The target advances 0.04 m per step of 0.02 s and reaches -3 + 4 = 1. The steps are small
    // against the 1 m boxes, so the paddle meets the crate gradually instead of landing inside or
    // beyond it.
    for (int i = 1; i <= 100; ++i) {  // sweep through where the crate stands, at 2 m/s
        paddle.MovePosition({-3.f + 0.04f * float(i), 0.5f, 0.f});
        scene.Tick(kStep);
    }
    ExpectNear(paddle.transform().position(), {1.f, 0.5f, 0.f}, 1e-4f);
    // The paddle's front face stops at x = 1.5, which puts a crate clear of it at about 2. The
    // lower bound only requires the crate to be ahead of the paddle's centre, leaving room for
    // overlap.
    EXPECT_GT(crate.transform().position().x, 1.4f);  // shoved ahead, not passed through

    paddle.transform().setPosition({8.f, 0.5f, 0.f});  // moving its transform moves it too
    RaycastHit hit;
    // No step runs between the teleport and this ray, so the query itself has to see the new
    // transform.
    ASSERT_TRUE(world().Raycast({8.f, 5.f, 0.f}, -kUp, 10.f, hit));
    EXPECT_EQ(hit.rigidbody, &paddle);
}

TEST_F(PhysicsBody, CenterOfMassIsTheVolumeCentroidUnlessSet) {
    struct Case {
        const char* name;
        bool automatic;
        Vec3 centerOfMass;
        Vec3 expected;  // local
    };
    // Colliders: a unit box at x = -1 and a box of 8 times its volume at x = +1.
    const Case cases[] = {
        {"automatic", true, Vec3(0.f), {7.f / 9.f, 0.f, 0.f}},
        {"set", false, {0.f, -0.5f, 0.2f}, {0.f, -0.5f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject& o = s.CreateGameObject("Body");
        o.transform().setPosition({5.f, 5.f, 5.f});
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.automaticCenterOfMass = c.automatic;
        // Also assigned in the automatic case, where it has to be ignored: the zero given there
        // differs from the expected 7/9.
        rb.centerOfMass = c.centerOfMass;
        auto& small = o.AddComponent<BoxCollider>();
        small.center = {-1.f, 0.f, 0.f};
        auto& large = o.AddComponent<BoxCollider>();
        large.center = {1.f, 0.f, 0.f};
        large.size = Vec3(2.f);
        s.Tick(kStep);
        ExpectNear(rb.worldCenterOfMass(), Vec3(5.f) + c.expected, 1e-4f);
        ExpectNear(rb.position(), Vec3(5.f), 1e-5f);  // the pose stays the object's own
        // A spin about the centre of mass leaves that point in place.
        rb.setAngularVelocity({0.f, 0.f, 2.f});
        // 0.2 s at 2 rad/s is a turn of 0.4 rad. Were the body turned about its origin instead,
        // the centre of mass 7/9 m away would shift by about 0.3 m, far beyond the tolerance.
        s.RunFrames(10, kStep);
        ExpectNear(rb.worldCenterOfMass(), Vec3(5.f) + c.expected, 1e-3f);
    }
}

TEST_F(PhysicsBody, ShapeFollowsColliderChanges) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> change;
        float restHeight;  // NAN: falls through the ground
    };
    const Case cases[] = {
        {"resized", [](Rigidbody& rb) { rb.GetComponent<BoxCollider>()->size = {1.f, 2.f, 1.f}; }, 1.f},
        {"collider destroyed", [](Rigidbody& rb) { Destroy(*rb.GetComponent<BoxCollider>()); }, NAN},
        {"collider disabled", [](Rigidbody& rb) { rb.GetComponent<BoxCollider>()->setEnabled(false); }, NAN},
        {"collider added below",
         [](Rigidbody& rb) {
             // Lifted first so that the new shape starts above the ground. The sphere's centre is
             // 1 m below the origin and its radius half a metre, so its underside is 1.5 m down
             // and sets the resting height.
             rb.transform().setPosition({0.f, 2.f, 0.f});
             rb.gameObject().AddComponent<SphereCollider>().center = {0.f, -1.f, 0.f};
         },
         1.5f},
        {"child collider added",
         [](Rigidbody& rb) {
             // Raised for the same reason as above: the leg's unit box also reaches 1.5 m below
             // the origin. Here the collider sits on a child object, so the body must take in
             // shapes from its children.
             rb.transform().setPosition({0.f, 2.f, 0.f});
             GameObject& leg = rb.scene().CreateGameObject("Leg", &rb.transform());
             leg.transform().setLocalPosition({0.f, -1.f, 0.f});
             leg.AddComponent<BoxCollider>();
         },
         1.5f},
        // Changes after the body has been stepping with its frames unchanged for a while.
        {"child collider moved down",
         [](Rigidbody& rb) {
             GameObject& leg = rb.scene().CreateGameObject("Leg", &rb.transform());
             // The leg begins inside the crate's own box and changes nothing about the height.
             // After ten steps of this, moving only the child must still be noticed, since neither
             // the crate nor any collider field changes.
             leg.AddComponent<BoxCollider>();
             rb.scene().RunFrames(10, kStep);
             rb.transform().setPosition({0.f, 2.f, 0.f});
             leg.transform().setLocalPosition({0.f, -1.f, 0.f});
         },
         1.5f},
        {"centre moved", [](Rigidbody& rb) { rb.GetComponent<BoxCollider>()->center = {0.f, 1.f, 0.f}; }, -0.5f},
        {"body scaled", [](Rigidbody& rb) { rb.transform().setLocalScale({1.f, 3.f, 1.f}); }, 1.5f},
        {"rigidbody disabled: the collider stays as a static one",
         [](Rigidbody& rb) { rb.setEnabled(false); }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        MakeGround(s);
        Rigidbody& rb = MakeBox(s, "Crate", {0.f, 0.5f, 0.f});
        // Some cases hang the shape off centre or start it inside the ground. Without pitch and
        // roll the crate cannot tip over, so its height depends on the shape alone.
        rb.freezeRotationX = rb.freezeRotationZ = true;
        GameObject& o = rb.gameObject();
        s.RunFrames(10, kStep);
        c.change(rb);
        // Two seconds: enough to settle, and enough for an unsupported crate to fall about 20 m,
        // well past the -2 checked below.
        s.RunFrames(100, kStep);
        // NaN does not compare equal to itself, so the marker for falling through can only be
        // recognised this way.
        if (std::isnan(c.restHeight)) {
            EXPECT_LT(o.transform().position().y, -2.f);
        } else {
            EXPECT_NEAR(o.transform().position().y, c.restHeight, 0.03f);
        }
    }
}

TEST_F(PhysicsBody, RestingBodiesStayAwakeForTorques) {
    Ground();
    Rigidbody& crate = Box("Crate", {0.f, 0.5f, 0.f});
    Steps(300);  // six seconds standing still
    EXPECT_FALSE(crate.IsSleeping());
    crate.AddTorque({0.f, 10.f, 0.f});  // well past what friction holds
    scene.Tick(kStep);
    // Unhindered, 10 N·m on I = 1/6 for one step gives 1.2 rad/s. The bound leaves room for what
    // ground friction takes away in that step.
    EXPECT_GT(crate.angularVelocity().y, 0.5f);

    crate.Sleep();
    EXPECT_TRUE(crate.IsSleeping());
    // The force has to wake the body at the call, before a step runs; otherwise a sleeping body
    // would swallow the push. 50 N for one step leaves 1 m/s on 1 kg, enough to slide past the
    // centimetre checked below.
    crate.AddForce({0.f, 0.f, 50.f});
    EXPECT_FALSE(crate.IsSleeping());
    Steps(5);
    EXPECT_GT(crate.transform().position().z, 0.01f);
}

TEST_F(PhysicsBody, CollidersFollowReparenting) {
    Rigidbody& cart = Box("Cart", {0.f, 0.f, 0.f});
    cart.useGravity = false;
    cart.setVelocity({1.f, 0.f, 0.f});
    GameObject& plank = StaticBox("Plank", {0.f, 5.f, 0.f}, {1.f, 0.2f, 1.f});
    // The plank hangs 5 m above the cart, so a ray coming down from y = 10 meets the plank first
    // even when both stand at the same x.
    auto plankHit = [&](float x, RaycastHit& hit) { return world().Raycast({x, 10.f, 0.f}, -kUp, 20.f, hit); };
    scene.Tick(kStep);

    // From here the plank's collider belongs to the cart's body, so hits on it name the plank as
    // object and the cart as rigidbody. At 1 m/s, 50 steps carry it about a metre.
    plank.transform().SetParent(&cart.transform());  // now part of the cart, riding along
    Steps(50);
    EXPECT_GT(plank.transform().position().x, 0.9f);
    RaycastHit hit;
    ASSERT_TRUE(plankHit(plank.transform().position().x, hit));
    EXPECT_EQ(hit.gameObject, &plank);
    EXPECT_EQ(hit.rigidbody, &cart);

    plank.transform().SetParent(nullptr);  // static again, left behind
    // Read after the parent is dropped and before the next steps, so it is the place where the
    // plank must stay. A ray there a second later shows that the collider stopped along with the
    // transform.
    const float left = plank.transform().position().x;
    Steps(50);
    ASSERT_TRUE(plankHit(left, hit));
    EXPECT_EQ(hit.gameObject, &plank);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_GT(cart.transform().position().x, left + 0.9f);
}

TEST_F(PhysicsBody, ACollidersBodyComesAndGoesWithTheRigidbody) {
    GameObject& plank = StaticBox("Plank", {0.f, 5.f, 0.f}, {1.f, 0.2f, 1.f});
    RaycastHit hit;
    Steps(3);
    ASSERT_TRUE(world().Raycast({0.f, 10.f, 0.f}, -kUp, 20.f, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);

    Rigidbody& rb = plank.AddComponent<Rigidbody>();  // the same collider, now a falling body
    // Ten steps of free fall cover 9.81 * 0.02² * 55 = 0.22 m, which takes the plank to about
    // 4.78.
    Steps(10);
    EXPECT_LT(plank.transform().position().y, 4.9f);
    ASSERT_TRUE(world().Raycast({0.f, 10.f, 0.f}, -kUp, 20.f, hit));
    EXPECT_EQ(hit.rigidbody, &rb);

    scene.Destroy(rb);  // static again where it was left
    // One step lets the removal take effect before the height is noted, so the later comparison
    // measures a plank that is already static.
    Steps(1);
    const float y = plank.transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(plank.transform().position().y, y);
    ASSERT_TRUE(world().Raycast({0.f, 10.f, 0.f}, -kUp, 20.f, hit));
    EXPECT_EQ(hit.gameObject, &plank);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// --- contacts ----------------------------------------------------------------------

using PhysicsContacts = PhysicsScene;

TEST_F(PhysicsContacts, TriggerReportsOneEnterAndOneExitAndPushesNothing) {
    auto& gateLog = StaticBox("Gate", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true).AddComponent<ContactLog>();
    GameObject& rider = scene.CreateGameObject("Rider");
    rider.setTag("Player");
    rider.transform().setPosition({0.f, 3.f, 0.f});
    rider.AddComponent<Rigidbody>();
    rider.AddComponent<SphereCollider>().radius = 0.5f;
    auto& riderLog = rider.AddComponent<ContactLog>();
    // The sphere touches the gate from a centre height of 1.5 down to -1.5, so it enters, stays
    // for several steps and leaves well before the end. Staying inside must not be logged as
    // further enters.
    Steps(60);  // falls 7.2 m, straight through the gate
    EXPECT_EQ(gateLog.events, (Events{"TriggerEnter:Rider", "TriggerExit:Rider"}));
    EXPECT_EQ(gateLog.otherTags, (std::vector<std::string>{"Player", "Player"}));
    EXPECT_EQ(riderLog.events, (Events{"TriggerEnter:Gate", "TriggerExit:Gate"}));
    // Free fall all the way, as the step integrates it: y = y0 - g dt² n(n+1)/2.
    EXPECT_NEAR(rider.transform().position().y, 3.f - 9.81f * kStep * kStep * 60.f * 61.f / 2.f, 0.01f);
}

TEST_F(PhysicsContacts, TriggerRidingOnABodyFollowsItAndSeesStaticColliders) {
    GameObject& bike = scene.CreateGameObject("Bike");
    bike.transform().setPosition({0.f, 0.f, -5.f});
    Rigidbody& rb = bike.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity({0.f, 0.f, 10.f});
    // A solid box here would be stopped by the finish line. As a trigger it overlaps while z is
    // between -0.6 and 0.6, about six steps of 0.2 m, so the overlap cannot be skipped between
    // steps.
    bike.AddComponent<BoxCollider>().isTrigger = true;
    auto& bikeLog = bike.AddComponent<ContactLog>();
    StaticBox("FinishLine", {0.f, 0.f, 0.f}, {4.f, 4.f, 0.2f});  // solid, yet the trigger passes
    Steps(100);
    EXPECT_EQ(bikeLog.events, (Events{"TriggerEnter:FinishLine", "TriggerExit:FinishLine"}));
    // Two seconds at 10 m/s from -5 ends at 15, so passing the solid line took no speed away.
    EXPECT_NEAR(bike.transform().position().z, 15.f, 1e-3f);
}

TEST_F(PhysicsContacts, LandingReportsOneEnterEachSideThenOneExit) {
    auto& groundLog = Ground().AddComponent<ContactLog>();
    Rigidbody& box = Box("Crate", {0.f, 2.f, 0.f});
    auto& boxLog = box.gameObject().AddComponent<ContactLog>();
    Steps(100);
    ASSERT_EQ(boxLog.events, (Events{"CollisionEnter:Ground"}));
    ASSERT_EQ(groundLog.events, (Events{"CollisionEnter:Crate"}));
    // Refers into the log's vector, which may move its elements when it grows. It must not be used
    // after the steps below, which append the exit.
    const Collision& onBox = boxLog.collisions[0];
    EXPECT_EQ(onBox.gameObject->name(), "Ground");
    ExpectNear(onBox.normal, kUp, 1e-3f);  // toward the box
    EXPECT_NEAR(onBox.point.y, 0.f, 0.06f);  // first touch, up to one step's sinking
    // The crate falls 1.5 m before touching and arrives at about 5.4 m/s. The bound stays lower to
    // allow for stepping and for how the impact speed is sampled.
    EXPECT_GT(onBox.relativeVelocity.y, 4.5f);  // the ground came at it at the impact speed
    ExpectNear(groundLog.collisions[0].normal, -kUp, 1e-3f);
    EXPECT_LT(groundLog.collisions[0].relativeVelocity.y, -4.5f);

    // Moved far enough up that five steps, a fall of about 6 cm, cannot bring it back. The lists
    // can then gain one exit and no second enter.
    box.transform().setPosition({0.f, 10.f, 0.f});
    Steps(5);
    EXPECT_EQ(boxLog.events, (Events{"CollisionEnter:Ground", "CollisionExit:Ground"}));
    EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Crate", "CollisionExit:Crate"}));
}

TEST_F(PhysicsContacts, ChildColliderReportsToItsObjectAndToTheBody) {
    auto& groundLog = Ground().AddComponent<ContactLog>();
    GameObject& bike = scene.CreateGameObject("Bike");
    bike.transform().setPosition({0.f, 2.f, 0.f});
    Rigidbody& rb = bike.AddComponent<Rigidbody>();
    // The body stands on a single sphere and would topple without this, bringing the seat down to
    // the ground and adding contacts.
    rb.setConstraints(RigidbodyConstraints::FreezeRotation);
    // This object has no collider of its own. Its log fills because a contact of a child collider
    // is also passed to the object holding the Rigidbody.
    auto& bikeLog = bike.AddComponent<ContactLog>();
    GameObject& seat = scene.CreateGameObject("Seat", &bike.transform());
    // The seat's box stays well above the ground, so the wheel is the one collider of the two that
    // touches. This shows that the ground is told about the touching collider, not about the first
    // one of the body.
    seat.transform().setLocalPosition({0.f, 1.f, 0.f});
    seat.AddComponent<BoxCollider>();
    GameObject& wheel = scene.CreateGameObject("Wheel", &bike.transform());
    wheel.transform().setLocalPosition({0.f, -1.f, 0.f});
    wheel.AddComponent<SphereCollider>().radius = 0.25f;
    auto& wheelLog = wheel.AddComponent<ContactLog>();
    Steps(100);
    EXPECT_EQ(wheelLog.events, (Events{"CollisionEnter:Ground"}));
    EXPECT_EQ(bikeLog.events, (Events{"CollisionEnter:Ground"}));
    EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Wheel"}));  // the collider that touched
    // Wheel centre 1 m below the origin plus its radius of 0.25.
    EXPECT_NEAR(bike.transform().position().y, 1.25f, 0.02f);
}

TEST_F(PhysicsContacts, ContactEndsOnceWhenATouchingColliderLeaves) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> leave;
    };
    const Case cases[] = {
        {"object destroyed", [](Rigidbody& rb) { Destroy(rb.gameObject()); }},
        {"object deactivated", [](Rigidbody& rb) { rb.gameObject().SetActive(false); }},
        {"parent deactivated", [](Rigidbody& rb) { rb.transform().parent()->gameObject().SetActive(false); }},
        {"collider disabled", [](Rigidbody& rb) { rb.GetComponent<BoxCollider>()->setEnabled(false); }},
        {"collider destroyed", [](Rigidbody& rb) { Destroy(*rb.GetComponent<BoxCollider>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto& groundLog = MakeGround(s).AddComponent<ContactLog>();
        GameObject& holder = s.CreateGameObject("Holder");
        // The crate has a parent so that one case can switch it off from above, leaving the
        // crate's own active flag alone.
        GameObject& crate = s.CreateGameObject("Crate", &holder.transform());
        crate.transform().setPosition({0.f, 0.5f, 0.f});
        Rigidbody& rb = crate.AddComponent<Rigidbody>();
        crate.AddComponent<BoxCollider>();
        s.RunFrames(10, kStep);
        // Without a first enter the exit below would prove nothing, so the case stops here if the
        // crate did not touch.
        ASSERT_EQ(groundLog.events, (Events{"CollisionEnter:Crate"}));
        c.leave(rb);
        // Runs on well after the contact ended, so a repeated exit or a new enter would show up in
        // the list.
        s.RunFrames(20, kStep);
        EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Crate", "CollisionExit:Crate"}));
    }
}

TEST_F(PhysicsContacts, HandlersMayDeactivateDestroyAndCreateWhileEventsAreDelivered) {
    GameObject& ground = Ground();
    auto& groundLog = ground.AddComponent<ContactLog>();
    // Equal heights, 10 cm above the ground, make the boxes land together, so the handler changes
    // the scene while events of other boxes are still waiting. The gaps between them keep the
    // boxes from touching one another.
    for (int i = 0; i < 3; ++i) Box("Box" + std::to_string(i), {float(i) * 2.f, 0.6f, 0.f});
    int spawned = 0;
    groundLog.onEvent = [&](const std::string& kind, Collider& other) {
        // Deactivating a box inside the handler delivers its exit straight away, which calls this
        // handler again. Returning here keeps that nested call from acting on the same object
        // twice.
        if (kind != "CollisionEnter") return;
        GameObject& o = other.gameObject();
        if (o.name() == "Box0") o.SetActive(false);
        if (o.name() == "Box1") Destroy(o);
        if (o.name() == "Box2") {
            // Adds a listener to an object whose contact is being delivered, so the delivery must
            // cope with a component list that grows under it.
            o.AddComponent<ContactLog>();
            // Its name matches none of the branches, so its own landing is logged without spawning
            // another one.
            GameObject& extra = scene.CreateGameObject("Extra");
            extra.transform().setPosition({10.f, 0.5f, 0.f});
            extra.AddComponent<Rigidbody>();
            extra.AddComponent<BoxCollider>();
            ++spawned;
        }
    };
    Steps(30);
    EXPECT_EQ(spawned, 1);
    // The order matters. Box0's exit directly follows its enter because deactivation ends contacts
    // at once, while Box1's exit comes after Box2's enter because destruction takes effect later.
    // Extra enters last, as it did not exist when the others landed.
    EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Box0", "CollisionExit:Box0", "CollisionEnter:Box1",
                                        "CollisionEnter:Box2", "CollisionExit:Box1", "CollisionEnter:Extra"}));
}

TEST_F(PhysicsContacts, IgnoredLayersPassThroughEachOther) {
    world().IgnoreLayerCollision(0, 8);
    // Asked with the layers swapped: the setting belongs to the pair, not to an order. Layer 8
    // against itself is a separate pair and keeps colliding.
    EXPECT_TRUE(world().GetIgnoreLayerCollision(8, 0));
    EXPECT_FALSE(world().GetIgnoreLayerCollision(8, 8));
    auto& groundLog = Ground().AddComponent<ContactLog>();
    Rigidbody& ghost = Box("Ghost", {0.f, 1.f, 0.f});
    ghost.gameObject().setLayer(8);
    Rigidbody& crate = Box("Crate", {3.f, 1.f, 0.f});
    Steps(60);
    EXPECT_LT(ghost.transform().position().y, -2.f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Crate"}));

    // The change must also reach a contact that already exists: the exit is reported and the crate
    // drops, about 7 m in the 60 steps.
    crate.gameObject().setLayer(8);  // while resting: the ground lets go of it
    Steps(60);
    EXPECT_LT(crate.transform().position().y, -2.f);
    EXPECT_EQ(groundLog.events, (Events{"CollisionEnter:Crate", "CollisionExit:Crate"}));

    world().IgnoreLayerCollision(8, 0, false);
    EXPECT_FALSE(world().GetIgnoreLayerCollision(0, 8));
}

// --- ray casts ---------------------------------------------------------------------

using PhysicsRaycast = PhysicsScene;

TEST_F(PhysicsRaycast, ReportsPointNormalDistanceAndCollider) {
    Ground();
    StaticBox("Wall", {5.f, 1.f, 0.f}, {1.f, 2.f, 1.f});
    Rigidbody& crate = Box("Crate", {0.f, 0.5f, 3.f});
    GameObject& ball = scene.CreateGameObject("Ball");
    ball.transform().setPosition({-4.f, 2.f, 0.f});
    ball.AddComponent<SphereCollider>();
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        const char* collider;  // null: no hit
        Vec3 point, normal;
    };
    // Directions need not have unit length, yet distances stay in metres: the first ray has length
    // 2 and still reports 5, the slanted one 2 * sqrt(2) = 2.83. The short ray ends at x = 4, half
    // a metre before the wall's face.
    const Case cases[] = {
        {"ground from above", {0.f, 5.f, 0.f}, {0.f, -2.f, 0.f}, 100.f, "Ground", {0.f, 0.f, 0.f}, kUp},
        {"wall side", {0.f, 1.f, 0.f}, kRight, 100.f, "Wall", {4.5f, 1.f, 0.f}, -kRight},
        {"crate top", {0.f, 5.f, 3.f}, -kUp, 100.f, "Crate", {0.f, 1.f, 3.f}, kUp},
        {"ball", {-4.f, 5.f, 0.f}, -kUp, 100.f, "Ball", {-4.f, 2.5f, 0.f}, kUp},
        {"slanted onto the ground", {0.f, 2.f, -2.f}, {0.f, -1.f, -1.f}, 100.f, "Ground", {0.f, 0.f, -4.f}, kUp},
        {"too short", {0.f, 1.f, 0.f}, kRight, 4.f, nullptr, {}, {}},
        {"into the sky", {0.f, 5.f, 0.f}, kUp, 100.f, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // Nothing has been stepped in this test, so the query must find colliders that were only
        // just created. The crate also still hangs exactly where it was placed.
        const bool found = world().Raycast(c.origin, c.direction, c.maxDistance, hit);
        ASSERT_EQ(found, c.collider != nullptr);
        // The checks below dereference the hit and build a string from the expected name, neither
        // of which exists for a miss.
        if (!found) continue;
        EXPECT_EQ(hit.gameObject->name(), c.collider);
        EXPECT_EQ(hit.collider->gameObject().name(), c.collider);
        ExpectNear(hit.point, c.point, 2e-3f);
        ExpectNear(hit.normal, c.normal, 1e-3f);
        EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 2e-3f);
        // Static colliders belong to no body, so they must report null here rather than a
        // stand-alone body of their own.
        EXPECT_EQ(hit.rigidbody, std::string(c.collider) == "Crate" ? &crate : nullptr);
    }
}

TEST_F(PhysicsRaycast, TriggersOnlyWhenAskedAndLayersByMask) {
    Ground();
    StaticBox("Zone", {0.f, 4.f, 0.f}, {2.f, 2.f, 2.f}, true);
    StaticBox("Shield", {0.f, 2.f, 0.f}, {2.f, 0.2f, 2.f}).setLayer(5);
    const Vec3 from{0.f, 10.f, 0.f};
    struct Case {
        const char* name;
        unsigned mask;
        bool triggers;
        const char* nearest;
    };
    // Going down from y = 10 the ray meets the zone's top at 5, the shield's at 2.1 and the ground
    // at 0. Bit n of the mask lets layer n through, so clearing bit 5 removes the shield and
    // leaves the ground as nearest.
    const Case cases[] = {
        {"everything but triggers", ~0u, false, "Shield"},
        {"with triggers", ~0u, true, "Zone"},
        {"shield layer masked out", ~(1u << 5), false, "Ground"},
        {"only the shield layer", 1u << 5, false, "Shield"},
        {"only an empty layer", 1u << 9, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = world().Raycast(from, -kUp, 100.f, hit, c.mask, c.triggers);
        ASSERT_EQ(found, c.nearest != nullptr);
        if (found) {
            EXPECT_EQ(hit.gameObject->name(), c.nearest);
        }
    }
    std::vector<std::string> names;
    std::vector<float> distances;
    // Besides finding all three colliders, the result has to come sorted from near to far, since
    // the names are compared in that order.
    for (const RaycastHit& h : world().RaycastAll(from, -kUp, 100.f, ~0u, true)) {
        names.push_back(h.gameObject->name());
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Shield", "Ground"}));
    // Stops the test before the indexing below if the count is wrong.
    ASSERT_EQ(distances.size(), 3u);
    EXPECT_NEAR(distances[0], 5.f, 2e-3f);
    EXPECT_NEAR(distances[1], 7.9f, 2e-3f);
    EXPECT_NEAR(distances[2], 10.f, 2e-3f);
}

TEST_F(PhysicsRaycast, NamesTheChildColliderOfACompoundBody) {
    GameObject& bike = scene.CreateGameObject("Bike");
    Rigidbody& rb = bike.AddComponent<Rigidbody>();
    rb.useGravity = false;
    // The parts stand at x = 0, 2 and 4 with a metre of air between them, so each ray can meet one
    // part only. The body's object itself has no collider.
    for (int i = 0; i < 3; ++i) {
        GameObject& part = scene.CreateGameObject("Part" + std::to_string(i), &bike.transform());
        part.transform().setLocalPosition({float(i) * 2.f, 0.f, 0.f});
        part.AddComponent<BoxCollider>();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        ASSERT_TRUE(world().Raycast({float(i) * 2.f, 5.f, 0.f}, -kUp, 10.f, hit));
        EXPECT_EQ(hit.gameObject->name(), "Part" + std::to_string(i));
        EXPECT_EQ(hit.rigidbody, &rb);
        EXPECT_EQ(hit.collider->attachedRigidbody(), &rb);
        EXPECT_NEAR(hit.point.y, 0.5f, 2e-3f);
    }
}

TEST_F(PhysicsRaycast, InactiveObjectsAreOutOfTheWorld) {
    Rigidbody& crate = Box("Crate", {0.f, 0.f, 0.f});
    crate.useGravity = false;
    GameObject& wall = StaticBox("Wall", {5.f, 0.f, 0.f}, Vec3(1.f));
    scene.Tick(kStep);
    // The ray starts 5 m above the given point and ends 5 m below it, so it tells whether
    // something stands there without regard to which object.
    auto hits = [&](Vec3 x) {
        RaycastHit hit;
        return world().Raycast(x + Vec3(0.f, 5.f, 0.f), -kUp, 10.f, hit);
    };
    EXPECT_TRUE(hits({0.f, 0.f, 0.f}));
    EXPECT_TRUE(hits({5.f, 0.f, 0.f}));
    // The wall is not counted: the number covers bodies with a Rigidbody, not static colliders.
    EXPECT_EQ(world().bodyCount(), 1);

    crate.gameObject().SetActive(false);
    wall.SetActive(false);
    // No step has run since the objects were switched off, so rays and the body count have to
    // reflect it immediately. The same goes for switching them on again below.
    EXPECT_FALSE(hits({0.f, 0.f, 0.f}));
    EXPECT_FALSE(hits({5.f, 0.f, 0.f}));
    EXPECT_EQ(world().bodyCount(), 0);

    crate.gameObject().SetActive(true);
    wall.SetActive(true);
    wall.transform().setPosition({7.f, 0.f, 0.f});  // static colliders follow their transform
    EXPECT_TRUE(hits({0.f, 0.f, 0.f}));
    EXPECT_FALSE(hits({5.f, 0.f, 0.f}));
    EXPECT_TRUE(hits({7.f, 0.f, 0.f}));
    EXPECT_EQ(world().bodyCount(), 1);
}

TEST_F(PhysicsRaycast, StaticCollidersFollowTheObjectsAboveThemAndTheirCentre) {
    GameObject& rack = scene.CreateGameObject("Rack");
    GameObject& wall = scene.CreateGameObject("Wall", &rack.transform());
    wall.transform().setLocalPosition({5.f, 0.f, 0.f});
    BoxCollider& box = wall.AddComponent<BoxCollider>();
    auto hits = [&](float x) {
        RaycastHit hit;
        return world().Raycast({x, 5.f, 0.f}, -kUp, 10.f, hit);
    };
    // A few idle frames first, so that the wall's pose has been taken over and stayed the same for
    // a while before something above it moves.
    scene.RunFrames(3, kStep);
    EXPECT_TRUE(hits(5.f));
    // Only the parent moves; the wall's local position stays at 5 and its world position becomes
    // 7. A check of the wall's own values alone would miss this.
    rack.transform().setPosition({2.f, 0.f, 0.f});
    scene.RunFrames(3, kStep);
    EXPECT_FALSE(hits(5.f));
    EXPECT_TRUE(hits(7.f));
    // Shifts the shape without touching a transform: 7 + 2 = 9, and the box now spans 8.5 to 9.5,
    // clear of the ray at 7.
    box.center = {2.f, 0.f, 0.f};
    scene.RunFrames(3, kStep);
    EXPECT_FALSE(hits(7.f));
    EXPECT_TRUE(hits(9.f));
}

// --- joints ------------------------------------------------------------------------

using PhysicsJoint = PhysicsScene;

TEST_F(PhysicsJoint, HingeChainKeepsItsAnchorsTogether) {
    // Two thin rods: the upper one hangs from the world at (0, 1, 0), the lower one from the
    // upper one's foot. The lower rod is kicked sideways.
    Rigidbody& upper = Box("Upper", {0.f, 0.f, 0.f}, {0.2f, 2.f, 0.2f});
    auto& top = upper.gameObject().AddComponent<HingeJoint>();
    // With no connectedBody set, the joint holds this point to the world. The anchor is in the
    // body's own space, and the rod's centre is at the origin, so it is pinned at (0, 1, 0).
    top.anchor = {0.f, 1.f, 0.f};
    top.axis = {0.f, 0.f, 1.f};
    Rigidbody& lower = Box("Lower", {0.f, -2.f, 0.f}, {0.2f, 2.f, 0.2f});
    auto& knee = lower.gameObject().AddComponent<HingeJoint>();
    knee.connectedBody = &upper;
    // The lower rod's top lies at -2 + 1 = -1, the same place as the upper rod's foot. The anchors
    // thus start together and the joint has no gap to pull shut on the first step.
    knee.anchor = {0.f, 1.f, 0.f};
    knee.axis = {0.f, 0.f, 1.f};
    scene.Tick(kStep);
    ASSERT_TRUE(top.isJoined());
    ASSERT_TRUE(knee.isJoined());
    lower.setVelocity({4.f, 0.f, 0.f});
    // Worst values over the whole swing are kept, because a joint that parts for a moment and
    // closes again would pass a check at the end.
    float widest = 0.f, worstTop = 0.f, worstKnee = 0.f, worstPlane = 0.f;
    for (int i = 0; i < 150; ++i) {
        scene.Tick(kStep);
        // Taken anew each step, as the knee's target moves with the upper rod.
        const Vec3 foot = upper.transform().TransformPoint({0.f, -1.f, 0.f});
        worstTop = std::max(worstTop, glm::length(upper.transform().TransformPoint({0.f, 1.f, 0.f}) - Vec3(0.f, 1.f, 0.f)));
        worstKnee = std::max(worstKnee, glm::length(lower.transform().TransformPoint({0.f, 1.f, 0.f}) - foot));
        worstPlane = std::max(worstPlane, std::abs(lower.transform().position().z));
        widest = std::max(widest, std::abs(lower.transform().position().x));
    }
    EXPECT_GT(widest, 0.5f);  // it really swung
    EXPECT_LT(worstTop, 0.02f);
    EXPECT_LT(worstKnee, 0.02f);
    EXPECT_LT(worstPlane, 1e-3f);  // about Z only
}

TEST_F(PhysicsJoint, HingeLimitsHoldTheAngle) {
    Rigidbody& door = Box("Door", {0.f, 0.f, 0.f}, {0.2f, 2.f, 0.2f});
    door.useGravity = false;
    // Without drag the door keeps turning until a limit stops it, so the extremes measured are
    // those of the limits.
    door.angularDrag = 0.f;
    auto& hinge = door.gameObject().AddComponent<HingeJoint>();
    hinge.anchor = {0.f, 1.f, 0.f};
    hinge.axis = {0.f, 0.f, 1.f};
    hinge.useLimits = true;
    hinge.minAngle = -30.f;
    hinge.maxAngle = 20.f;
    scene.Tick(kStep);
    // 3 rad/s is about 172 degrees a second, so one step turns the door by some 3.4 degrees and
    // the upper limit is reached within roughly 0.12 s.
    door.setAngularVelocity({0.f, 0.f, 3.f});
    scene.Tick(kStep);
    EXPECT_GT(hinge.angle(), 0.f);  // the own body's turn about +axis reads positive
    float lowest = 0.f, highest = 0.f;
    for (int i = 0; i < 100; ++i) {
        scene.Tick(kStep);
        lowest = std::min(lowest, hinge.angle());
        highest = std::max(highest, hinge.angle());
        // Sent back halfway through. The 50 degrees between the limits take about 0.3 s, or 15
        // steps, and 49 steps remain, so the lower limit is reached as well.
        if (i == 50) door.setAngularVelocity({0.f, 0.f, -3.f});
    }
    EXPECT_NEAR(highest, 20.f, 3.f);
    EXPECT_NEAR(lowest, -30.f, 3.f);
}

TEST_F(PhysicsJoint, ConeTwistKeepsTheAnchorAndTheSwingInsideItsSpan) {
    Rigidbody& arm = Box("Arm", {0.f, 0.f, 0.f}, {0.2f, 2.f, 0.2f});
    auto& shoulder = arm.gameObject().AddComponent<ConeTwistJoint>();
    shoulder.anchor = {0.f, 1.f, 0.f};
    // Points down along the arm from the shoulder. Twist is the turn about this line and swing the
    // tilt away from it.
    shoulder.axis = {0.f, -1.f, 0.f};
    shoulder.swingSpan1 = shoulder.swingSpan2 = 30.f;
    shoulder.twistSpan = 10.f;
    scene.Tick(kStep);
    ASSERT_TRUE(shoulder.isJoined());
    // Kicked diagonally so that both swing directions are loaded at once.
    arm.setVelocity({3.f, 0.f, 3.f});
    float widest = 0.f, worstAnchor = 0.f;
    for (int i = 0; i < 100; ++i) {
        scene.Tick(kStep);
        // Measures swing alone: a twist about the arm's length leaves its up vector where it is.
        widest = std::max(widest, AngleBetween(arm.transform().up(), kUp));
        worstAnchor = std::max(worstAnchor, glm::length(arm.transform().TransformPoint({0.f, 1.f, 0.f}) - Vec3(0.f, 1.f, 0.f)));
    }
    // The lower bound shows that the arm really swung out; the upper one allows four degrees of
    // give past the 30 degree span.
    EXPECT_GT(widest, 20.f);
    EXPECT_LT(widest, 34.f);
    EXPECT_LT(worstAnchor, 0.02f);
}

TEST_F(PhysicsJoint, DestroyingTheConnectedBodyFreesTheJoint) {
    Rigidbody& upper = Box("Upper", {0.f, 0.f, 0.f});
    // Keeps the upper box hanging in place against gravity, so it can carry the lower one.
    upper.isKinematic = true;
    Rigidbody& lower = Box("Lower", {0.f, -1.f, 0.f});
    auto& joint = lower.gameObject().AddComponent<HingeJoint>();
    joint.connectedBody = &upper;
    // Half a metre above the lower box's centre is y = -0.5, the face the two boxes share.
    joint.anchor = {0.f, 0.5f, 0.f};
    Steps(10);
    ASSERT_TRUE(joint.isJoined());
    EXPECT_NEAR(lower.transform().position().y, -1.f, 0.01f);  // held up
    Destroy(upper.gameObject());
    Steps(40);
    EXPECT_FALSE(joint.isJoined());
    // The pointer has to be cleared together with the body. Since a joint without a connected body
    // can also mean one fixed to the world, the fall below checks that the cleared joint is not
    // made again in that form.
    EXPECT_EQ(joint.connectedBody, nullptr);
    // 40 steps of free fall cover about 3.2 m, from -1 to -4.2. Being pinned to the world would
    // hold it near -1.
    EXPECT_LT(lower.transform().position().y, -3.5f);  // falls freely, not pinned to the world
}

// --- templates ---------------------------------------------------------------------

using PhysicsTemplate = PhysicsScene;

TEST_F(PhysicsTemplate, BodyFromJsonUsesItsFields) {
    Ground();
    const char* json = R"({
        "name": "Crate", "position": {"x": 0, "y": 3, "z": 0},
        "components": [
            {"type": "Rigidbody", "mass": 2.5, "angularDrag": 0.5, "freezeRotationY": true},
            {"type": "BoxCollider", "size": {"x": 2, "y": 0.5, "z": 2}}
        ],
        "children": [
            {"name": "Sensor", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5}]},
            {"name": "Flap", "position": {"x": 0, "y": 0.5, "z": 0}, "components": [
                {"type": "Rigidbody", "mass": 0.1},
                {"type": "HingeJoint", "connectedBody": "", "axis": {"x": 1, "y": 0, "z": 0},
                 "useLimits": true, "minAngle": -10, "maxAngle": 20}
            ]}
        ]
    })";
    GameObject* crate = Templates::InstantiateText(scene, json, "test");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 2.5f);
    EXPECT_FLOAT_EQ(rb->angularDrag, 0.5f);
    EXPECT_TRUE(rb->freezeRotationY);
    // Compared exactly, which works because 2 and 0.5 have exact float values.
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->size, Vec3(2.f, 0.5f, 2.f));
    auto* sensor = crate->transform().Find("Sensor")->gameObject().GetComponent<SphereCollider>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->isTrigger);
    EXPECT_FLOAT_EQ(sensor->radius, 1.5f);
    auto* hinge = crate->transform().Find("Flap")->gameObject().GetComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    // Checked before the first step, so the link to the parent's body must already be resolved
    // when the template has been built.
    EXPECT_EQ(hinge->connectedBody, rb);
    EXPECT_TRUE(hinge->useLimits);
    EXPECT_FLOAT_EQ(hinge->maxAngle, 20.f);

    Steps(150);
    EXPECT_TRUE(hinge->isJoined());
    // The sensor has no Rigidbody and so belongs to the crate's body. The flap brings its own and
    // stays a separate body, tied on by the hinge.
    EXPECT_EQ(sensor->attachedRigidbody(), rb);
    // Resting on its half-metre box: the large trigger sphere holds nothing up.
    EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.02f);
}

}  // namespace
}  // namespace rl
