#pragma once
// What the room client says to the room service and hears back, in the client's own terms.
// A link carries these over some transport and protocol (ENet to revline-server, or the
// server's core in-process); the client itself never sees bytes. Everything a link reports
// comes from the network and is checked by the client before use.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Types.h"
#include "platform/net/NetTypes.h"
#include "platform/net/RankedTypes.h"

namespace rl {

namespace room_request {
struct Connect {
    std::string appId, appVersion, region, userId, identityToken;
};
struct JoinLobby {};
struct CreateRoom {
    std::string name;
    RoomOptions options;
};
struct JoinRoom {
    std::string name;
};
struct LeaveRoom {};
struct SetProperties {
    PropertyBatch batch;
};
struct Rpc {
    int32_t viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::All;
    StreamValues args;
};
struct Instantiate {
    std::string templatePath;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    int32_t viewId = 0;
};
struct Destroy {
    int32_t viewId = 0;
};
struct Stream {
    int32_t viewId = 0;
    StreamValues values;
};
struct TransformSync {
    int32_t viewId = 0;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
};
struct Ping {
    uint32_t token = 0;
};
struct Disconnect {};
struct QueueQuickMatch {
    int32_t balance = 0;
    std::string name;
    int32_t nation = 0;
};
struct LeaveQuickMatch {};
struct GetBoard {
    BoardRequest board;
};
struct GetLeague {};
struct GrantPaid {
    std::string grantId;
};
}  // namespace room_request

using RoomRequest =
    std::variant<room_request::Connect, room_request::JoinLobby, room_request::CreateRoom, room_request::JoinRoom,
                 room_request::LeaveRoom, room_request::SetProperties, room_request::Rpc, room_request::Instantiate,
                 room_request::Destroy, room_request::Stream, room_request::TransformSync, room_request::Ping, room_request::Disconnect,
                 room_request::QueueQuickMatch, room_request::LeaveQuickMatch, room_request::GetBoard,
                 room_request::GetLeague, room_request::GrantPaid>;

// A networked object as the server knows it.
struct NetObjectInfo {
    int32_t viewId = 0;
    int32_t ownerActor = 0;
    std::string templatePath;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
};

namespace room_event {
struct ConnectedToMaster {
    std::string userId;  // what the server bound to our identity token
};
struct Counts {
    int32_t playersOnline = 0;
    int32_t rooms = 0;
};
struct JoinedLobby {};
struct RoomList {
    std::vector<RoomInfo> rooms;  // the whole list: a snapshot, not a change
};
struct CreatedRoom {};  // followed by JoinedRoom
struct CreateRoomFailed {
    RoomErrorCode code = RoomErrorCode::None;
};
struct JoinedRoom {
    std::string name;
    int32_t localActor = 0;
    int32_t masterActor = 0;
    RoomOptions options;
    std::vector<NetPlayer> players;  // everyone, us included
    uint32_t revision = 0;           // of the property set
    PropertyTable properties;
    std::vector<NetObjectInfo> objects;
};
struct JoinRoomFailed {
    RoomErrorCode code = RoomErrorCode::None;
};
struct LeftRoom {};
struct PlayerEntered {
    NetPlayer player;
};
struct PlayerLeft {
    int32_t actorNumber = 0;
};
struct MasterChanged {
    int32_t masterActor = 0;
};
struct PropertiesChanged {
    uint32_t revision = 0;  // one more for every accepted change of the room
    int32_t senderActor = 0;
    PropertyBatch changes;
};
struct RpcReceived {
    int32_t senderActor = 0;
    int32_t viewId = 0;
    std::string method;
    StreamValues args;
};
struct Instantiated {
    NetObjectInfo object;
};
struct Destroyed {
    int32_t viewId = 0;
};
struct StreamReceived {
    int32_t senderActor = 0;
    int32_t viewId = 0;
    StreamValues values;
};
struct TransformReceived {
    int32_t senderActor = 0;
    int32_t viewId = 0;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
};
struct Refused {
    std::string request, cause;  // the server turned down one of our requests (a role, a limit)
};
struct Pong {
    uint32_t token = 0;
};
struct Disconnected {
    DisconnectCause cause = DisconnectCause::None;
};
struct QuickMatchStatus {
    bool queued = false;  // false and no cause: matched, the room follows
    int32_t rating = 0;
    std::string cause;    // why the queue turned us down or away ("" when it did not)
};
struct RatingChanged {
    RatingUpdate update;
};
struct Board {
    RankedBoard board;
};
struct League {
    LeagueStanding standing;
};
struct GrantOffered {
    LeagueGrant grant;
};
}  // namespace room_event

using RoomEvent =
    std::variant<room_event::ConnectedToMaster, room_event::Counts, room_event::JoinedLobby, room_event::RoomList,
                 room_event::CreatedRoom, room_event::CreateRoomFailed, room_event::JoinedRoom,
                 room_event::JoinRoomFailed, room_event::LeftRoom, room_event::PlayerEntered, room_event::PlayerLeft,
                 room_event::MasterChanged, room_event::PropertiesChanged, room_event::RpcReceived,
                 room_event::Instantiated, room_event::Destroyed, room_event::StreamReceived,
                 room_event::TransformReceived, room_event::Refused, room_event::Pong, room_event::Disconnected,
                 room_event::QuickMatchStatus, room_event::RatingChanged, room_event::Board, room_event::League,
                 room_event::GrantOffered>;

class RoomLink {
public:
    virtual ~RoomLink() = default;
    // Starts talking to the service; the link reports the outcome as events.
    virtual void Open() = 0;
    virtual void Send(const RoomRequest& request) = 0;
    // Moves what has arrived into `out`, in arrival order, and flushes what was sent.
    virtual void Poll(std::vector<RoomEvent>& out) = 0;
    // Sends what is queued now, without reading anything.
    virtual void Flush() {}
    // Drops the connection at once, without events.
    virtual void Close() = 0;
    // The time to the service and back, in seconds; 0 when unknown.
    virtual double RoundTripSeconds() const { return 0.0; }
};

}  // namespace rl
