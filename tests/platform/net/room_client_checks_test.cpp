// The room client against a scripted service: what it does with reports an honest server
// never sends, and the client-side rules (local-first calls, our writes only once reported).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/RoomClient.h"
#include "platform/net/ScriptedRoomLink.h"
#include "protocol/Limits.h"

namespace rl {
namespace {

using test::ScriptedRoomService;

// Serves as callback target and as view handler, so one list keeps the order across both. Entries
// are short texts such as "rpc:ReceiveFalldownRPC@2", the method and the sender's actor number.
// Tests compare the whole list, so an extra notification fails them as much as a missing one.
struct Recorder : RoomCallbacks, RoomViewHandler {
    std::vector<std::string> seen;
    void OnConnectedToMaster() override { seen.push_back("connected"); }
    void OnDisconnected(DisconnectCause c) override { seen.push_back(std::string("disconnected:") + DisconnectCauseName(c)); }
    void OnJoinedLobby() override { seen.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override { seen.push_back("list:" + std::to_string(rooms.size())); }
    void OnCreatedRoom() override { seen.push_back("created"); }
    void OnJoinedRoom() override { seen.push_back("joined"); }
    void OnLeftRoom() override { seen.push_back("left"); }
    void OnPlayerEnteredRoom(const NetPlayer& p) override { seen.push_back("entered:" + std::to_string(p.actorNumber)); }
    void OnPlayerLeftRoom(const NetPlayer& p) override { seen.push_back("player-left:" + std::to_string(p.actorNumber)); }
    // Records how many properties changed, not which: a change of two keys reads "props:2".
    void OnRoomPropertiesUpdate(const PropertyTable& t) override { seen.push_back("props:" + std::to_string(t.size())); }
    void OnNetworkObjectCreated(const NetObjectInfo& o) override { seen.push_back("object:" + std::to_string(o.viewId)); }
    void OnNetworkObjectDestroyed(int id) override { seen.push_back("object-gone:" + std::to_string(id)); }
    void OnRemoteCall(const std::string& m, const StreamValues&, const NetPlayer& s) override {
        seen.push_back("rpc:" + m + "@" + std::to_string(s.actorNumber));
    }
    // Keeps the number of values only, so {true, 0.5f, "x"} reads "stream:3".
    void OnStreamReceived(const StreamValues& v) override { seen.push_back("stream:" + std::to_string(v.size())); }
    void OnTransformReceived(Vec3, Quat) override { seen.push_back("transform"); }
};

class RoomClientChecks : public ::testing::Test {
protected:
    // Brings the client into a room as actor 1, who is also the master, with actor 2 present and
    // owning object 2001. The order matters: joining needs the connected report, and actor 2's
    // object is accepted only once its owner is in the room and its template is on the allowed
    // list.
    void SetUp() override {
        client.AddCallbackTarget(&recorder);
        client.SetAllowedTemplates({"Game Play Object/Network Player Object"});
        settings.AppIdRealtime = "app";
        ASSERT_TRUE(client.ConnectTo({"127.0.0.1", 1}, settings, "user-1", "token"));
        Report(room_event::ConnectedToMaster{"user-1"});
        ASSERT_TRUE(client.JoinRoom("room"));
        Report(room_event::JoinedRoom{"room", 1, 1, {}, {Member(1), Member(2)}, 0, {}, {}});
        // The other player's rider, made before we came in.
        Report(room_event::Instantiated{{2001, 2, "Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0)}});
        client.AttachView(2001, &recorder);
        client.AttachView(5, &recorder);  // a scene view
        // Forgets the notifications of the setup, so each test sees only what it causes.
        recorder.seen.clear();
    }
    static NetPlayer Member(int actor) { return {actor, "u" + std::to_string(actor)}; }
    // Queues one report and services the client at once, so its effects can be checked as soon as
    // this returns.
    void Report(RoomEvent e) {
        service->pending.push_back(std::move(e));
        client.Service();
    }

    // Shared with the link the factory makes, which lets the test queue reports and read the
    // requests sent while the client owns its side.
    std::shared_ptr<ScriptedRoomService> service = std::make_shared<ScriptedRoomService>();
    RoomClient client{test::ScriptedFactory(service)};
    RoomServiceSettingsSO settings;
    Recorder recorder;
};

// Every case must be dropped exactly once and cause no callback. They all run against the same
// client, so none of them may leave a trace that changes the next.
TEST_F(RoomClientChecks, ReportsThatFailTheChecksReachNobody) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quat id(1, 0, 0, 0);
    const std::string rider = "Game Play Object/Network Player Object";
    // Each report breaks one rule and is otherwise plausible. View ids lie in blocks per actor:
    // 2001 to 2003 belong to actor 2, so actor 2 may not announce 1002, which is in actor 1's
    // block. Being in the right block is not enough either: 9001 fits actor 9, who is not in the
    // room.
    const struct {
        const char* what;
        RoomEvent report;
    } cases[] = {
        {"stream from someone who does not own the view", room_event::StreamReceived{1, 2001, {1.f}}},
        {"stream with a NaN", room_event::StreamReceived{2, 2001, {true, nan}}},
        {"stream for an unknown view", room_event::StreamReceived{2, 2002, {1.f}}},
        {"transform with an infinite position",
         room_event::TransformReceived{2, 2001, Vec3(std::numeric_limits<float>::infinity()), id}},
        {"transform with a zero rotation", room_event::TransformReceived{2, 2001, Vec3(0.f), Quat(0, 0, 0, 0)}},
        {"transform from a non-owner", room_event::TransformReceived{1, 2001, Vec3(0.f), id}},
        {"call from someone not in the room", room_event::RpcReceived{7, 2001, "ReceiveFalldownRPC", {}}},
        {"call for an object that does not exist", room_event::RpcReceived{2, 2500, "ReceiveFalldownRPC", {}}},
        {"call with a NaN argument", room_event::RpcReceived{2, 5, "X", {nan}}},
        {"object in someone else's id block", room_event::Instantiated{{1002, 2, rider, Vec3(0.f), id}}},
        {"object of a template outside the list", room_event::Instantiated{{2002, 2, "Secret/Thing", Vec3(0.f), id}}},
        {"object with a NaN pose", room_event::Instantiated{{2003, 2, rider, Vec3(nan), id}}},
        {"object owned by a stranger", room_event::Instantiated{{9001, 9, rider, Vec3(0.f), id}}},
        {"object reusing a taken id", room_event::Instantiated{{2001, 2, rider, Vec3(0.f), id}}},
        {"player leaving who is not here", room_event::PlayerLeft{9}},
        {"player entering twice", room_event::PlayerEntered{Member(2)}},
        {"property with an empty key", room_event::PropertiesChanged{1, 2, {{"", true}}}},
        {"master change to a stranger", room_event::MasterChanged{9}},
        {"property change that is not newer", room_event::PropertiesChanged{0, 2, {{"Bets", int32_t(1)}}}},
        {"a second connected report", room_event::ConnectedToMaster{"someone-else"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count keeps growing over the cases, so it is compared with its value just before the
        // report.
        const int before = client.droppedCount();
        Report(c.report);
        EXPECT_EQ(client.droppedCount(), before + 1);
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(recorder.seen.empty()) << recorder.seen.front();
        // Keeps a callback that slipped through in one case from failing the ones after it.
        recorder.seen.clear();
    }
    // Two of the cases tried to change these: the second connected report named another user, and
    // the master change named actor 9.
    EXPECT_EQ(client.userId(), "user-1");
    EXPECT_EQ(client.MasterClient()->actorNumber, 1);
}

TEST_F(RoomClientChecks, GoodReportsAreDelivered) {
    Report(room_event::StreamReceived{2, 2001, {true, 0.5f, std::string("x")}});
    // A rotation of length 2 is let through, while the zero rotation above is not: unit length is
    // no condition for delivery.
    Report(room_event::TransformReceived{2, 2001, Vec3(1.f), Quat(2, 0, 0, 0)});
    Report(room_event::RpcReceived{2, 2001, "ReceiveFalldownRPC", {}});
    // View 5 was attached in the setup but no object was ever announced for it. A call to it is
    // still delivered, unlike the call to 2500.
    Report(room_event::RpcReceived{2, 5, "ReceiveKickSignal", {}});
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"stream:3", "transform", "rpc:ReceiveFalldownRPC@2",
                                                        "rpc:ReceiveKickSignal@2"}));
}

TEST_F(RoomClientChecks, CallsToAllRunHereFirstAndCallsThroughTheServerOnlyOnTheEcho) {
    // With All the call runs here inside RPC, before any Service, and is recorded with our own
    // actor number. The request still goes out with target All.
    ASSERT_TRUE(client.RPC(5, "ReceiveRoomChatMessage", RpcTarget::All, {std::string("hi")}));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"rpc:ReceiveRoomChatMessage@1"});
    ASSERT_EQ(service->SentOf<room_request::Rpc>().size(), 1u);
    EXPECT_EQ(service->SentOf<room_request::Rpc>()[0].target, RpcTarget::All);

