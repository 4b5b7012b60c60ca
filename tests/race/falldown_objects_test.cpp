// The crash objects of a fall: their pushes and fall-offs, the owning side of a networked
// copy and its stream, the crash sounds, and the real crash-bike and ragdoll templates
// thrown down the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/audio/Audio.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/RacerSetting.h"
#include "presentation/SkinSetting.h"
#include "race/AiFalldownObject.h"
#include "race/AiFalldownRagDollObjectController.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"
#include "race/FalldownSettingSO.h"
#include "race/TriggerEnterSound.h"
#include "race/XeCrashSound.h"
#include "presentation/XeSkinLoader.h"
#include "support/ContentFixture.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Ticking the scene by this much runs one physics step, so the tests turn time into tick counts.
// With the fall speed falling by 20 per second, each tick takes off 20 * 0.02 = 0.4.
constexpr float kStep = 0.02f;

// Distinct scales so a push on the wrong axis or in the wrong mode shows.
constexpr const char* kSettings = R"({"$type": "FalldownSettingSO",
  "FalldownSpeedToZeroValue": 20, "Scale_FalldownCameraTowardSpeed": 0.1,
  "Scale_XeFalldownForwardForce": 15, "Scale_XeFalldownRightTorqueForce": 0.5, "Scale_XeFalldownUpTorqueForce": 0.25,
  "Scale_RagdollFalldownForwardForce": 4, "Scale_RagdollFalldownUpForce": 6, "Scale_RagdollFalldownRightTorqueForce": 1.5})";

// Builds the match record the crash objects read to learn whether the race is online. The tests
// use 0 for an offline race and 1 for an online one. The opponent's outfit has index 1 in each
// slot but the shirt.
std::string MatchInfo(int networkType, bool isMaster = true) {
    return R"({"$type": "InMatchInformationSO", "networkType": )" + std::to_string(networkType) +
           R"(, "isMaster": )" + (isMaster ? "true" : "false") +
           R"(, "Oc_networkPackageData": {"skinIndex": 1, "racerSkinInformation": {"HelmetIndex": 1, "HandIndex": 1, "ShirtIndex": 0, "PantIndex": 1, "ShoesIndex": 1}}})";
}

// A free body for reading pushes: no gravity, no drag, a sphere of known inertia.
std::string Body(const std::string& component) {
    // The component name is spliced in as its type, so it has to be spelled exactly like the
    // class. The mass of 50 and the radius of 0.5 are repeated as numbers in the push test, so
    // change them together.
    return R"({"name": "Crash", "components": [
      {"type": "Rigidbody", "mass": 50, "drag": 0, "angularDrag": 0, "useGravity": false},
      {"type": "SphereCollider", "radius": 0.5},
      {"type": ")" + component + R"(", "rig": ""}]})";
}

// The switches on this enum, in TypeOf and in Make, have no default branch, so a new kind needs a
// case in both and an entry in kAllKinds.
enum class Kind { Bike, AiBike, Ragdoll, AiRagdoll };
// Gives the component type for the template text. The same string also labels the failure traces.
const char* TypeOf(Kind k) {
    switch (k) {
        case Kind::Bike: return "FalldownObject";
        case Kind::AiBike: return "AiFalldownObject";
        case Kind::Ragdoll: return "FalldownRagdollObjectController";
        case Kind::AiRagdoll: return "AiFalldownRagDollObjectController";
    }
    // Reached only for a value outside the enum, since each enumerator returns from the switch.
    return "";
}

// The four crash objects behind one face.
struct Crash {
    // Raw pointer into the scene, which owns the object. Once the object is destroyed and the
    // scene has ticked, this handle must not be used again.
    GameObject* object = nullptr;
    // Has no default value. Make fills it in before handing the struct out.
    Kind kind;
    // Points straight at the component's own FalldownSpeed, so a read shows the current value
    // after each tick without another lookup. It is valid only as long as the component lives.
    float* fallSpeed = nullptr;
    // Goes through the component's setter rather than the field, so that the limit on the fall
    // speed applies to what a test sets.
    std::function<void(float)> setFallSpeed;

    // Needs Bind to have run first, because the pointer is null until then.
    float speed() const { return *fallSpeed; }
    void SetFalldownSpeed(float s) const { setFallSpeed(s); }
    // Looks the body up on each call and dereferences it unchecked. That holds because Body puts a
    // Rigidbody on each object it describes.
    Rigidbody& rig() const { return *object->GetComponent<Rigidbody>(); }
};

// Ties a Crash to one concrete component type. It asks nothing of T but a FalldownSpeed float and
// a SetFalldownSpeed method, so the four classes need no common base. T must be the component
// actually on the object, as the looked-up pointer is used without a check.
template <class T>
void Bind(Crash& c) {
    T* t = c.object->GetComponent<T>();
    c.fallSpeed = &t->FalldownSpeed;
    // The component pointer is captured by value, so the function stays good when the Crash is
    // copied or returned from Make.
    c.setFallSpeed = [t](float s) { t->SetFalldownSpeed(s); };
}

// Gives each test its own scene, the known push scales and an offline match. Tests that need an
// online race overwrite the match record before they make their objects.
class FalldownObjects : public test::ContentFixture {
protected:
    // The base fixture is set up first, since the two resources are written through it. Both must
    // exist before Make creates an object that reads them.
    void SetUp() override {
        ContentFixture::SetUp();
        WriteResource("GAME SETTINGS/Falldown Setting SO", kSettings);
        WriteResource("Matchs/InMatchInformationSO", MatchInfo(0));
    }
    // Creates one crash object of the given kind and binds the handle to its component. Nothing
    // has ticked when it returns, so a test can still set ownership, speed or hooks ahead of the
    // first step.
    Crash Make(Kind kind) {
        Crash c;
        c.object = Templates::InstantiateText(scene, Body(TypeOf(kind)), "crash");
        c.kind = kind;
        switch (kind) {
            case Kind::Bike: Bind<FalldownObject>(c); break;
            case Kind::AiBike: Bind<AiFalldownObject>(c); break;
            case Kind::Ragdoll: Bind<FalldownRagdollObjectController>(c); break;
            case Kind::AiRagdoll: Bind<AiFalldownRagDollObjectController>(c); break;
        }
        return c;
    }
    // Shared by the objects of one test. They start at the same place, which is why the looping
    // tests that simulate several sets of them remove each set before the next.
    Scene scene;
    LogCapture log;  // keeps the expected "no save system" lines off the console
};

// The tests of behaviour common to the four kinds loop over this list.
const Kind kAllKinds[] = {Kind::Bike, Kind::AiBike, Kind::Ragdoll, Kind::AiRagdoll};

