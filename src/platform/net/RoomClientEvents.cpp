// What the room client does with each report of the service. Every report is checked
// against what the client knows before it changes anything or reaches the game.
#include <algorithm>
#include <set>

#include "platform/core/Log.h"
#include "platform/net/NetChecks.h"
#include "platform/net/RoomClient.h"

namespace rl {
namespace {

constexpr std::size_t kMaxListedRooms = 10000;  // a lobby snapshot larger than this is not believed

// Actor numbers start at 1, because 0 stands for nobody throughout the client.
bool ValidPlayer(const NetPlayer& p) { return p.actorNumber > 0 && IsPrintableText(p.userId); }

}  // namespace

void RoomClient::Handle(const RoomEvent& event) {
    // Overload resolution picks the handler by the event's type. Each alternative of RoomEvent
    // needs its own overload: one without would convert back to a RoomEvent and call this method
    // again without end.
    std::visit([this](const auto& e) { Handle(e); }, event);
}

void RoomClient::Handle(const room_event::ConnectedToMaster& e) {
    // Drop returns a bool, and the cast to void lets a handler count the report and return in one
    // statement. A late connected report must not pull the state back from, say, a room.
    if (state_ != ClientState::Connecting) return void(Drop("connected report while already connected"));
    state_ = ClientState::ConnectedToMaster;
    // From here on the id is the one the server reported, not the one passed to ConnectTo.
    userId_ = e.userId;
    Notify([](RoomCallbacks& t) { t.OnConnectedToMaster(); });
}

void RoomClient::Handle(const room_event::Counts& e) {
    // Both numbers are checked before either is stored, so a bad report changes neither.
    if (e.playersOnline < 0 || e.rooms < 0) return void(Drop("negative counts"));
    playersOnline_ = e.playersOnline;
    roomsCount_ = e.rooms;
}

void RoomClient::Handle(const room_event::JoinedLobby&) {
    if (!IsConnected()) return void(Drop("lobby report while not connected"));
    inLobby_ = true;
    // A join under way keeps its state; inLobby_ alone then remembers the lobby, and a failed join
    // returns to it.
    if (state_ == ClientState::ConnectedToMaster) state_ = ClientState::InLobby;
    Notify([](RoomCallbacks& t) { t.OnJoinedLobby(); });
}

void RoomClient::Handle(const room_event::RoomList& e) {
    if (!inLobby_) return void(Drop("room list while not in the lobby"));
    if (e.rooms.size() > kMaxListedRooms) return void(Drop("room list too long"));
    std::vector<RoomInfo> rooms;
    rooms.reserve(e.rooms.size());
    // A maximum of 0 skips the upper check: 5 players with maximum 0 is listed, 3 players with
    // maximum 2 is not.
    for (const RoomInfo& r : e.rooms) {
        // A listed room the client cannot make sense of is left out, not the whole list.
        if (r.name.empty() || r.maxPlayers < 0 || r.playerCount < 0 ||
            (r.maxPlayers > 0 && r.playerCount > r.maxPlayers)) {
            Drop("listed room with impossible counts");
            continue;
        }
        rooms.push_back(r);
    }
    roomList_ = std::move(rooms);
    Notify([this](RoomCallbacks& t) { t.OnRoomListUpdate(roomList_); });
}

void RoomClient::Handle(const room_event::CreatedRoom&) {
    // This report only announces the room. The state stays Joining until the joined report brings
    // the players and properties.
    if (state_ != ClientState::Joining || !(creating_ || quickMatching_)) return void(Drop("created report without a create"));
    if (quickMatching_) creating_ = true;  // the server created it for us
    Notify([](RoomCallbacks& t) { t.OnCreatedRoom(); });
}

void RoomClient::Handle(const room_event::CreateRoomFailed& e) {
    if (state_ != ClientState::Joining || !creating_) return void(Drop("create failure without a create"));
    // Returns to where the request started, since inLobby_ is left alone until a room is actually
    // entered. The state is restored before the notification, so a target may create or join again
    // from inside it.
    state_ = inLobby_ ? ClientState::InLobby : ClientState::ConnectedToMaster;
    creating_ = false;
    const std::string message = RoomErrorText(e.code);
    Notify([&](RoomCallbacks& t) { t.OnCreateRoomFailed(e.code, message); });
}

void RoomClient::Handle(const room_event::JoinedRoom& e) {
    if (state_ != ClientState::Joining && queueLeft_ && !InRoom()) {
        // A match that crossed our leave: out again, without a word to the game.
        queueLeft_ = false;
        Send(room_request::LeaveRoom{});
        return;
    }
    if (state_ != ClientState::Joining) return void(Drop("joined report without a join"));
    // Copied before it is cleared, because quickMatchRoom_ can be set only after ClearRoom has
    // reset it.
    const bool fromQueue = quickMatching_;
    quickMatching_ = false;
    const bool selfListed = std::any_of(e.players.begin(), e.players.end(),
                                        [&](const NetPlayer& p) { return p.actorNumber == e.localActor; });
    const bool playersValid = std::all_of(e.players.begin(), e.players.end(), ValidPlayer);
    std::set<int32_t> actors;
    for (const NetPlayer& p : e.players) actors.insert(p.actorNumber);
    // A set keeps one of each number, so actors 1, 2, 2 give a set of 2 against a list of 3.
    const bool unique = actors.size() == e.players.size();
    const bool masterListed = actors.count(e.masterActor) > 0;
    // Checked before anything of the new room is stored. Without it LocalPlayer or MasterClient
    // could be null while InRoom is true.
    if (e.localActor <= 0 || !selfListed || !playersValid || !unique || !masterListed || e.players.size() > 64) {
        // A server that puts us in a room it cannot describe is not one to stay with.
        Drop("joined report with an impossible player list");
        Log::Error("room service: the server described an impossible room; disconnecting");
        // Drops the link, which also makes Service skip the remaining events of this batch.
        EndConnection(DisconnectCause::ServerError);
        return;
    }
    // Has to come before the assignments below: it zeroes the actor numbers and the revision and
    // empties the players and properties.
    ClearRoom();
    state_ = ClientState::InRoom;
    inLobby_ = false;
    roomName_ = e.name;
    quickMatchRoom_ = fromQueue;
    // Reads creating_, so the flag may be cleared only after this line.
    if (!creating_) roomOptions_ = e.options;
    creating_ = false;
    localActor_ = e.localActor;
    masterActor_ = e.masterActor;
    players_ = e.players;
    // Both flags are worked out from the actor numbers, replacing whatever the report carried.
    for (NetPlayer& p : players_) {
        p.isLocal = p.actorNumber == localActor_;
        p.isMasterClient = p.actorNumber == masterActor_;
    }
    properties_ = e.properties;
    // The table arrives whole, and its revision is the base against which later changes are
    // measured.
    revision_ = e.revision;
    Notify([](RoomCallbacks& t) { t.OnJoinedRoom(); });
    // Objects already in the room go through the same checks as new ones, after OnJoinedRoom so
    // that targets know the room first. If a target leaves or disconnects in that notification,
    // InRoom is false and the objects are dropped.
    for (const NetObjectInfo& object : e.objects) Handle(room_event::Instantiated{object});
}

void RoomClient::Handle(const room_event::JoinRoomFailed& e) {
    if (state_ != ClientState::Joining || creating_) return void(Drop("join failure without a join"));
    state_ = inLobby_ ? ClientState::InLobby : ClientState::ConnectedToMaster;
    const std::string message = RoomErrorText(e.code);
    Notify([&](RoomCallbacks& t) { t.OnJoinRoomFailed(e.code, message); });
}

void RoomClient::Handle(const room_event::LeftRoom&) {
    // Accepted without a request of ours too, so the server can end our stay.
    if (state_ != ClientState::InRoom && state_ != ClientState::Leaving) return void(Drop("left report outside a room"));
    ClearRoom();
    // Entering the room cleared inLobby_, so room lists are dropped until the lobby is joined
    // again.
    state_ = ClientState::ConnectedToMaster;
    Notify([](RoomCallbacks& t) { t.OnLeftRoom(); });
}

void RoomClient::Handle(const room_event::PlayerEntered& e) {
    if (!InRoom()) return void(Drop("player entered outside a room"));
    // Our own number is in the list as well, so nobody can enter under it.
    if (!ValidPlayer(e.player) || Player(e.player.actorNumber)) return void(Drop("player entered twice or unnamed"));
    NetPlayer player = e.player;
    player.isLocal = false;
    player.isMasterClient = player.actorNumber == masterActor_;
    players_.push_back(player);
    Notify([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(player); });
}

void RoomClient::Handle(const room_event::PlayerLeft& e) {
    if (!InRoom()) return void(Drop("player left outside a room"));
    const NetPlayer* found = Player(e.actorNumber);
    if (!found || found->isLocal) return void(Drop("player left who is not here"));
    // Copied because found points into players_, which the next line changes; the copy is what
    // targets receive at the end.
    const NetPlayer player = *found;
    std::erase_if(players_, [&](const NetPlayer& p) { return p.actorNumber == e.actorNumber; });
    // The leaver's objects go with it.
    std::vector<int32_t> theirs;
    for (const auto& [id, object] : objects_)
        if (object.ownerActor == e.actorNumber) theirs.push_back(id);
    // Ids were collected first, since RemoveObject erases from the map. The player is already off
    // the list, so looking up the owner during these notifications gives null.
    for (int32_t id : theirs) RemoveObject(id);
    Notify([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(player); });
}

void RoomClient::Handle(const room_event::MasterChanged& e) {
    if (!InRoom()) return void(Drop("master change outside a room"));
    if (!Player(e.masterActor)) return void(Drop("master change to someone not here"));
    masterActor_ = e.masterActor;
    // Keeps the flags in the list in step with masterActor_, which IsMasterClient compares
    // directly.
    for (NetPlayer& p : players_) p.isMasterClient = p.actorNumber == masterActor_;
    const NetPlayer master = *Player(masterActor_);
    Notify([&](RoomCallbacks& t) { t.OnMasterClientSwitched(master); });
}

void RoomClient::Handle(const room_event::PropertiesChanged& e) {
    if (!InRoom()) return void(Drop("property change outside a room"));
    // Reports come in the room's one order; an older one is a replay.
    if (e.revision <= revision_) return void(Drop("property change older than the set we hold"));
    // Collected apart first, so a bad key leaves both the table and the revision untouched. A key
    // listed twice ends with its last value.
    PropertyTable changed;
    for (const auto& [key, value] : e.changes) {
        if (key.empty() || !IsPrintableText(key)) return void(Drop("property change with a bad key"));
        changed[key] = value;
    }
    // Gaps are accepted: holding 4, a change numbered 6 is applied, and a 5 arriving after it is
    // dropped.
    revision_ = e.revision;
    for (const auto& [key, value] : changed) properties_[key] = value;
    Notify([&](RoomCallbacks& t) { t.OnRoomPropertiesUpdate(changed); });
}

// Ids up to 999 are scene views, which have no entry in objects_, so only higher ids are looked
// up: a call for view 7 passes, one for 2001 needs that object to exist.
void RoomClient::Handle(const room_event::RpcReceived& e) {
    if (!InRoom()) return void(Drop("remote call outside a room"));
    const NetPlayer* sender = Player(e.senderActor);
    if (!sender) return void(Drop("remote call " + e.method + " from someone not in the room"));
    if (!AllFinite(e.args)) return void(Drop("remote call " + e.method + " with a value that is not finite"));
    // An object's calls may come from anyone in the room; a call for an object that does
    // not exist (any more) is dropped.
    if (e.viewId > kMaxSceneViewId && !objects_.count(e.viewId))
        return void(Drop("remote call " + e.method + " for unknown view " + std::to_string(e.viewId)));
    // A copy, because the handler may leave the room or disconnect, which empties players_.
    const NetPlayer from = *sender;
    DeliverRpc(e.viewId, e.method, e.args, from);
}

// Gives the first check that fails as the reason. For owner 2, id 2001 fits (2001 / 1000 = 2),
// 3001 belongs to actor 3's block, and 2000 is slot 0, which Instantiate does not hand out. An
// empty template list skips the last check.
bool RoomClient::AcceptObject(const NetObjectInfo& o, std::string& reason) const {
    if (!Player(o.ownerActor)) reason = "its owner is not in the room";
    else if (o.viewId / kViewIdsPerActor != o.ownerActor || o.viewId % kViewIdsPerActor == 0)
        reason = "its view id is outside its owner's block";
    else if (objects_.count(o.viewId)) reason = "its view id is taken";
    else if (!IsFinite(o.position) || !IsUsableRotation(o.rotation)) reason = "its pose is not finite";
    else if (!allowedTemplates_.empty() &&
             std::find(allowedTemplates_.begin(), allowedTemplates_.end(), o.templatePath) == allowedTemplates_.end())
        reason = "template '" + o.templatePath + "' is not a networked one";
    else return true;
    return false;
}

void RoomClient::Handle(const room_event::Instantiated& e) {
    if (!InRoom()) return void(Drop("object created outside a room"));
    // Without this the report of an object we made would fail as "taken" and be counted as a drop.
    if (e.object.ownerActor == localActor_ && objects_.count(e.object.viewId)) return;  // our own, already made
    std::string reason;
    if (!AcceptObject(e.object, reason)) return void(Drop("networked object " + std::to_string(e.object.viewId) + ": " + reason));
    NetObjectInfo object = e.object;
    // Stored at unit length, as Instantiate does for our own objects.
    object.rotation = glm::normalize(object.rotation);
    AddObject(object);
    Notify([&](RoomCallbacks& t) { t.OnNetworkObjectCreated(object); });
}

void RoomClient::Handle(const room_event::Destroyed& e) {
    if (!InRoom()) return void(Drop("object destroyed outside a room"));
    if (!objects_.count(e.viewId)) return;  // already gone here (ours, or with its owner)
    RemoveObject(e.viewId);
}

void RoomClient::Handle(const room_event::StreamReceived& e) {
    if (!InRoom()) return void(Drop("stream outside a room"));
    const int32_t owner = OwnerOf(e.viewId);
    // Owner 0 covers unknown ids and scene views. Our own objects are refused too, since their
    // state is written here and not received.
    if (owner == 0 || owner != e.senderActor || owner == localActor_)
        return void(Drop("stream for view " + std::to_string(e.viewId) + " from someone who does not own it"));
    if (!AllFinite(e.values)) return void(Drop("stream with a value that is not finite"));
    // A valid stream nobody listens to is ignored without being counted, unlike a remote call.
    if (const auto it = views_.find(e.viewId); it != views_.end()) it->second->OnStreamReceived(e.values);
}

void RoomClient::Handle(const room_event::TransformReceived& e) {
    if (!InRoom()) return void(Drop("transform outside a room"));
    const int32_t owner = OwnerOf(e.viewId);
    if (owner == 0 || owner != e.senderActor || owner == localActor_)
        return void(Drop("transform for view " + std::to_string(e.viewId) + " from someone who does not own it"));
    // Checked before the handler lookup, so a bad pose is counted even when nothing is attached to
    // the view.
    if (!IsFinite(e.position) || !IsUsableRotation(e.rotation)) return void(Drop("transform that is not finite"));
    if (const auto it = views_.find(e.viewId); it != views_.end())
        it->second->OnTransformReceived(e.position, glm::normalize(e.rotation));
}

void RoomClient::Handle(const room_event::Refused& e) {
    // Leaves state_ alone. A request whose failure has to undo something relies on its own report,
    // as a failed create or join does.
    ++refused_;
    Log::Error("room service refused " + ForLog(e.request) + ": " + ForLog(e.cause));
    Notify([&](RoomCallbacks& t) { t.OnRequestRefused(e.request, e.cause); });
}

void RoomClient::Handle(const room_event::Pong& e) {
    // Tokens are not matched here; the target that sent the ping has to recognize its own.
    Notify([&](RoomCallbacks& t) { t.OnPong(e.token); });
}

void RoomClient::Handle(const room_event::Disconnected& e) {
    // Without a link the end has already been queued, and a second cause would notify targets
    // twice.
    if (!link_) return;
    // Targets get a real cause even when the report has none. Service delivers queued causes after
    // its events, so this one goes out in the same call.
    EndConnection(e.cause == DisconnectCause::None ? DisconnectCause::ServerError : e.cause);
}

}  // namespace rl
