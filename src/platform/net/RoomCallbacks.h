#pragma once
// The room service's notifications. A component that wants them derives from this and adds
// itself to the client (RoomClient::AddCallbackTarget); every method has an empty default.
// They are delivered from inside RoomClient::Service, on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/net/NetTypes.h"
#include "platform/net/RankedTypes.h"

namespace rl {

struct NetObjectInfo;

class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;

    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    virtual void OnJoinedLobby() {}
    // The whole list of public rooms each time; not a change.
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(RoomErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(RoomErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const NetPlayer& /*player*/) {}
    virtual void OnPlayerLeftRoom(const NetPlayer& /*player*/) {}
    virtual void OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {}
    // The keys of one reported change with their new values; the room's table already holds them.
    virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
    // Networked objects appearing and going (ours included), for whoever builds them in a scene.
    virtual void OnNetworkObjectCreated(const NetObjectInfo& /*object*/) {}
    virtual void OnNetworkObjectDestroyed(int /*viewId*/) {}
    // The server turned down one of our requests: a role, a rule or a limit ("SetProperties", "NotAllowed").
    virtual void OnPong(uint32_t /*token*/) {}
    virtual void OnRequestRefused(const std::string& /*request*/, const std::string& /*cause*/) {}
    // Ranked play. The quick match: queued, matched (queued false, no cause: the room follows as
    // OnCreatedRoom/OnJoinedRoom), or turned away (a cause).
    virtual void OnQuickMatchStatus(bool /*queued*/, int32_t /*rating*/, const std::string& /*cause*/) {}
    // After a refereed race of a quick-match room.
    virtual void OnRatingChanged(const RatingUpdate& /*update*/) {}
    virtual void OnBoard(const RankedBoard& /*board*/) {}
    virtual void OnLeague(const LeagueStanding& /*standing*/) {}
    // An end-of-week reward for this identity; offered again at every connect until confirmed.
    virtual void OnGrantOffered(const LeagueGrant& /*grant*/) {}
};

// What a networked object hears: remote calls, and the owner's stream and transform.
class RoomViewHandler {
public:
    virtual ~RoomViewHandler() = default;
    virtual void OnRemoteCall(const std::string& method, const StreamValues& args, const NetPlayer& sender) = 0;
    virtual void OnStreamReceived(const StreamValues& values) = 0;
    virtual void OnTransformReceived(Vec3 position, Quat rotation) = 0;
};

}  // namespace rl