// The expected velocities use the full starting speed s. If the decay came before the push, a bike
// at 20 would be pushed as at 19.6 and reach 0.1176 instead of 0.12, well outside the tolerance of
// 1e-4. So this also pins the order: push first, then decay.
TEST_F(FalldownObjects, OnePhysicsStepPushesAlongTheirAxesInTheirModesInProportionToTheFallSpeed) {
    // Two fifths of mass times radius squared: 0.4 * 50 * 0.25 = 5. The radius appears here
    // already squared.
    const float mass = 50.f, inertia = 0.4f * 50.f * 0.25f;  // solid sphere, r 0.5
    for (Kind kind : kAllKinds) {
        // Two speeds show the proportion. A push that ignored the fall speed might match at 20 but
        // could not also be three times as large at 60.
        for (float s : {20.f, 60.f}) {
            SCOPED_TRACE(std::string(TypeOf(kind)) + " at " + std::to_string(s));
            Crash crash = Make(kind);
            crash.SetFalldownSpeed(s);
            scene.Tick(kStep);  // one physics step
            const Vec3 v = crash.rig().velocity(), w = crash.rig().angularVelocity();
            if (kind == Kind::Bike || kind == Kind::AiBike) {
                // Forward force (mass counts); tumbling about -right and spinning about up as
                // accelerations (mass and inertia do not count).
                EXPECT_NEAR(v.z, s * 15.f / mass * kStep, 1e-4f);
                // The axes without a push are checked as well, so a force along the wrong
                // direction fails here even if the forward part happens to be right.
                EXPECT_NEAR(v.x, 0.f, 1e-5f);
                EXPECT_NEAR(v.y, 0.f, 1e-5f);
                // At speed 20 this is -20 * 0.5 * 0.02 = -0.2 radians per second. Dividing by the
                // inertia of 5 would give -0.04, so the check tells an acceleration from a torque.
                EXPECT_NEAR(w.x, -s * 0.5f * kStep, 1e-4f);
                EXPECT_NEAR(w.y, s * 0.25f * kStep, 1e-4f);
                EXPECT_NEAR(w.z, 0.f, 1e-5f);
            } else {
                // Forward and up forces and a torque about +right, all with mass and inertia.
                EXPECT_NEAR(v.z, s * 4.f / mass * kStep, 1e-4f);
                // At speed 20 the upward part is 20 * 6 / 50 * 0.02 = 0.048 and the forward part
                // 0.032. The body has no gravity, so nothing else acts on the height.
                EXPECT_NEAR(v.y, s * 6.f / mass * kStep, 1e-4f);
                EXPECT_NEAR(v.x, 0.f, 1e-5f);
                // At speed 20 this is 20 * 1.5 / 5 * 0.02 = 0.12 radians per second, and positive,
                // so a ragdoll tumbles the opposite way round to the bikes.
                EXPECT_NEAR(w.x, s * 1.5f / inertia * kStep, 2e-3f);
                EXPECT_NEAR(w.y, 0.f, 1e-5f);
                EXPECT_NEAR(w.z, 0.f, 1e-5f);
            }
            EXPECT_FLOAT_EQ(crash.speed(), s - 20.f * kStep);  // and the decay of that step
            scene.Destroy(*crash.object);
            // A tick of no length lets the scene finish the removal without simulating. Otherwise
            // the next object would start inside this one and the contact would spoil its
            // velocities.
            scene.Tick(0.f);
        }
    }
}

// From 70 at a rate of 20 per second the fall lasts 3.5 seconds, which is 175 ticks. The test
// stops one tick early, then steps onto zero and past it.
TEST_F(FalldownObjects, FallSpeedReachesZeroAfterSpeedOverRateSecondsAndIsHeldToSeventy) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(TypeOf(kind));
        Crash crash = Make(kind);
        crash.SetFalldownSpeed(70.f);
        // 174 ticks take off 69.6, leaving 0.4, the share of exactly one more tick. The check
        // after it allows for rounding built up over the many subtractions.
        for (int i = 0; i < 174; ++i) scene.Tick(kStep);
        EXPECT_NEAR(crash.speed(), 0.4f, 1e-3f);  // one step short of 3.5 s
        scene.Tick(kStep);
        // Compared exactly, although the sum before it carries rounding error. This holds because
        // the speed is stopped at zero instead of being left at a tiny remainder.
        EXPECT_EQ(crash.speed(), 0.f);
        scene.Tick(kStep);
        EXPECT_EQ(crash.speed(), 0.f);  // and stays there, not below

        crash.SetFalldownSpeed(120.f);  // a faster fall pushes as hard as one at 70
        // One class's constant serves for the four kinds, so this also requires that they share
        // the same limit.
        EXPECT_EQ(crash.speed(), FalldownObject::kMaxFalldownSpeed);
        crash.SetFalldownSpeed(10.f);  // a slower one is left as it is
        EXPECT_EQ(crash.speed(), 10.f);
    }
}

TEST_F(FalldownObjects, RemoteCopiesPushFromTheStreamedSpeedButDoNotDecayIt) {
    // Without an online match isMine has no effect, so the remote cases need this record in place
    // before the first object is made.
    WriteResource("Matchs/InMatchInformationSO", MatchInfo(1));
    struct Case {
        Kind kind;
        bool mine;
    };
    for (Case c : {Case{Kind::Bike, true}, Case{Kind::Bike, false}, Case{Kind::Ragdoll, true}, Case{Kind::Ragdoll, false}}) {
        SCOPED_TRACE(std::string(TypeOf(c.kind)) + (c.mine ? " own" : " remote"));
        Crash crash = Make(c.kind);
        // Ownership is set before the first tick, so each of the ten steps already runs as the
        // owner's or as a copy's.
        if (c.kind == Kind::Bike) crash.object->GetComponent<FalldownObject>()->isMine = c.mine;
        else crash.object->GetComponent<FalldownRagdollObjectController>()->isMine = c.mine;
        crash.SetFalldownSpeed(50.f);
        for (int i = 0; i < 10; ++i) scene.Tick(kStep);
        // Ten steps take off 4, so the own object ends at 46. The remote one keeps 50, because its
        // speed is set by the owner's stream and a decay here would count twice.
        EXPECT_FLOAT_EQ(crash.speed(), c.mine ? 50.f - 10 * 20.f * kStep : 50.f);
        // The weaker push is the ragdoll's, about 50 * 4 / 50 * 0.02 = 0.08 per step, so ten steps
        // pass the 0.1 with room to spare.
        EXPECT_GT(crash.rig().velocity().z, 0.1f);  // pushed either way
    }
}

// The revs fall with frame time while the fall speed drops with physics steps. The frame length of
// 0.05 s is chosen so that the two differ.
TEST_F(FalldownObjects, RpmFallsOffAtTwentyThousandPerSecondIntoTheVisual) {
    for (Kind kind : {Kind::Bike, Kind::AiBike}) {
        SCOPED_TRACE(TypeOf(kind));
        Crash crash = Make(kind);
        SkinSetting& skin = crash.object->AddComponent<SkinSetting>();
        // Set in both branches to the component's own field, so the checks below read the live
        // value whichever type was made.
        float* rpm;
        if (kind == Kind::Bike) {
            auto* bike = crash.object->GetComponent<FalldownObject>();
            bike->skinSetting = &skin;
            bike->SetRPM(12000.f);
            rpm = &bike->Rpm;
        } else {
            auto* bike = crash.object->GetComponent<AiFalldownObject>();
            bike->skinSetting = &skin;
            bike->SetRPM(12000.f);
            rpm = &bike->Rpm;
        }
        crash.SetFalldownSpeed(40.f);
        scene.Tick(0.05f);  // two physics steps and one frame of 0.05 s
        // One frame takes off 20000 * 0.05 = 1000. Counted over the two physics steps instead it
        // would be only 800, leaving 11200.
        EXPECT_FLOAT_EQ(*rpm, 11000.f);
        EXPECT_FLOAT_EQ(skin.phanTramRPM, 11000.f);
        // The player's crash bike also slows its wheels with the fall speed; the computer's does not.
        EXPECT_FLOAT_EQ(skin.moveSpeed, kind == Kind::Bike ? 40.f - 2 * 20.f * kStep : 0.f);
        // Twenty more frames could take off 20000, more than the 11000 left, so the revs must stop
        // at zero and not run negative. The visual has to follow down to that zero.
        for (int i = 0; i < 20; ++i) scene.Tick(0.05f);
        EXPECT_EQ(*rpm, 0.f);
        EXPECT_EQ(skin.phanTramRPM, 0.f);
    }
}