    recorder.seen.clear();
    // Neither of these runs here at first: AllViaServer waits for the server to send it back, and
    // Others leaves us out altogether.
    ASSERT_TRUE(client.RPC(5, "ReceiveStartMatchSignal", RpcTarget::AllViaServer));
    ASSERT_TRUE(client.RPC(5, "ReceiveKickSignal", RpcTarget::Others));
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(service->SentOf<room_request::Rpc>()[1].target, RpcTarget::AllViaServer);
    // The echo carries our own number as the sender, and this is the moment the call runs here.
    Report(room_event::RpcReceived{1, 5, "ReceiveStartMatchSignal", {}});
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"rpc:ReceiveStartMatchSignal@1"});
    EXPECT_FALSE(client.RPC(5, "Bad", RpcTarget::Others, {std::numeric_limits<float>::infinity()}));
}

TEST_F(RoomClientChecks, OurWritesShowOnlyOnceReported) {
    ASSERT_TRUE(client.SetCustomProperties({{"Bets", int32_t(500)}, {"InRoom_IsOcReady", false}}));
    // The write was accepted and sent, but the local table does not change until the server
    // reports it.
    EXPECT_EQ(client.RoomProperty("Bets"), nullptr);
    // The first number orders the changes and must be above the last one applied. The room was
    // joined at 0, so 1 is taken.
    Report(room_event::PropertiesChanged{1, 1, {{"Bets", int32_t(500)}, {"InRoom_IsOcReady", false}}});
    ASSERT_NE(client.RoomProperty("Bets"), nullptr);
    EXPECT_EQ(std::get<int32_t>(*client.RoomProperty("Bets")), 500);
    // 1 is not above 1, so this is dropped: Bets stays 500 and nothing is recorded.
    Report(room_event::PropertiesChanged{1, 2, {{"Bets", int32_t(9)}}});  // a replay of an old one
    EXPECT_EQ(std::get<int32_t>(*client.RoomProperty("Bets")), 500);
    // 2 is newer, so Bets becomes 0. The batch touches only that key, so the other property stays
    // and the table still has two entries.
    Report(room_event::PropertiesChanged{2, 2, {{"Bets", int32_t(0)}}});
    EXPECT_EQ(std::get<int32_t>(*client.RoomProperty("Bets")), 0);
    EXPECT_EQ(client.roomProperties().size(), 2u);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"props:2", "props:1"}));
}

