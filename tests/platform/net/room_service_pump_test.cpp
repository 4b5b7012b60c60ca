// The room client bound to a scene: networked objects built from their templates with their
// ownership known from the first hook, streams and transforms written by the owner after the
// frame's updates, remote copies following, objects going with their owner.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/ScriptedRoomLink.h"
#include "support/ContentFixture.h"

namespace rl {

// Remembers what its object's view said about ownership when the component was created.
class OwnershipProbe : public Component {
    RL_COMPONENT(OwnershipProbe)
public:
    // Both stay false if no view is found in Awake, so a test that expects true also proves the
    // view was there by then.
    bool awakeSawView = false, awakeSawMine = false;
    float streamed = 0.f;
    // Records the ownership first, then installs the stream hooks on the view. The hooks capture
    // this, so they depend on the probe and the view sharing one object.
    void Awake() override {
        NetworkView* view = GetComponent<NetworkView>();
        awakeSawMine = view && view->IsMine();
        // Zero is the id of a view that has not been given one, so this is true only if the id was
        // set before Awake ran.
        awakeSawView = view && view->viewID != 0;
        if (view) {
            view->streamWriter = [this] { return StreamValues{streamed, true}; };
            // Accepts exactly two values with a float first, the shape the writer produces.
            // Returning false makes the view count a rejected stream, and because streamed is
            // assigned after the check, the last good value stays.
            view->streamReader = [this](const StreamValues& v) {
                const float* f = v.size() == 2 ? std::get_if<float>(&v[0]) : nullptr;
                if (!f) return false;
                streamed = *f;
                return true;
            };
        }
    }
    template <class V>
    void Fields(V&) {}
};
// Lets the template below name the probe by its type.
RL_REGISTER_COMPONENT(OwnershipProbe)

namespace {

// The probe is listed before the view, yet its Awake has to find that view with its id set. So the
// components must all be there, and the id assigned, before the first Awake runs.
const char* kRider = R"({"name": "Rider", "components": [
    {"type": "OwnershipProbe"}, {"type": "NetworkView", "observeTransform": true}]})";

class RoomServicePumpTest : public test::ContentFixture {
protected:
    // Brings one client into a room, step by step. Content is written before the client is made,
    // the client is handed to the pump before it connects, and each request is followed by the
    // server's report, since the next request depends on it. At the end this client is actor 1 and
    // master, with actor 2 beside it.
    void SetUp() override {
        ContentFixture::SetUp();
        WriteResource("GAME SETTINGS/ROOM SERVICE SETTINGS SO", R"({"$type": "RoomServiceSettingsSO"})");
        WriteTemplate("Net/Rider", kRider);
        WriteTemplate("Net/Plain", R"({"name": "Plain"})");
        auto client = std::make_unique<RoomClient>(test::ScriptedFactory(service));
        // The template without a view is allowed too, so that the test using it gets past this
        // list to the missing view.
        client->SetAllowedTemplates({"Net/Rider", "Net/Plain"});
        pump = &scene.System<RoomServicePump>();
        pump->SetClient(std::move(client));
        // At 60 ticks a second this means a stream on about one tick in three.
        pump->SetSerializationRate(20);
        RoomServiceSettingsSO settings;
        ASSERT_TRUE(pump->client().ConnectTo({"127.0.0.1", 1}, settings, "u1", "token"));
        Report(room_event::ConnectedToMaster{"u1"});
        ASSERT_TRUE(pump->client().JoinRoom("r"));
        Report(room_event::JoinedRoom{"r", 1, 1, {}, {{1, "u1"}, {2, "u2"}}, 0, {}, {}});
    }
    // Queues one server event and runs one frame, in which the pump hands it to the client. The
    // effects can be checked as soon as this returns.
    void Report(RoomEvent e) {
        service->pending.push_back(std::move(e));
        scene.Tick(1.f / 60.f);
    }
    int StreamsSent() const { return int(service->SentOf<room_request::Stream>().size()); }

    std::shared_ptr<test::ScriptedRoomService> service = std::make_shared<test::ScriptedRoomService>();
    Scene scene;
    // Points at a system the scene owns, so it is valid only as long as the scene.
    RoomServicePump* pump = nullptr;
};