TEST_F(FalldownObjects, RemoteCrashBikeShowsTheStreamedRpmWithoutFallOff) {
    // Makes the race online, so that isMine = false below turns the bike into a remote copy.
    WriteResource("Matchs/InMatchInformationSO", MatchInfo(1));
    Crash crash = Make(Kind::Bike);
    auto* bike = crash.object->GetComponent<FalldownObject>();
    SkinSetting& skin = crash.object->AddComponent<SkinSetting>();
    bike->skinSetting = &skin;
    bike->isMine = false;
    // The packet holds the fall speed first and the revs second. Its success is asserted, since
    // the checks below rest on the values having been taken.
    ASSERT_TRUE(bike->ReadStream({40.f, 9000.f}));
    // On an owned bike these five frames would cost 5000 revs, so an unchanged 9000 shows that a
    // copy leaves both values to the stream.
    for (int i = 0; i < 5; ++i) scene.Tick(0.05f);
    EXPECT_EQ(bike->Rpm, 9000.f);
    EXPECT_EQ(skin.phanTramRPM, 9000.f);
    EXPECT_EQ(bike->FalldownSpeed, 40.f);
}

// Covers the packet layout from both ends: what the writer puts in, that a reader takes the same
// thing back, and that a reader refuses a packet of the wrong types, length or with a non-finite
// number.
TEST_F(FalldownObjects, StateStreamsCarryFallSpeedThenRpmAndRejectBadPackets) {
    Crash bikeCrash = Make(Kind::Bike), ragdollCrash = Make(Kind::Ragdoll);
    auto* bike = bikeCrash.object->GetComponent<FalldownObject>();
    auto* ragdoll = ragdollCrash.object->GetComponent<FalldownRagdollObjectController>();
    bike->SetFalldownSpeed(55.f);
    bike->SetRPM(8000.f);
    ragdoll->SetFalldownSpeed(33.f);
    // Order and type both count in this comparison: two floats for the bike, while the ragdoll,
    // having no engine, sends one.
    EXPECT_EQ(bike->WriteStream(), (StreamValues{55.f, 8000.f}));
    EXPECT_EQ(ragdoll->WriteStream(), (StreamValues{33.f}));

    Crash copyBike = Make(Kind::Bike), copyRagdoll = Make(Kind::Ragdoll);
    auto* bikeCopy = copyBike.object->GetComponent<FalldownObject>();
    auto* ragdollCopy = copyRagdoll.object->GetComponent<FalldownRagdollObjectController>();
    // Reading the writer's own output back, rather than a hand-made packet, keeps the two methods
    // in step if the layout changes.
    ASSERT_TRUE(bikeCopy->ReadStream(bike->WriteStream()));
    ASSERT_TRUE(ragdollCopy->ReadStream(ragdoll->WriteStream()));
    EXPECT_EQ(bikeCopy->FalldownSpeed, 55.f);
    EXPECT_EQ(bikeCopy->Rpm, 8000.f);
    EXPECT_EQ(ragdollCopy->FalldownSpeed, 33.f);

    // Several of these have a good fall speed of 40 in front of a bad or absent second value. They
    // show that the whole packet is checked before anything is stored; otherwise the speed would
    // change from 55 to 40.
    const std::vector<StreamValues> badBike = {
        {int32_t(40), 8000.f},        // a whole number where a float belongs
        {40.f, std::string("8000")},  // text
        {40.f},                       // cut short
        {},
        {NAN, 8000.f},  // not a number
    };
    for (const StreamValues& packet : badBike) {
        // Cleared for each packet, so the count below belongs to this packet alone: exactly one
        // error line per refusal.
        log.clear();
        EXPECT_FALSE(bikeCopy->ReadStream(packet));
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_EQ(bikeCopy->FalldownSpeed, 55.f);  // nothing of the packet taken
        EXPECT_EQ(bikeCopy->Rpm, 8000.f);
    }
    // The ragdoll's single value gets the same treatment: a bool is not taken as a float, an empty
    // packet is too short, and infinity is refused rather than limited to the maximum.
    for (const StreamValues& packet : {StreamValues{true}, StreamValues{}, StreamValues{INFINITY}}) {
        log.clear();
        EXPECT_FALSE(ragdollCopy->ReadStream(packet));
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_EQ(ragdollCopy->FalldownSpeed, 33.f);
    }
    // A value outside what a fall can give is held to the range.
    ASSERT_TRUE(bikeCopy->ReadStream({1e9f, 100.f}));
    // A finite number of the right type is accepted and limited, 1e9 to 70 here and -5 to 0 below.
    // Only wrong types, wrong lengths and non-finite values make the read fail.
    EXPECT_EQ(bikeCopy->FalldownSpeed, FalldownObject::kMaxFalldownSpeed);
    ASSERT_TRUE(ragdollCopy->ReadStream({-5.f}));
    EXPECT_EQ(ragdollCopy->FalldownSpeed, 0.f);
}

// Both conditions are needed for the call to go out: an online race and an owned object. A copy
// that sent it too would echo the removal it was told to make.
TEST_F(FalldownObjects, DestroyingSendsTheRemoteCallOnlyFromTheOwnObjectOfAnOnlineRace) {
    struct Case {
        int networkType;
        bool mine;
        bool sends;
    };
    for (Case c : {Case{0, true, false}, Case{1, true, true}, Case{1, false, false}}) {
        for (Kind kind : {Kind::Bike, Kind::Ragdoll}) {
            SCOPED_TRACE(std::string(TypeOf(kind)) + " network " + std::to_string(c.networkType) + (c.mine ? " own" : " copy"));
            WriteResource("Matchs/InMatchInformationSO", MatchInfo(c.networkType));
            // The loop rewrites the match record on each round. Clearing after the write and
            // before Make lets the new object read the fresh record instead of one loaded in an
            // earlier round.
            Resources::Clear();
            Crash crash = Make(kind);
            std::vector<std::string> sent;
            // The hook writes into a local vector by reference, so the object must be gone before
            // this round ends. The tick at the bottom of the loop sees to that.
            auto hook = [&](std::string_view call) { sent.emplace_back(call); };
            if (kind == Kind::Bike) {
                auto* bike = crash.object->GetComponent<FalldownObject>();
                bike->isMine = c.mine;
                bike->sendRemoteCall = hook;
                bike->destroyObject();
            } else {
                auto* ragdoll = crash.object->GetComponent<FalldownRagdollObjectController>();
                ragdoll->isMine = c.mine;
                ragdoll->sendRemoteCall = hook;
                ragdoll->destroyObject();
            }
            // Checked before the scene ticks: the object is marked as destroyed at once, in the
            // sending and the silent cases alike.
            EXPECT_TRUE(crash.object->isDestroyed());
            const char* call = kind == Kind::Bike ? "ReceiDestroyXeFalldown" : "ReceiDestroyRagDollFalldown";
            // The whole list is compared, so a call sent twice fails as well as one with the wrong
            // name.
            EXPECT_EQ(sent, c.sends ? std::vector<std::string>{call} : std::vector<std::string>{});
            scene.Tick(0.f);
        }
    }
    // The receiving side's copies go when called.
    Crash bikeCopy = Make(Kind::Bike), ragdollCopy = Make(Kind::Ragdoll);
    // The receiving methods have the names the sender passes to its hook, so a rename on one side
    // must be made on the other.
    bikeCopy.object->GetComponent<FalldownObject>()->ReceiDestroyXeFalldown();
    ragdollCopy.object->GetComponent<FalldownRagdollObjectController>()->ReceiDestroyRagDollFalldown();
    EXPECT_TRUE(bikeCopy.object->isDestroyed());
    EXPECT_TRUE(ragdollCopy.object->isDestroyed());
}

