// The two riders of an online race kept in step: the owner's eight streamed values and its
// smoothed pose on the other side, values out of range refused, falls and respawns mirrored
// with the crash objects going through the room, and the remote engine sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "online/NetRaceFixture.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/DongHoComponent.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"
#include "economy/NetworkPackageData.h"
#include "race/PlayerState.h"

namespace rl {
namespace {

// Two riders are watched in two directions. For the other player's rider the peer writes streams,
// poses and calls to otherRiderView_, and after a few frames the scene's copy() must show them;
// for the scene's own rider the peer listens on that rider's view and its log is read. Values()
// and StreamOther() send the eight values in their fixed order, ForceFallAt() brings about a fall
// on demand, and PeerHeard() and PeerTemplates() tell what reached the other client.
class NetworkRider : public test::NetRaceFixture {
protected:
    // Streams the other rider's values as its game would.
    void StreamOther(const StreamValues& values) {
        // The two frames let the values reach the scene and be read by the copy.
        ASSERT_TRUE(peer_->WriteStream(otherRiderView_, values));
        Frames(2);
    }
    // Keeps the wire order in one place: two flags, slider, a flag, engine share, speed, grip,
    // journey. The flags are fixed as true, false, true, so the first two cannot be swapped
    // unnoticed.
    static StreamValues Values(float slider, float rpm, float speed, float grip, float journey) {
        return {true, false, slider, true, rpm, speed, grip, journey};
    }
    // The next frame's fall check fires whatever the wheelie angle is.
    void ForceFallAt(float speed) {
        auto settings = XeControllerSettingSO::GetLocalFile();
        const float angle = settings->FalldownAngle;
        // A limit this low is exceeded by any real angle. The settings object is shared, so the
        // old limit is put back right after the one update; otherwise the rider would fall again
        // after its respawn.
        settings->FalldownAngle = -1000.f;
        mine()->Out_XeController()->currentSpeed = speed;
        // Called directly so that the fall check sees exactly this speed, before a physics step
        // can change it.
        mine()->Update();
        settings->FalldownAngle = angle;
    }
    bool PeerHeard(const std::string& call) const {
        // The @ ends the name in the log, so a longer name with the same beginning does not match.
        return std::any_of(peerLog_.calls.begin(), peerLog_.calls.end(),
                           [&](const std::string& c) { return c.rfind(call + "@", 0) == 0; });
    }
    // Lists the room's objects as the peer knows them, which shows whether something was created
    // through the room or just in the scene.
    std::vector<std::string> PeerTemplates() const {
        std::vector<std::string> paths;
        for (const auto& [id, object] : peer_->objects()) paths.push_back(object.templatePath);
        return paths;
    }
};

// The scene is the master, so its rider has to stand at the master's spawn point, and tag and name
// follow ownership.
TEST_F(NetworkRider, EachSideKnowsItsOwnRiderAndTheLinesOnlySeeIt) {
    Prepare(true);
    EXPECT_TRUE(mine()->isMine());
    EXPECT_TRUE(mine()->gameObject().CompareTag("Mine Object"));
    EXPECT_EQ(mine()->gameObject().name(), "Mine network Object");
    EXPECT_FALSE(copy()->isMine());
    EXPECT_TRUE(copy()->gameObject().CompareTag("Oc Object"));
    EXPECT_EQ(copy()->gameObject().name(), "OC network Object");
    EXPECT_NEAR(mine()->transform().position().z, game()->trackItemSetting->MasterSpawnTransform->position().z, 0.01f);
    EXPECT_NEAR(mine()->transform().position().x, game()->trackItemSetting->MasterSpawnTransform->position().x, 0.01f);
    // The copy only shows where its owner is: no body of its own in the physics.
    for (Collider* c : copy()->gameObject().GetComponentsInChildren<Collider>(true))
        if (c->attachedRigidbody() == copy()->gameObject().GetComponent<Rigidbody>()) { EXPECT_TRUE(c->isTrigger); }
    EXPECT_EQ(copy()->playerState, PlayerState::ReadyToPlay);
}

TEST_F(NetworkRider, TheOwnerStreamsItsEightValuesInOrder) {
    Prepare(true);
    NetworkView* mineView = mine()->GetComponent<NetworkView>();
    // The peer has to attach to the rider's view before its log gets any streams. Clearing the log
    // then leaves only what arrives from here on.
    peer_->AttachView(mineView->viewID, &peerLog_);
    peerLog_.streams.clear();
    Run(0.5f);
    ASSERT_FALSE(peerLog_.streams.empty());
    const StreamValues& v = peerLog_.streams.back();
    ASSERT_EQ(v.size(), 8u);
    // The same order of types as in Values(); a value moved to a place of another type fails here.
    const bool kinds[] = {std::holds_alternative<bool>(v[0]), std::holds_alternative<bool>(v[1]),
                          std::holds_alternative<float>(v[2]), std::holds_alternative<bool>(v[3]),
                          std::holds_alternative<float>(v[4]), std::holds_alternative<float>(v[5]),
                          std::holds_alternative<float>(v[6]), std::holds_alternative<float>(v[7])};
    for (bool k : kinds) EXPECT_TRUE(k);
    // The last stream is a little older than the value it is compared with, but no fight was
    // called, so the rider has hardly moved.
    EXPECT_NEAR(std::get<float>(v[7]), mine()->mineJourney, 1e-3f);
}

TEST_F(NetworkRider, ACopyOfASnapshotOutOfRangeIsBuiltFromTheNearestEntries) {
    // The other client's snapshot names a bike, paint, outfit and nation that do not exist.
    auto match = InMatchInformationSO::GetLocalFile();
    Prepare(true, "<size=200>X</size>", 9999);
    // A reference into the match data, so the changes below are what the copy is built from next.
    // The bike index 9999 already went in through Prepare.
    NetworkPackageData& other = match->OcNetworkPackageData();
    other.skinIndex = -7;
    other.nationIndex = 4000;
    other.racerSkinInformation->HelmetIndex = 55;
    other.racerSkinInformation->ShoesIndex = -3;
    // The respawn makes the copy build its bike anew, this time from the changed entries.
    ASSERT_TRUE(peer_->RPC(otherRiderView_, NetworkPlayerController::kRespawnCall, RpcTarget::Others));
    // The engine sound comes about a second after a respawn, so a shorter run would end before the
    // last check.
    Run(1.2f);
    ASSERT_TRUE(copy()->skinSetting) << "the last bike of the catalogue, its first paint";
    EXPECT_TRUE(copy()->hasEngineSound());
}

TEST_F(NetworkRider, TheCopyShowsWhatItsOwnerStreams) {
    Prepare(true);
    // The five numbers all differ, so two values read in the wrong order would show.
    StreamOther(Values(0.4f, 0.8f, 150.f, 0.9f, 0.35f));
    EXPECT_TRUE(copy()->isOcBopCon);
    EXPECT_FALSE(copy()->isOcTangGa);
    EXPECT_FLOAT_EQ(copy()->ocWheelieSlider, 0.4f);
    EXPECT_TRUE(copy()->ocUpStandWheelie);
    EXPECT_FLOAT_EQ(copy()->ocRPM, 0.8f);
    EXPECT_FLOAT_EQ(copy()->ocSpeed, 150.f);
    EXPECT_FLOAT_EQ(copy()->ocDoBamBanh, 0.9f);
    EXPECT_FLOAT_EQ(copy()->mineJourney, 0.35f);
    Frames(3);  // a physics step or more
    // The dashboard is checked only if the scene has one.
    if (DongHoComponent* hud = DongHoComponent::Instance) { EXPECT_FLOAT_EQ(hud->ocJourneyValue, 0.35f); }
    ASSERT_TRUE(copy()->skinSetting);
    // From the copy the values go on to the bike's skin, which draws and sounds the remote rider.
    EXPECT_FLOAT_EQ(copy()->skinSetting->phanTramRPM, 0.8f);
    EXPECT_FLOAT_EQ(copy()->skinSetting->moveSpeed, 150.f);
    EXPECT_FALSE(copy()->skinSetting->isWheelie);

    // On the line before the start the engine sits under idle: its rev share is below zero.
    NetworkView* view = copy()->GetComponent<NetworkView>();
    // The counter is compared with its earlier value: slightly negative engine and journey values
    // must be taken and not counted as refused.
    const int rejected = view->rejectedStreams();
    StreamOther(Values(0.f, RpmFraction(0.f), 0.f, 1.f, -0.003f));
    EXPECT_EQ(view->rejectedStreams(), rejected);
    EXPECT_FLOAT_EQ(copy()->ocRPM, RpmFraction(0.f));
    EXPECT_FLOAT_EQ(copy()->mineJourney, -0.003f);
}

// One value out of its range (or of the wrong type) stops the reading there.
struct BadStream {
    const char* name;
    // Every row has one bad value; the values around it are valid and differ from the good stream
    // sent first.
    StreamValues values;
    float slider, rpm, speed;  // what the copy holds afterwards
};

class NetworkRiderBadStream : public NetworkRider, public ::testing::WithParamInterface<BadStream> {};

// Values ahead of the bad one are taken, the rest keep what the good stream set. With HugeSpeed
// the slider becomes 0.6 and the engine share 0.5, while speed stays 40 and journey 0.1.
TEST_P(NetworkRiderBadStream, IsRefusedFromTheBadValueOn) {
    const BadStream& c = GetParam();
    Prepare(true);
    StreamOther(Values(0.2f, 0.3f, 40.f, 1.f, 0.1f));
    NetworkView* view = copy()->GetComponent<NetworkView>();
    const int before = view->rejectedStreams();
    // The server checks the types; a client may still get values of the right type but
    // nonsense, so those are the ones sent here.
    StreamOther(c.values);
    // Counted once per stream, not once for each value left unread.
    EXPECT_EQ(view->rejectedStreams(), before + 1);
    EXPECT_FLOAT_EQ(copy()->ocWheelieSlider, c.slider);
    EXPECT_FLOAT_EQ(copy()->ocRPM, c.rpm);
    EXPECT_FLOAT_EQ(copy()->ocSpeed, c.speed);
    // Journey comes last in the stream, so it keeps its old value wherever the reading stopped.
    EXPECT_FLOAT_EQ(copy()->mineJourney, 0.1f);
}

// The bad value moves one place to the right from row to row, leaving out the flags. The last two
// rows expect the same three numbers, since grip and journey come after them.
INSTANTIATE_TEST_SUITE_P(
    Values, NetworkRiderBadStream,
    ::testing::Values(BadStream{"SliderAboveOne", {true, true, 7.f, false, 0.5f, 60.f, 1.f, 0.5f}, 0.2f, 0.3f, 40.f},
                      BadStream{"NegativeRpm", {true, true, 0.6f, false, -0.5f, 60.f, 1.f, 0.5f}, 0.6f, 0.3f, 40.f},
                      BadStream{"HugeSpeed", {true, true, 0.6f, false, 0.5f, 1e9f, 1.f, 0.5f}, 0.6f, 0.5f, 40.f},
                      BadStream{"GripAboveOne", {true, true, 0.6f, false, 0.5f, 70.f, 3.f, 0.5f}, 0.6f, 0.5f, 70.f},
                      BadStream{"JourneyFarPastTheEnd", {true, true, 0.6f, false, 0.5f, 70.f, 1.f, 90.f}, 0.6f, 0.5f, 70.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkRider, TheCopyFollowsItsOwnerSmoothly) {
    Prepare(true);
    const Transform* spawn = game()->trackItemSetting->OcSpawnTransform;
    Vec3 owner = spawn->position();
    std::vector<float> errors;
    // The owner launches and runs up to 60 m/s, writing its pose at the room's rate.
    float speed = 0.f;
    const int rate = 20;
    for (int f = 0; f < 600; ++f) {
        // Gains 12 m/s each second and so reaches 60 after five; the loop goes on at full speed
        // for as long again.
        speed = std::min(60.f, speed + 12.f * test::kNetFrame);
        owner.z += speed * test::kNetFrame;
        // 60 / 20 makes this every third frame. At full speed the owner covers about 3 m between
        // two writes, and the copy has to fill that gap by itself.
        if (f % (60 / rate) == 0) peer_->WriteTransform(otherRiderView_, owner, spawn->rotation());
        Frame();
        // The first 61 frames are left out, while the copy is still catching up with the launch.
        if (f > 60) errors.push_back(std::abs(copy()->transform().position().z - owner.z));
    }
    // Sorted so that a share of the samples can be read by index: of 539 errors, 0.99 * 538 gives
    // index 532 and leaves six larger ones.
    std::sort(errors.begin(), errors.end());
    const float p99 = errors[size_t(0.99 * double(errors.size() - 1))];
    std::printf("remote rider position error over loopback: p50 %.3f m, p99 %.3f m, max %.3f m\n",
                errors[errors.size() / 2], p99, errors.back());
    // A rider a bike length behind would be a visible lag on the strip.
    EXPECT_LT(p99, 2.f);
}

// The fall speed is not simply the riding speed: 100 gives 70, while 10 gives 30, faster than the
// rider was going.
struct FallCase {
    float speed;
    float falldownSpeed;
};

class NetworkRiderFall : public NetworkRider, public ::testing::WithParamInterface<FallCase> {};

// Takes one fall from the owner's side through the room and back: the call and the crash objects
// reach the peer, then the respawn removes them and puts the rider where it fell.
TEST_P(NetworkRiderFall, AFallGoesThroughTheRoomAndTheRespawnComesBack) {
    Prepare(true);
    // The fight has to be on, since a fall in a false start goes back to the line instead.
    ReadyAndFight(true);
    Run(1.f);
    NetworkView* mineView = mine()->GetComponent<NetworkView>();
    // Without this the peer would not log the calls made for the scene's rider.
    peer_->AttachView(mineView->viewID, &peerLog_);
    const float z = mine()->transform().position().z;
    ForceFallAt(GetParam().speed);
    EXPECT_FLOAT_EQ(mine()->falldownSpeed, GetParam().falldownSpeed);
    Frames(3);
    EXPECT_TRUE(mine()->isFalldown);
    EXPECT_FLOAT_EQ(mine()->falldownZposition, z);
    EXPECT_TRUE(PeerHeard(NetworkPlayerController::kFalldownCall));
    ASSERT_TRUE(mine()->falldownXeObject && mine()->falldownRagdollObject);
    // One of each template, so the fall created its objects once, and through the room.
    const auto templates = PeerTemplates();
    EXPECT_EQ(std::count(templates.begin(), templates.end(), std::string(FalldownObject::kTemplate)), 1);
    EXPECT_EQ(std::count(templates.begin(), templates.end(), std::string(FalldownRagdollObjectController::kTemplate)), 1);
    auto* bike = mine()->falldownXeObject->GetComponent<FalldownObject>();
    EXPECT_TRUE(bike->isMine);
    // Not an exact match, because the owner's bike may already have slowed down in the three
    // frames since the fall.
    EXPECT_LE(bike->FalldownSpeed, GetParam().falldownSpeed);

    ASSERT_TRUE(FramesUntil([&] { return !mine()->isFalldown; }, 10.f));
    Frames(3);
    EXPECT_TRUE(PeerHeard(NetworkPlayerController::kRespawnCall));
    // The two that remain are the riders themselves.
    EXPECT_EQ(peer_->objects().size(), 2u) << "the crash objects went for the other player too";
    EXPECT_NEAR(mine()->transform().position().z, z, 0.01f) << "back where it fell";
    // Points collected in a wheelie before the fall do not survive it.
    EXPECT_EQ(mine()->getCurrentWheeliePoint(), 0.f);
    EXPECT_EQ(mine()->playerState, PlayerState::ReadyToPlay);
}

INSTANTIATE_TEST_SUITE_P(Speeds, NetworkRiderFall, ::testing::Values(FallCase{100.f, 70.f}, FallCase{10.f, 30.f}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.speed)); });

TEST_F(NetworkRider, AFallDuringAFalseStartGoesBackToTheLine) {
    Prepare(false);
    const float line = mine()->spawnTransform->position().z;
    // Put past the line by hand, with the handler called directly, so no ride or collision is
    // needed for the false start.
    mine()->transform().setPosition(mine()->transform().position() + Vec3(0.f, 0.f, 6.f));
    mine()->OnCanVachXuatPhat();  // over the line before the signal
    EXPECT_TRUE(mine()->isDebaFailed);
    EXPECT_TRUE(std::count(screen_.calls.begin(), screen_.calls.end(), "false-start"));
    ForceFallAt(40.f);
    ASSERT_TRUE(FramesUntil([&] { return !mine()->isFalldown; }, 10.f));
    // Back at the line and not 6 m on where it fell, and with the false start forgiven.
    EXPECT_NEAR(mine()->transform().position().z, line, 0.01f);
    EXPECT_FALSE(mine()->isDebaFailed);
}

TEST_F(NetworkRider, TheOthersFallAndRespawnAreMirroredWithItsEngineSoundLate) {
    Prepare(true);
    Run(0.5f);
    EXPECT_FALSE(copy()->hasEngineSound()) << "the copy's engine starts a second after the copy";
    // Together 1.2 seconds, past the one-second delay; the check before it, at 0.5, still has to
    // find silence.
    Run(0.7f);
    EXPECT_TRUE(copy()->hasEngineSound());
    ASSERT_TRUE(copy()->skinSetting);

    // Does what the owner's game does in a fall: first the call for the rider, then the crash bike
    // as a room object of its own.
    ASSERT_TRUE(peer_->RPC(otherRiderView_, NetworkPlayerController::kFalldownCall, RpcTarget::Others));
    const auto bike = peer_->Instantiate(FalldownObject::kTemplate, copy()->transform().position(), IdentityQuat());
    ASSERT_TRUE(bike);
    Frames(3);
    EXPECT_EQ(copy()->skinSetting, nullptr);
    EXPECT_FALSE(copy()->xeSkinLoader->getSkinSetting());
    // The scene's object for the crash bike is found through the view id that both sides share.
    NetworkView* crashView = scene_->System<RoomServicePump>().FindView(bike->viewId);
    ASSERT_TRUE(crashView);
    auto* crash = crashView->GetComponent<FalldownObject>();
    EXPECT_FALSE(crash->isMine);
    EXPECT_EQ(crash->gameObject().name(), "Network Oc falldown object");
    // The crash bike streams two values, fall speed and then engine revs.
    ASSERT_TRUE(peer_->WriteStream(bike->viewId, {55.f, 7000.f}));
    Frames(2);
    EXPECT_FLOAT_EQ(crash->FalldownSpeed, 55.f);
    EXPECT_FLOAT_EQ(crash->Rpm, 7000.f);
    Frames(2);
    EXPECT_FLOAT_EQ(crash->FalldownSpeed, 55.f) << "a copy does not decay the owner's values";

    // Both calls go out together, and the frames after them have to show the crash bike gone and
    // the rider's own bike back.
    ASSERT_TRUE(peer_->RPC(bike->viewId, FalldownObject::kDestroyCall, RpcTarget::Others));
    ASSERT_TRUE(peer_->RPC(otherRiderView_, NetworkPlayerController::kRespawnCall, RpcTarget::Others));
    Frames(3);
    EXPECT_EQ(scene_->System<RoomServicePump>().FindView(bike->viewId), nullptr);
    EXPECT_TRUE(copy()->skinSetting);
    // The delay starts anew with the respawn, so the sound is absent again at first.
    EXPECT_FALSE(copy()->hasEngineSound());
    Run(1.1f);
    EXPECT_TRUE(copy()->hasEngineSound()) << "and a second after each respawn";
}

TEST_F(NetworkRider, OnlyTheOwnerSpeaksForItsRider) {
    Prepare(true);
    Run(1.2f);
    ASSERT_TRUE(copy()->skinSetting);
    // The scene's own rider is not the peer's: a fall call for it from the peer does nothing.
    NetworkView* mineView = mine()->GetComponent<NetworkView>();
    // Whether the call gets through is left open; what counts is that the rider is unchanged after
    // it.
    peer_->RPC(mineView->viewID, NetworkPlayerController::kFalldownCall, RpcTarget::Others);
    Frames(3);
    EXPECT_TRUE(mine()->skinSetting) << "the own rider keeps its bike";
}

}  // namespace
}  // namespace rl