TEST_F(RoomServicePumpTest, ARemoteObjectIsBuiltKnowingItIsNotOursAndFollowsItsOwner) {
    // The id 2001 lies in actor 2's range and actor 2 is the owner given, as the client's view of
    // ids demands.
    Report(room_event::Instantiated{{2001, 2, "Net/Rider", Vec3(0.f, 0.f, 5.f), Quat(1, 0, 0, 0)}});
    NetworkView* view = pump->FindView(2001);
    ASSERT_TRUE(view);
    auto* probe = view->GetComponent<OwnershipProbe>();
    EXPECT_TRUE(probe->awakeSawView);
    EXPECT_FALSE(probe->awakeSawMine);
    EXPECT_EQ(view->transform().position(), Vec3(0.f, 0.f, 5.f));

    Report(room_event::StreamReceived{2, 2001, {42.f, true}});
    EXPECT_EQ(probe->streamed, 42.f);
    // The count of values is right but the first is a string, so the probe's reader returns false:
    // one rejection is counted and 42 stays.
    Report(room_event::StreamReceived{2, 2001, {std::string("wrong"), true}});
    EXPECT_EQ(view->rejectedStreams(), 1);
    EXPECT_EQ(probe->streamed, 42.f);

    Report(room_event::TransformReceived{2, 2001, Vec3(0.f, 0.f, 6.f), Quat(1, 0, 0, 0)});
    // One second of frames gives the smoothing time to carry the copy from z = 5 to z = 6. A
    // single tick would leave it on the way.
    for (int f = 0; f < 60; ++f) scene.Tick(1.f / 60.f);
    EXPECT_NEAR(view->transform().position().z, 6.f, 0.05f);
    EXPECT_EQ(StreamsSent(), 0) << "a remote copy never writes its owner's stream";

    // Its owner leaves: the copy goes with it.
    Report(room_event::PlayerLeft{2});
    // Both the pump's lookup by id and the scene itself must have let go of the object.
    EXPECT_EQ(pump->FindView(2001), nullptr);
    EXPECT_EQ(scene.Find("Rider"), nullptr);
}