// A ragdoll stand-in dressed by a rider appearance with two pieces per slot and a twin for
// the gloves.
constexpr const char* kDressedRagdoll = R"({"name": "Ragdoll", "components": [
  {"type": "FalldownRagdollObjectController",
   "pieceTwins": [{"piece": "Glove 1", "twin": "Glove 1 R"}, {"piece": "Glove 2", "twin": "Glove 2 R"}]},
  {"type": "RacerSetting", "helmets": ["Helmet 1", "Helmet 2"], "hands": ["Glove 1", "Glove 2"],
   "shirts": ["Shirt 1", "Shirt 2"], "pants": ["Pants 1", "Pants 2"], "shoes": ["Shoe 1", "Shoe 2"]}],
 "children": [{"name": "Helmet 1"}, {"name": "Helmet 2"}, {"name": "Glove 1"}, {"name": "Glove 2"},
  {"name": "Glove 1 R"}, {"name": "Glove 2 R"}, {"name": "Shirt 1"}, {"name": "Shirt 2"},
  {"name": "Pants 1"}, {"name": "Pants 2"}, {"name": "Shoe 1"}, {"name": "Shoe 2"}]})";

// The names are given during the first tick, which is why ownership is set on the fresh objects
// before it.
TEST_F(FalldownObjects, CrashObjectsAreNamedForWhoseTheyAre) {
    struct Case {
        int networkType;
        bool mine;
        const char* bikeName;
        const char* ragdollName;
    };
    const Case cases[] = {
        {0, true, "Local falldown object", "Local falldown Rag doll object"},
        {0, false, "Local falldown object", "Local falldown Rag doll object"},  // nothing is remote offline
        {1, true, "Network Mine falldown object", "Mine Network falldown Rag doll object"},
        {1, false, "Network Oc falldown object", "Oc Network falldown Rag doll object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bikeName);
        WriteResource("Matchs/InMatchInformationSO", MatchInfo(c.networkType));
        Resources::Clear();
        Crash bike = Make(Kind::Bike);
        bike.object->GetComponent<FalldownObject>()->isMine = c.mine;
        // Uses the dressed template because an online copy also puts on the opponent's outfit in
        // that first tick and needs a RacerSetting to do it.
        GameObject* ragdoll = Templates::InstantiateText(scene, kDressedRagdoll, "ragdoll");
        ragdoll->GetComponent<FalldownRagdollObjectController>()->isMine = c.mine;
        scene.Tick(kStep);
        EXPECT_EQ(bike.object->name(), c.bikeName);
        EXPECT_EQ(ragdoll->name(), c.ragdollName);
        scene.Destroy(*bike.object);
        scene.Destroy(*ragdoll);
        scene.Tick(0.f);
    }
}

// Runs the same outfit from both sides of a match, so the expected pieces are equal and only the
// field that holds the opponent's record changes.
TEST_F(FalldownObjects, TheOpponentsRagdollWearsTheOpponentsOutfitAndTwinsFollowTheirPieces) {
    for (bool isMaster : {true, false}) {
        SCOPED_TRACE(isMaster ? "master" : "guest");
        // The opponent's snapshot is the other one of the two kept: for a guest it is the master's.
        const std::string outfit =
            R"({"racerSkinInformation": {"HelmetIndex": 1, "HandIndex": 1, "ShirtIndex": 0, "PantIndex": 1, "ShoesIndex": 1}})";
        // The master finds its opponent under Oc_networkPackageData, the guest under
        // master_networkPackageData. Only the field that should be read is written, so reading the
        // other one would not give this outfit.
        WriteResource("Matchs/InMatchInformationSO",
                      std::string(R"({"$type": "InMatchInformationSO", "networkType": 1, "isMaster": )") +
                          (isMaster ? "true" : "false") + (isMaster ? R"(, "Oc_networkPackageData": )" : R"(, "master_networkPackageData": )") +
                          outfit + "}");
        Resources::Clear();
        GameObject* ragdoll = Templates::InstantiateText(scene, kDressedRagdoll, "ragdoll");
        ragdoll->GetComponent<FalldownRagdollObjectController>()->isMine = false;
        scene.Tick(kStep);
        Transform& t = ragdoll->transform();
        // Find must succeed here, as its result is dereferenced at once. The names are direct
        // children of the ragdoll, so a plain name is enough as a path.
        auto shown = [&](const char* piece) { return t.Find(piece)->gameObject().activeSelf(); };
        EXPECT_FALSE(shown("Helmet 1"));
        // The indices count from zero while the piece names count from one, so HelmetIndex 1 shows
        // Helmet 2 and ShirtIndex 0 shows Shirt 1.
        EXPECT_TRUE(shown("Helmet 2"));
        EXPECT_TRUE(shown("Shirt 1"));
        EXPECT_FALSE(shown("Shirt 2"));
        EXPECT_TRUE(shown("Glove 2"));
        // The right-hand glove is not in the hands list of the RacerSetting. It can only be shown
        // or hidden through pieceTwins, following the piece it is paired with.
        EXPECT_TRUE(shown("Glove 2 R"));
        EXPECT_FALSE(shown("Glove 1"));
        EXPECT_FALSE(shown("Glove 1 R"));
        EXPECT_TRUE(shown("Pants 2"));
        EXPECT_TRUE(shown("Shoe 2"));
        scene.Destroy(*ragdoll);
        scene.Tick(0.f);
    }
}

// --- sounds ----------------------------------------------------------------------------

class CrashSounds : public FalldownObjects {
protected:
    // Registers silent clips under the names the test templates use, so playing works without
    // sound files. The base set-up still has to run first for the settings and the match record.
    void SetUp() override {
        FalldownObjects::SetUp();
        for (const char* name : {"Test Crash A", "Test Crash B", "Test Crash C"})
            AudioClip::Register(std::make_shared<AudioClip>(name, std::vector<float>(48000, 0.f), 48000));
    }
    // A static collider somewhere to be the other side of a contact.
    Collider& Other(const char* tag = "Untagged", bool trigger = false) {
        GameObject* o = Templates::InstantiateText(
            scene, std::string(R"({"name": "Other", "tag": ")") + tag + R"(", "components": [{"type": "BoxCollider", "isTrigger": )" +
                       (trigger ? "true" : "false") + "}]}",
            "other");
        // Placed far from the crash objects and 10 apart from one another, so physics makes no
        // contacts of its own. The contacts that count are those a test reports by calling the
        // handlers.
        o->transform().setPosition(Vec3(100.f, 0.f, float(others_++) * 10.f));
        return *o->GetComponent<Collider>();
    }
    // Counts the colliders made so far and thereby sets the next position: z is 0, then 10, then
    // 20. It starts afresh with each test.
    int others_ = 0;
};

// Two rules meet here: the end of the last contact allows a new sound at once, while overlapping
// contacts are held to one sound per CrashAudioPlayTime. The order of hits and leaves moves the
// bike from one rule to the other.
TEST_F(CrashSounds, ComputerCrashBikeSoundsOncePerImpactAndAtMostOncePerWaitWhileContactsOverlap) {
    GameObject* o = Templates::InstantiateText(scene, R"({"name": "AI Crash", "components": [
      {"type": "AudioSource"},
      {"type": "AiFalldownObject", "audioSource": "", "crashSoundClips": ["Test Crash A", "Test Crash B"], "CrashAudioPlayTime": 0.5}]})",
                                               "ai crash");
    auto* bike = o->GetComponent<AiFalldownObject>();
    scene.Tick(kStep);
    // Calls the handler directly with a hand-made contact, so the test sets the exact order of
    // impacts. No time passes between hits except where the scene is ticked.
    auto hit = [&](Collider& c) { bike->OnCollisionEnter(Collision{&c.gameObject(), &c}); };
    auto leave = [&](Collider& c) { bike->OnCollisionExit(Collision{&c.gameObject(), &c}); };
    Collider &a = Other(), &b = Other(), &c = Other(), &d = Other(), &e = Other();

    hit(a);
    EXPECT_EQ(bike->crashSoundsPlayed(), 1);
    EXPECT_TRUE(o->GetComponent<AudioSource>()->isPlaying());
    // Ends the only contact, which clears the wait begun by the first sound.
    leave(a);
    hit(b);  // a new impact after the last contact ended sounds at once
    EXPECT_EQ(bike->crashSoundsPlayed(), 2);
    hit(c);  // while b still touches, within the wait: silent
    EXPECT_EQ(bike->crashSoundsPlayed(), 2);
    leave(b);  // c still touches: the wait goes on
    hit(d);
    EXPECT_EQ(bike->crashSoundsPlayed(), 2);
    // 26 ticks are 0.52 s, just over the wait of 0.5 s. The colliders c and d still touch, so the
    // next sound can only come from the wait having run out.
    for (int i = 0; i < 26; ++i) scene.Tick(kStep);  // the wait runs out
    hit(e);
    EXPECT_EQ(bike->crashSoundsPlayed(), 3);
    const std::string clip = o->GetComponent<AudioSource>()->clip;
    EXPECT_TRUE(clip == "Test Crash A" || clip == "Test Crash B") << clip;
}