TEST_F(RoomClientChecks, OwnObjectsGetIdsInOurBlockAndStreamsOnlyForThem) {
    // Both objects are made without a Service in between, so the client picks the ids itself and
    // must not hand out the same one twice.
    const auto a = client.Instantiate("Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0));
    const auto b = client.Instantiate("Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    // Integer division by the block size gives the owner's actor number, here 1 for us.
    EXPECT_EQ(a->viewId / RoomClient::kViewIdsPerActor, 1);
    EXPECT_NE(a->viewId, b->viewId);
    EXPECT_TRUE(client.IsMine(a->viewId));
    EXPECT_TRUE(client.WriteStream(a->viewId, {1.f}));
    EXPECT_FALSE(client.WriteStream(2001, {1.f}));  // the other player's
    // Owning the view is not enough, the values must be finite too. A receiving client would drop
    // this stream anyway.
    EXPECT_FALSE(client.WriteStream(a->viewId, {std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_FALSE(client.Destroy(2001));
    EXPECT_TRUE(client.Destroy(a->viewId));
    EXPECT_FALSE(client.Instantiate("x", Vec3(std::nanf("")), Quat(1, 0, 0, 0)));
}

TEST_F(RoomClientChecks, ALeaversObjectsGoBeforeItsDepartureIsReported) {
    // A single report causes both notifications. The client removes the leaver's objects itself,
    // without waiting for a report about each.
    Report(room_event::PlayerLeft{2});
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"object-gone:2001", "player-left:2"}));
    EXPECT_TRUE(client.objects().empty());
    EXPECT_EQ(client.players().size(), 1u);
}

TEST_F(RoomClientChecks, DisconnectsAreReportedFromTheNextServiceWithTheirCause) {
    // State and objects change inside Disconnect, and views hear at once that their object is
    // gone. The disconnected callback waits for the next Service.
    client.Disconnect();
    EXPECT_EQ(client.state(), ClientState::Disconnected);
    EXPECT_TRUE(client.objects().empty());
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"object-gone:2001"});  // the scene lets go of it now
    recorder.seen.clear();
    client.Service();
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"disconnected:DisconnectByClientLogic"});
    EXPECT_FALSE(client.IsConnected());

    // The same client can connect again after a disconnect. This time the end comes before any
    // welcome, and the server's cause is still passed on.
    ASSERT_TRUE(client.ConnectTo({"127.0.0.1", 1}, settings, "user-1", "token"));
    recorder.seen.clear();
    Report(room_event::Disconnected{DisconnectCause::ProtocolVersion});
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"disconnected:ProtocolVersion"});
}