TEST_F(RoomServicePumpTest, OurObjectIsOursFromItsFirstHookAndWritesItsStreamAfterTheFrame) {
    // The object is returned at once, without a report from the server in between, and it already
    // has its id and owner.
    GameObject* rider = pump->Instantiate("Net/Rider", Vec3(1.f, 0.f, 0.f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(rider);
    auto* probe = rider->GetComponent<OwnershipProbe>();
    EXPECT_TRUE(probe->awakeSawMine);
    const int32_t id = rider->GetComponent<NetworkView>()->viewID;
    // The room is told exactly once, and with the same id the local view carries. Otherwise the
    // others would know the object under another number.
    ASSERT_EQ(service->SentOf<room_request::Instantiate>().size(), 1u);
    EXPECT_EQ(service->SentOf<room_request::Instantiate>()[0].viewId, id);

    probe->streamed = 7.f;
    // Half a second of frames, which at 20 streams a second makes about ten.
    for (int f = 0; f < 30; ++f) scene.Tick(1.f / 60.f);
    const auto streams = service->SentOf<room_request::Stream>();
    ASSERT_FALSE(streams.empty());
    EXPECT_LT(int(streams.size()), 30) << "streams go at the serialisation rate, not every frame";
    EXPECT_EQ(streams.back().viewId, id);
    EXPECT_EQ(std::get<float>(streams.back().values[0]), 7.f);
    // The template asks for observeTransform, so the pose is sent as well, as a request separate
    // from the stream.
    EXPECT_FALSE(service->SentOf<room_request::TransformSync>().empty());

    // Destroying it here takes it away in the room too.
    scene.Destroy(*rider);
    // The frame lets the destruction run its course. One request must go out for it, and the
    // client must drop the id from its own table.
    scene.Tick(1.f / 60.f);
    ASSERT_EQ(service->SentOf<room_request::Destroy>().size(), 1u);
    EXPECT_EQ(service->SentOf<room_request::Destroy>()[0].viewId, id);
    EXPECT_FALSE(pump->client().objects().count(id));
}

TEST_F(RoomServicePumpTest, TemplatesWithoutAViewAreNotShownAndOursIsTakenBack) {
    LogCapture log;
    // The missing view shows only after the template has been allowed and the room told of the
    // object. The caller therefore gets null, and a Destroy request withdraws the object from the
    // room.
    EXPECT_EQ(pump->Instantiate("Net/Plain", Vec3(0.f), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(service->SentOf<room_request::Destroy>().size(), 1u);
    EXPECT_TRUE(log.contains("has no NetworkView"));
    // The object that was built without a view is gone from the scene after the next frame.
    scene.Tick(1.f / 60.f);
    EXPECT_EQ(scene.Find("Plain"), nullptr);
}

TEST_F(RoomServicePumpTest, SceneViewsAnswerRemoteCallsByName) {
    GameObject& controller = scene.CreateGameObject("Controller");
    auto& view = controller.AddComponent<NetworkView>();
    // An id this low lies below the range of actor 1, so the view belongs to the room and not to a
    // player.
    view.viewID = 3;
    view.Awake();  // the scene file sets the id before Awake; here it is set after
    int starts = 0;
    // The handler gets the sender as a player, looked up from the actor number in the report, here
    // actor 2.
    view.RegisterRemoteCall("ReceiveStartMatchSignal", [&](const StreamValues&, const NetPlayer& from) {
        EXPECT_EQ(from.actorNumber, 2);
        ++starts;
    });
    Report(room_event::RpcReceived{2, 3, "ReceiveStartMatchSignal", {}});
    EXPECT_EQ(starts, 1);
    LogCapture log;
    // A name nobody registered is logged and otherwise ignored. The capture starts just before it,
    // so the message can only come from this call.
    Report(room_event::RpcReceived{2, 3, "NoSuchCall", {}});
    EXPECT_TRUE(log.contains("no remote call named NoSuchCall"));
    EXPECT_TRUE(view.IsMine()) << "the master speaks for the room's own views";
}

TEST_F(RoomServicePumpTest, LeavingTheRoomClearsEveryNetworkedObject) {
    // One object of actor 2 and one of ours, both named Rider, so the single lookup at the end
    // covers both.
    Report(room_event::Instantiated{{2001, 2, "Net/Rider", Vec3(0.f), Quat(1, 0, 0, 0)}});
    ASSERT_TRUE(pump->Instantiate("Net/Rider", Vec3(0.f), Quat(1, 0, 0, 0)));
    // This only asks to leave. The objects go when the server's LeftRoom report arrives.
    ASSERT_TRUE(pump->client().LeaveRoom());
    Report(room_event::LeftRoom{});
    EXPECT_EQ(scene.Find("Rider"), nullptr);
    EXPECT_TRUE(service->SentOf<room_request::Destroy>().empty()) << "the room already forgot them";
}

}  // namespace
}  // namespace rl

// Two scenes, two clients, the server's own core between them: what one builds and moves
// the other sees built and moving.
#include "platform/net/LoopbackService.h"

namespace rl {

// Sends the eight values of a rider's stream with the journey last, at index 7, and keeps the
// journey it hears from the other side.
class RiderProbe : public Component {
    RL_COMPONENT(RiderProbe)
public:
    // Heard starts at -1, which no journey in the test reaches, so a stream that never arrived
    // cannot pass for a journey of 0.
    float journey = 0.f, heard = -1.f;
    void Awake() override {
        NetworkView* view = GetComponent<NetworkView>();
        // The view is used without a null check, so this probe belongs only on templates that have
        // one. Journey is read anew each time the writer runs.
        view->streamWriter = [this] { return StreamValues{true, false, 0.5f, false, 0.2f, 80.f, 1.f, journey}; };
        view->streamReader = [this](const StreamValues& v) {
            const float* j = v.size() == 8 ? std::get_if<float>(&v[7]) : nullptr;
            if (!j) return false;
            heard = *j;
            return true;
        };
    }
    template <class V>
    void Fields(V&) {}
};
RL_REGISTER_COMPONENT(RiderProbe)

namespace {

class TwoScenes : public test::ContentFixture {
protected:
    // Connects two clients to one in-process server and puts them in the same room. The server is
    // created before the content fixture is set up, and so before the test's own settings and
    // templates are written.
    void SetUp() override {
        std::string error;
        service = LoopbackService::Create(error);  // the rules come from the game's content
        ASSERT_TRUE(service) << error;
        ContentFixture::SetUp();
        WriteResource("GAME SETTINGS/ROOM SERVICE SETTINGS SO", R"({"$type": "RoomServiceSettingsSO",
            "SerializationRate": 20, "NetworkTemplates": ["Game Play Object/Network Player Object"]})");
        WriteTemplate("Game Play Object/Network Player Object", R"({"name": "Rider", "components": [
            {"type": "NetworkView", "observeTransform": true}, {"type": "RiderProbe"}]})");
        RoomServiceSettingsSO settings;
        settings.AppIdRealtime = "revline";
        for (int i = 0; i < 2; ++i) {
            // Each client gets its own address, user id and token, so the server sees two separate
            // players. The lambda copies the address because it may run after this loop pass has
            // ended.
            const std::string address = "10.2.0." + std::to_string(i + 1);
            auto client = std::make_unique<RoomClient>([this, address](const ServerAddress&) { return service->MakeRoomLink(address); });
            pumps[i] = &scenes[i].System<RoomServicePump>();
            pumps[i]->SetClient(std::move(client));
            ASSERT_TRUE(pumps[i]->client().ConnectTo({"loopback", 1}, settings, "p" + std::to_string(i),
                                                     "token-of-player-" + std::to_string(i) + "-0123456789"));
        }
        // Connecting, creating and joining each take some frames to go there and back. The room
        // can be created only once connected, and joined only once it exists.
        Frames(3);
        ASSERT_TRUE(pumps[0]->client().CreateRoom("duel", RoomOptions{2, false, true}));
        Frames(3);
        ASSERT_TRUE(pumps[1]->client().JoinRoom("duel"));
        Frames(3);
        ASSERT_TRUE(pumps[1]->client().InRoom());
    }
    // Moves the server on first, then both scenes by the same amount, so the three clocks stay
    // together.
    void Frames(int n) {
        for (int f = 0; f < n; ++f) {
            service->Advance(1.f / 60.f);
            for (Scene& s : scenes) s.Tick(1.f / 60.f);
        }
    }
    // Declared before the scenes and so destroyed after them: the clients inside the scenes hold
    // links this service made.
    std::unique_ptr<LoopbackService> service;
    Scene scenes[2];
    RoomServicePump* pumps[2] = {nullptr, nullptr};
};

TEST_F(TwoScenes, ARiderBuiltInOneSceneRidesInTheOther) {
    GameObject* mine = pumps[0]->Instantiate("Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->GetComponent<NetworkView>()->IsMine());
    Frames(3);
    GameObject* copy = scenes[1].Find("Rider");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->GetComponent<NetworkView>()->IsMine());

    // The owner rides along z at 20 m/s for two seconds.
    for (int f = 0; f < 120; ++f) {
        // The last position set is 20 × 119 / 60, about 39.7 m. The copy may be 1.5 m off, which
        // at 20 m/s is 75 ms, or four and a half frames.
        mine->transform().setPosition(Vec3(0.f, 0.f, 20.f * float(f) / 60.f));
        // Journey ends at 119 / 120. Hearing more than 0.9 therefore needs a stream written in the
        // last eleven frames, so streams must still be arriving at the end.
        mine->GetComponent<RiderProbe>()->journey = float(f) / 120.f;
        Frames(1);
    }
    EXPECT_NEAR(copy->transform().position().z, mine->transform().position().z, 1.5f);
    EXPECT_GT(copy->GetComponent<RiderProbe>()->heard, 0.9f);
    EXPECT_EQ(copy->GetComponent<NetworkView>()->rejectedStreams(), 0);

    // Destroying the owner's object in one scene must remove the copy from the other within three
    // frames.
    scenes[0].Destroy(*mine);
    Frames(3);
    EXPECT_EQ(scenes[1].Find("Rider"), nullptr);
}

}  // namespace
}  // namespace rl