TEST_F(CrashSounds, ComputerRagdollSoundsOnceHoweverOftenItsTriggerIsEntered) {
    GameObject* o = Templates::InstantiateText(scene, R"({"name": "AI Ragdoll", "components": [
      {"type": "AudioSource"},
      {"type": "AiFalldownRagDollObjectController", "audioSource": "", "crashSoundClips": ["Test Crash C"], "CrashAudioPlayTime": 0.5}],
      "children": [{"name": "Own Arm", "components": [{"type": "BoxCollider"}]}]})",
                                               "ai ragdoll");
    auto* ragdoll = o->GetComponent<AiFalldownRagDollObjectController>();
    scene.Tick(kStep);
    // Its own limbs and other trigger volumes (the fallen rider's box) are no crash.
    ragdoll->OnTriggerEnter(*o->transform().Find("Own Arm")->gameObject().GetComponent<Collider>());
    // A trigger volume has no solid surface to hit, so it must not use up the ragdoll's single
    // sound before it reaches the ground.
    ragdoll->OnTriggerEnter(Other("Untagged", true));
    EXPECT_EQ(ragdoll->crashSoundsPlayed(), 0);

    Collider& ground = Other();
    ragdoll->OnTriggerEnter(ground);
    EXPECT_EQ(ragdoll->crashSoundsPlayed(), 1);
    EXPECT_EQ(o->GetComponent<AudioSource>()->clip, "Test Crash C");
    // Two seconds, four times the CrashAudioPlayTime of 0.5. For a bike that would be enough for
    // another sound.
    for (int i = 0; i < 100; ++i) scene.Tick(kStep);  // nothing counts the wait down
    // Leaving and entering again, then entering a different collider, are the two ways a second
    // sound could arise. Neither may raise the count.
    ragdoll->OnTriggerExit(ground);
    ragdoll->OnTriggerEnter(ground);
    ragdoll->OnTriggerEnter(Other());
    EXPECT_EQ(ragdoll->crashSoundsPlayed(), 1);
}

TEST_F(CrashSounds, TriggerEnterSoundIgnoresRagdollPartsAndOtherTriggers) {
    GameObject* o = Templates::InstantiateText(scene, R"({"name": "Thud", "components": [
      {"type": "AudioSource", "clip": "Test Crash A"}, {"type": "TriggerEnterSound"}]})",
                                               "thud");
    auto* sound = o->GetComponent<TriggerEnterSound>();
    auto* source = o->GetComponent<AudioSource>();
    scene.Tick(kStep);
    // The two ignored colliders come first, while the source is still silent. Once a clip plays,
    // isPlaying could no longer tell whether a later contact had started it.
    sound->OnTriggerEnter(Other("Rag doll"));
    sound->OnTriggerEnter(Other("Untagged", true));
    EXPECT_FALSE(source->isPlaying());
    sound->OnTriggerEnter(Other("Untagged"));
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(CrashSounds, PlayRanDomDrawsEveryClipAtALowRandomPitch) {
    GameObject* o = Templates::InstantiateText(scene, R"({"name": "Crash", "components": [
      {"type": "AudioSource"}, {"type": "XeCrashSound", "crashClips": ["Test Crash A", "Test Crash B", "Test Crash C"]}]})",
                                               "crash");
    auto* crash = o->GetComponent<XeCrashSound>();
    auto* source = o->GetComponent<AudioSource>();
    ASSERT_EQ(crash->audioSource, source);  // found on its own object
    std::set<std::string> drawn;
    // Both start outside the range of pitches on the far side, so the first draw replaces each of
    // them.
    float lowest = 1.f, highest = 0.f;
    // A fixed seed makes the 300 draws the same on each run, so the range checks below cannot fail
    // by chance now and then.
    Random::InitState(7);
    for (int i = 0; i < 300; ++i) {
        crash->PlayRanDom();
        ASSERT_TRUE(source->isPlaying());
        drawn.insert(source->clip);
        lowest = std::min(lowest, source->pitch);
        highest = std::max(highest, source->pitch);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"Test Crash A", "Test Crash B", "Test Crash C"}));  // the last one too
    EXPECT_GE(lowest, 0.7f);
    EXPECT_LE(highest, 0.9f);
    // The outer bounds alone would pass for a constant pitch of 0.8. These two require draws close
    // to each end, within 0.02 of 0.7 and of 0.9.
    EXPECT_LT(lowest, 0.72f);
    EXPECT_GT(highest, 0.88f);

    crash->crashClips.clear();
    // Stops the last draw's clip first, so that a playing source afterwards could only come from
    // the call with no clips.
    source->Stop();
    crash->PlayRanDom();  // nothing to play: nothing happens
    EXPECT_FALSE(source->isPlaying());
}