// The first four are refused because we are already connected and in a room, the last three
// because after Disconnect there is no room to act on.
TEST_F(RoomClientChecks, OperationsOutOfPlaceAreRefused) {
    EXPECT_FALSE(client.CreateRoom("another", {}));
    EXPECT_FALSE(client.JoinRoom("another"));
    EXPECT_FALSE(client.JoinLobby());
    EXPECT_FALSE(client.ConnectTo({"127.0.0.1", 1}, settings, "user-1", "token"));
    client.Disconnect();
    EXPECT_FALSE(client.LeaveRoom());
    EXPECT_FALSE(client.SetCustomProperties({{"Bets", int32_t(1)}}));
    EXPECT_FALSE(client.RPC(5, "x", RpcTarget::All));
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// Each value is just one past its limit, so a check that is off by one would let it through.
TEST_F(RoomClientChecks, WhatCannotFitTheProtocolIsNeverSent) {
    const std::string longText(proto::kMaxValueBytes + 1, 'x');
    // The setup has already sent requests, so the test compares against this count instead of
    // zero.
    const std::size_t sentBefore = service->sent.size();
    EXPECT_FALSE(client.SetCustomProperties({{std::string(proto::kMaxKeyBytes + 1, 'k'), true}}));
    EXPECT_FALSE(client.SetCustomProperties({{"Master_NetworkPackageData", longText}}));
    PropertyBatch tooMany;
    // The <= makes kMaxBatch + 1 entries. The keys are distinct, so it is their number that goes
    // over the limit and not a repeated key.
    for (std::size_t i = 0; i <= proto::kMaxBatch; ++i) tooMany.push_back({"k" + std::to_string(i), true});
    EXPECT_FALSE(client.SetCustomProperties(tooMany));
    EXPECT_FALSE(client.RPC(5, "ReceiveRoomChatMessage", RpcTarget::Others, {longText}));
    EXPECT_FALSE(client.RPC(5, "ReceiveRoomChatMessage", RpcTarget::Others, StreamValues(proto::kMaxArgs + 1, true)));
    EXPECT_FALSE(client.RPC(5, std::string(proto::kMaxKeyBytes + 1, 'm'), RpcTarget::Others));
    EXPECT_FALSE(client.Instantiate(std::string(proto::kMaxTemplateBytes + 1, 't'), Vec3(0.f), Quat(1, 0, 0, 0)));
    EXPECT_EQ(service->sent.size(), sentBefore);
}

TEST(RoomClientNames, RoomNamesMustFitAndBePrintable) {
    auto service = std::make_shared<ScriptedRoomService>();
    RoomClient client{test::ScriptedFactory(service)};
    RoomServiceSettingsSO settings;
    // The client has to be connected and outside a room here, otherwise create and join would be
    // refused for that and not for the name.
    ASSERT_TRUE(client.ConnectTo({"127.0.0.1", 1}, settings, "u", "token"));
    service->pending.push_back(room_event::ConnectedToMaster{"u"});
    client.Service();
    // Empty, one byte too long, and with a control character in the middle.
    for (const std::string& bad : {std::string(), std::string(proto::kMaxRoomNameBytes + 1, 'n'), std::string("a\nb")}) {
        EXPECT_FALSE(client.CreateRoom(bad, RoomOptions{}));
        EXPECT_FALSE(client.JoinRoom(bad));
    }
    // The name is fine here; the refusal comes from asking for three players.
    EXPECT_FALSE(client.CreateRoom("ok", RoomOptions{3, true, true}));
    // Quotes, braces and backslashes are printable, so a name that is itself a piece of JSON is
    // accepted.
    EXPECT_TRUE(client.CreateRoom("{\"Nt\":3,\"Na\":\"A \\\"B\\\"\",\"xeInd\":2,\"XeNa\":\"NULL\"}", RoomOptions{}));
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// A notification that starts a new connection: what the old one still had queued is not
// taken for the new one's.
TEST(RoomClientReconnect, ReportsOfAnEndedConnectionDoNotReachTheNextOne) {
    auto service = std::make_shared<ScriptedRoomService>();
    RoomClient client{test::ScriptedFactory(service)};
    RoomServiceSettingsSO settings;
    struct Reconnector : RoomCallbacks {
        RoomClient* client = nullptr;
        RoomServiceSettingsSO* settings = nullptr;
        int connected = 0;
        void OnConnectedToMaster() override {
            // Reconnects on the first welcome only, and does so from inside the callback, while
            // Service is still working through its reports.
            if (++connected == 1) {
                client->Disconnect();
                client->ConnectTo({"127.0.0.1", 1}, *settings, "u", "token");
            }
        }
    } r;
    r.client = &client;
    r.settings = &settings;
    client.AddCallbackTarget(&r);
    ASSERT_TRUE(client.ConnectTo({"127.0.0.1", 1}, settings, "u", "token"));
    // The second welcome was the old connection's; the new one has not been answered yet.
    service->pending = {room_event::ConnectedToMaster{"u"}, room_event::ConnectedToMaster{"u"}};
    // Both welcomes are queued for this one Service. The first starts the new connection, and the
    // second has to be discarded although it is read after that.
    client.Service();
    EXPECT_EQ(r.connected, 1) << "the old connection's report reached the new one";
    // Still Connecting, since nothing has answered the new connection; Connected here would mean
    // the old welcome was taken for its own.
    EXPECT_EQ(client.state(), ClientState::Connecting);
}

}  // namespace
}  // namespace rl