// --- the real templates on the strip -----------------------------------------------------

// The fallen rider object as the crash objects find it: kinematic, its box a trigger, its
// wheels still solid, pitched up about its rear wheel by the wheelie that threw the rider.
constexpr const char* kFallenRider = R"({"name": "Fallen Rider", "components": [
  {"type": "Rigidbody", "mass": 210, "isKinematic": true, "useGravity": false},
  {"type": "BoxCollider", "isTrigger": true, "center": {"x": 0, "y": 0.45, "z": -0.05}, "size": {"x": 0.36, "y": 0.5, "z": 1.2}}],
 "children": [
  {"name": "Rear Wheel", "position": {"x": 0, "y": 0, "z": -0.7}, "components": [{"type": "SphereCollider", "radius": 0.32}]},
  {"name": "Front Wheel", "position": {"x": 0, "y": 0, "z": 0.7}, "components": [{"type": "SphereCollider", "radius": 0.32}]},
  {"name": "Ragdoll Spawn Point", "position": {"x": 0, "y": 0.62, "z": -0.15}}]})";

// A scene with the real ground and a fallen rider posed on it, from which the template tests throw
// their ragdoll or bike. The rider is kinematic, so it keeps its pose as an obstacle while they
// move.
struct Strip {
    Scene scene;
    Transform* rider = nullptr;
    LogCapture log;

    explicit Strip(float pitchDegrees, bool solidWheels = true) {
        Templates::Instantiate(scene, "Game Play Object/Drag Strip Ground");
        GameObject* r = Templates::InstantiateText(scene, kFallenRider, "fallen rider");
        if (!solidWheels)
            for (const char* wheel : {"Rear Wheel", "Front Wheel"}) r->transform().Find(wheel)->gameObject().SetActive(false);
        rider = &r->transform();
        // The sign is turned because a negative angle about the right axis lifts the nose. At 65
        // degrees forward points to about (0, 0.91, 0.42).
        const Quat pitch = EulerToQuat(Vec3(-pitchDegrees, 0.f, 0.f));
        const Vec3 rearWheel(0.f, 0.32f, 20.f);
        // Solves for the position that keeps the rear wheel's centre at (0, 0.32, 20) whatever the
        // pitch. Level, the rider stands at z = 20.7; at 65 degrees it is at about y = 0.95, z =
        // 20.3, with the wheel still on the ground.
        rider->SetPositionAndRotation(rearWheel - pitch * Vec3(0.f, 0.f, -0.7f), pitch);
    }
    // Where the rider's crash objects are made.
    Vec3 bikeAt() const { return rider->position() + Vec3(0.f, 0.f, 2.f); }
    Transform& ragdollAt() const { return *rider->Find("Ragdoll Spawn Point"); }
};

// The extremes of one throw, gathered by Throw. Minima start very high and maxima at zero so the
// first step replaces them; rise therefore stays at zero if the torso never climbs.
struct Thrown {
    float rise = 0.f;             // highest torso height above where it was made
    float lowest = 1e9f;          // lowest centre of any part, ever
    float headMin = 1e9f, headMax = 0.f;  // head to torso distance
    float tumble = 0.f;           // the torso's turn about the right axis, in turns
    float fastestAtEnd = 0.f;     // of any part, when it is over
};

TEST(FalldownTemplates, RagdollIsARealJointedBodyOfAboutSeventyFiveKilograms) {
    Scene scene;
    LogCapture log;
    // Brought in only to compare outfit counts, and set 50 m to the side so that it does not touch
    // the ragdolls.
    GameObject* riderOnBike = Templates::Instantiate(scene, "Game Play Object/Racer Object", Vec3(50.f, 0.f, 0.f), IdentityQuat());
    ASSERT_NE(riderOnBike, nullptr);
    for (const char* path : {"Game Play Object/Falldown Rag Doll Object", "Game Play Object/AI Falldown Rag Doll Object"}) {
        SCOPED_TRACE(path);
        GameObject* r = Templates::Instantiate(scene, path, Vec3(0.f, 0.94f, 0.f), IdentityQuat());
        ASSERT_NE(r, nullptr);
        std::vector<Rigidbody*> bodies = r->GetComponentsInChildren<Rigidbody>();
        EXPECT_EQ(bodies.size(), 10u);  // torso, head, two upper and lower arms and legs
        float mass = 0.f;
        for (Rigidbody* b : bodies) {
            mass += b->mass;
            EXPECT_EQ(b->gameObject().tag(), "Rag doll");
        }
        EXPECT_NEAR(mass, 75.f, 1.f);
        std::vector<Joint*> joints;
        for (auto* j : r->GetComponentsInChildren<ConeTwistJoint>()) joints.push_back(j);
        for (auto* j : r->GetComponentsInChildren<HingeJoint>()) joints.push_back(j);
        // Nine joints for ten bodies: each body but one hangs from another, which links them into
        // a single tree with no loops.
        EXPECT_EQ(joints.size(), 9u);
        // Dressed from the same outfit records as the rider on the bike: as many pieces per slot.
        auto* racer = r->GetComponent<RacerSetting>();
        ASSERT_NE(racer, nullptr);
        EXPECT_NE(racer->head, nullptr);
        auto* onBike = riderOnBike->GetComponentInChildren<RacerSetting>();
        ASSERT_NE(onBike, nullptr);
        // An outfit is stored as one index per slot and used for both figures. If the counts
        // differed, an index valid on the bike could point past the end on the ragdoll.
        EXPECT_EQ(racer->helmetLength(), onBike->helmetLength());
        EXPECT_EQ(racer->handLength(), onBike->handLength());
        EXPECT_EQ(racer->shirtLength(), onBike->shirtLength());
        EXPECT_EQ(racer->pantLength(), onBike->pantLength());
        EXPECT_EQ(racer->shoeLength(), onBike->shoeLength());
        for (auto* slot : {&racer->helmets, &racer->hands, &racer->shirts, &racer->pants, &racer->shoes}) {
            EXPECT_GE(slot->size(), 2u);
            for (GameObject* piece : *slot) EXPECT_NE(piece, nullptr);
        }
        // The joints are connected during the first tick, so isJoined can be asked only after it.
        scene.Tick(kStep);
        for (Joint* j : joints) EXPECT_TRUE(j->isJoined()) << j->name();
        bool hasTrigger = false;
        for (Collider* c : r->GetComponentsInChildren<Collider>()) hasTrigger |= c->isTrigger;
        EXPECT_TRUE(hasTrigger);
    }
    EXPECT_FALSE(log.contains("no object at")) << "every reference in the templates resolves";
    EXPECT_FALSE(log.contains("has no"));
}

TEST(FalldownTemplates, RagdollWearsTheOutfitOnEveryPartItCovers) {
    Scene scene;
    LogCapture log;
    GameObject* r = Templates::Instantiate(scene, "Game Play Object/AI Falldown Rag Doll Object", Vec3(0.f, 0.94f, 0.f), IdentityQuat());
    ASSERT_NE(r, nullptr);
    AiProfile profile;
    // The order is helmet, hand, shirt, pant, shoes. The numbers differ from the zero that the
    // hidden pieces below carry, so a slot left undressed shows up.
    profile.racerSkinInformation = RacerSkinInformation(2, 1, 3, 2, 1);
    r->GetComponent<AiFalldownRagDollObjectController>()->KhoiTao(profile);
    Transform& t = r->transform();
    // A path that is not found counts as hidden, so each EXPECT_TRUE also proves that the piece
    // exists under that name.
    auto shown = [&](const std::string& path) {
        Transform* piece = t.Find(path);
        return piece && piece->gameObject().activeSelf();
    };
    for (const char* part : {"Head/Helmet "}) EXPECT_TRUE(shown(std::string(part) + "2"));
    EXPECT_FALSE(shown("Head/Helmet 0"));
    // One index dresses several parts: the shirt's covers both sleeves as well as the torso, and
    // the pants' covers upper and lower legs on both sides.
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        EXPECT_TRUE(shown("Lower Arm " + s + "/Glove 1")) << s;
        EXPECT_FALSE(shown("Lower Arm " + s + "/Glove 0")) << s;
        EXPECT_TRUE(shown("Upper Arm " + s + "/Sleeve 3")) << s;
        EXPECT_FALSE(shown("Upper Arm " + s + "/Sleeve 0")) << s;
        EXPECT_TRUE(shown("Upper Leg " + s + "/Pants 2")) << s;
        EXPECT_TRUE(shown("Lower Leg " + s + "/Pants 2")) << s;
        EXPECT_FALSE(shown("Lower Leg " + s + "/Pants 0")) << s;
        EXPECT_TRUE(shown("Lower Leg " + s + "/Shoe 1")) << s;
        EXPECT_FALSE(shown("Lower Leg " + s + "/Shoe 0")) << s;
    }
    EXPECT_TRUE(shown("Torso/Shirt 3"));
    EXPECT_FALSE(shown("Torso/Shirt 0"));
}

// Steps the scene and records the extremes on the way. Call it right after the ragdoll is made and
// its speed set, since the torso's height on entry is the zero for rise.
Thrown Throw(Strip& strip, GameObject& ragdoll, Rigidbody& torso, int steps) {
    Thrown t;
    const float startY = torso.position().y;
    Transform* head = ragdoll.transform().Find("Head");
    std::vector<Rigidbody*> bodies = ragdoll.GetComponentsInChildren<Rigidbody>();
    float lastAngle = 0.f, turned = 0.f;
    for (int i = 0; i < steps; ++i) {
        strip.scene.Tick(kStep);
        t.rise = std::max(t.rise, torso.position().y - startY);
        for (Rigidbody* b : bodies) t.lowest = std::min(t.lowest, b->position().y);
        const float d = glm::length(head->position() - torso.position());
        t.headMin = std::min(t.headMin, d);
        t.headMax = std::max(t.headMax, d);
        // The torso's turn is read from where its up axis points in the plane of up and forward: 0
        // when upright, positive when leaning forward, about -1.13 when pitched back by 65
        // degrees.
        const Vec3 up = torso.rotation() * kUp;
        const float angle = std::atan2(up.z, up.y);
        float step = angle - lastAngle;
        // The angle jumps by a full turn at the half-turn mark. From 3.1 to -3.1 the raw step is
        // -6.2, and adding 6.283 gives the true 0.083. This holds while the torso turns less than
        // half a turn per step.
        if (step > 3.14159265f) step -= 6.2831853f;
        if (step < -3.14159265f) step += 6.2831853f;
        // The first step is left out because lastAngle is still 0 and not the starting lean; a
        // ragdoll pitched back would otherwise begin with a turn it never made.
        if (i > 0) turned += step;
        lastAngle = angle;
    }
    t.tumble = turned / 6.2831853f;
    // Read after the last step, unlike the extremes above, because it asks whether the parts have
    // come to rest.
    for (Rigidbody* b : bodies) t.fastestAtEnd = std::max(t.fastestAtEnd, glm::length(b->velocity()));
    return t;
}

TEST(FalldownTemplates, RagdollThrownAtSeventyFliesForwardAndUpTumblesAndSettlesOnTheGround) {
    // Upright as seated, and pitched back as the wheelie leaves it at the moment of the fall.
    for (float pitch : {0.f, 65.f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        Strip strip(pitch);
        Transform& at = strip.ragdollAt();
        GameObject* r = Templates::Instantiate(strip.scene, "Game Play Object/Falldown Rag Doll Object", at.position(), at.rotation());
        ASSERT_NE(r, nullptr);
        auto* ragdoll = r->GetComponent<FalldownRagdollObjectController>();
        ASSERT_NE(ragdoll->rig, nullptr);
        ragdoll->SetFalldownSpeed(70.f);
        const float startZ = ragdoll->rig->position().z;
        // The head's distance in the untouched pose, taken before the first step, is the length
        // the joints have to keep.
        const float headRest = glm::length(r->transform().Find("Head")->position() - ragdoll->rig->position());

        const Thrown t = Throw(strip, *r, *ragdoll->rig, 300);  // 6 s: the respawn comes at 3.5
        EXPECT_EQ(ragdoll->FalldownSpeed, 0.f);
        EXPECT_GT(t.rise, 0.6f);
        EXPECT_LT(t.rise, 2.5f);
        EXPECT_GT(ragdoll->rig->position().z - startZ, 4.f);   // several metres forward
        EXPECT_LT(ragdoll->rig->position().z - startZ, 15.f);
        // The absolute value accepts a tumble either way round. Turns back and forth cancel in the
        // sum, so mere rocking does not reach three quarters of a turn.
        EXPECT_GT(std::abs(t.tumble), 0.75f);  // head over heels at least most of a turn
        // Joints hold: the head stays at the neck.
        EXPECT_GT(t.headMin, headRest - 0.06f);
        EXPECT_LT(t.headMax, headRest + 0.06f);
        // Nothing sinks through the strip, and it comes to rest lying on it.
        EXPECT_GT(t.lowest, -0.06f);
        EXPECT_LT(t.fastestAtEnd, 0.15f);
        for (Rigidbody* b : r->GetComponentsInChildren<Rigidbody>()) {
            // With its centre between the ground and 0.6 m, each part must be lying down; a torso
            // still propped upright or resting on the fallen bike would be too high.
            EXPECT_GT(b->position().y, 0.f) << b->name();
            EXPECT_LT(b->position().y, 0.6f) << b->name();
            EXPECT_NEAR(b->position().x, 0.f, 1.5f) << b->name();  // still on the strip
        }
    }
}

TEST(FalldownTemplates, ComputerRagdollPlaysItsOneCrashSoundWhenItLands) {
    // Without the rider's wheels, which a ragdoll thrown from a steep wheelie can hit on its
    // way up; then that is its crash.
    Strip strip(65.f, false);
    Transform& at = strip.ragdollAt();
    GameObject* r = Templates::Instantiate(strip.scene, "Game Play Object/AI Falldown Rag Doll Object", at.position(), at.rotation());
    ASSERT_NE(r, nullptr);
    auto* ragdoll = r->GetComponent<AiFalldownRagDollObjectController>();
    ragdoll->SetFalldownSpeed(70.f);
    // A negative value means that no sound has been heard yet. It makes the branch below take its
    // measurements on the tick of the first sound.
    float lowestAtSound = -1.f;
    for (int i = 0; i < 250; ++i) {
        strip.scene.Tick(kStep);
        if (ragdoll->crashSoundsPlayed() == 1 && lowestAtSound < 0.f) {
            lowestAtSound = 1e9f;
            for (Rigidbody* b : r->GetComponentsInChildren<Rigidbody>()) lowestAtSound = std::min(lowestAtSound, b->position().y);
            // More than half a second must have passed, since 25 ticks are 0.5 s. The ragdoll
            // starts among its own limbs and the rider's trigger box, so a missing filter would
            // sound on one of the first ticks.
            EXPECT_GT(i, 25) << "not at once from its own limbs or the fallen rider's box";
        }
    }
    EXPECT_EQ(ragdoll->crashSoundsPlayed(), 1);
    EXPECT_LT(lowestAtSound, 0.3f);  // something of it was down on the strip
}

TEST(FalldownTemplates, PlayersCrashBikeShowsTheChosenBikeInItsPaintWithTheEngineDying) {
    test::TempFolder data;
    // Sends the save file to a temporary folder, so the test neither reads nor changes a player's
    // real progress. It must come before the save system is created.
    SetDataFolderOverride(data.path());
    {
        Scene scene;
        LogCapture log;
        // The save system and the chosen skin have to be there before the crash bike's first tick,
        // when the bike looks them up to load its appearance.
        SaveLoadSystem& saves = scene.CreateGameObject("Save Load System").AddComponent<SaveLoadSystem>();
        saves.SetSkinIndex(saves.playerData().XeDangChon, 1);
        GameObject* b = Templates::Instantiate(scene, "Game Play Object/Falldown Xe Object", Vec3(0.f, 0.32f, 0.f), IdentityQuat());
        auto* bike = b->GetComponent<FalldownObject>();
        bike->SetFalldownSpeed(50.f);
        bike->SetRPM(9000.f);
        // The skin is loaded and the object named during this tick, so none of the checks below
        // would hold right after Instantiate.
        scene.Tick(kStep);
        ASSERT_NE(bike->xeSkinLoader->xeSkin, nullptr) << "the chosen bike's skin is loaded";
        ASSERT_NE(bike->skinSetting, nullptr);
        EXPECT_EQ(bike->skinSetting, bike->xeSkinLoader->getSkinSetting());
        EXPECT_EQ(bike->xeSkinLoader->xeSkin->transform().parent(), &bike->xeSkinLoader->transform());
        EXPECT_EQ(b->name(), "Local falldown object");
        // The skin is looks only: the crash bike is the one body.
        EXPECT_EQ(b->GetComponentsInChildren<Rigidbody>().size(), 1u);
        // The loop body runs only if the skin has a collider. Each one found is reported by name,
        // as it would add shape to the crash bike's body.
        for (Collider* c : bike->xeSkinLoader->xeSkin->GetComponentsInChildren<Collider>()) ADD_FAILURE() << c->name();
        // With the skin now in place, a further tick must carry the revs and the fall speed, both
        // still falling, over to what is shown.
        scene.Tick(kStep);
        EXPECT_FLOAT_EQ(bike->skinSetting->phanTramRPM, bike->Rpm);
        EXPECT_LT(bike->Rpm, 9000.f);
        EXPECT_FLOAT_EQ(bike->skinSetting->moveSpeed, bike->FalldownSpeed);
        EXPECT_LT(bike->FalldownSpeed, 50.f);
    }
    // Done after the inner block has closed, so the scene and its save system are gone before the
    // normal data folder applies again.
    SetDataFolderOverride({});
}

TEST(FalldownTemplates, CrashBikeRearsOverSlidesForwardAndComesToRestOnTheStrip) {
    for (const char* path : {"Game Play Object/Falldown Xe Object", "Game Play Object/AI Falldown Xe Object"}) {
        SCOPED_TRACE(path);
        Strip strip(65.f);
        GameObject* b = Templates::Instantiate(strip.scene, path, strip.bikeAt(), strip.rider->rotation());
        ASSERT_NE(b, nullptr);
        Rigidbody* rig = b->GetComponent<Rigidbody>();
        ASSERT_NE(rig, nullptr);
        EXPECT_NEAR(rig->mass, 180.f, 20.f);
        // The two templates carry different components, so what is found decides the branch. The
        // computer's bike has no revs set here but must come with its own audio source and clips.
        if (auto* bike = b->GetComponent<FalldownObject>()) {
            EXPECT_EQ(bike->rig, rig);
            EXPECT_NE(bike->xeSkinLoader, nullptr);
            bike->SetFalldownSpeed(70.f);
            bike->SetRPM(11000.f);
        } else {
            auto* ai = b->GetComponent<AiFalldownObject>();
            ASSERT_NE(ai, nullptr);
            EXPECT_EQ(ai->rig, rig);
            EXPECT_NE(ai->xeSkinLoader, nullptr);
            EXPECT_NE(ai->audioSource, nullptr);
            EXPECT_FALSE(ai->crashSoundClips.empty());
            ai->SetFalldownSpeed(70.f);
        }
        const float startZ = rig->position().z;
        float lowest = 1e9f, flipped = 0.f;
        for (int i = 0; i < 300; ++i) {
            strip.scene.Tick(kStep);
            lowest = std::min(lowest, rig->worldCenterOfMass().y);
            const Vec3 fwd = rig->rotation() * kForward;
            // The dot product with straight ahead can come out slightly over 1 through rounding,
            // and acos would then give NaN; the clamp prevents that. The bike starts at 65
            // degrees, about 1.13 radians.
            flipped = std::max(flipped, std::acos(std::clamp(fwd.z, -1.f, 1.f)));  // away from straight ahead
        }
        EXPECT_GT(rig->position().z - startZ, 3.f);
        EXPECT_LT(rig->position().z - startZ, 20.f);
        // Straight up is 1.571 radians from straight ahead, so 1.6 is passed only if the bike goes
        // beyond the vertical from its starting 1.13.
        EXPECT_GT(flipped, 1.6f);  // went over, beyond upright
        EXPECT_GT(lowest, 0.f);
        EXPECT_LT(glm::length(rig->velocity()), 0.15f);
        // Together with the low speed this rules out a bike that came to rest while still standing
        // on its tail.
        EXPECT_LT(rig->position().y, 0.8f);
    }
}

}  // namespace
}  // namespace rl
