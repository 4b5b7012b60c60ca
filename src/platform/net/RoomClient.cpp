/*
 * Turns the game's calls into requests on a single link and feeds what the link reports back
 * through Service, which hands each event to its handler and then delivers queued disconnects.
 * Operations check state and arguments here first, so a call that fails them sends nothing; the
 * outcome of the rest comes back later as an event. Creating an object, destroying one and calling
 * a method on all take effect locally at once, without waiting for the server. The link exists
 * from ConnectTo until EndConnection, and the room's data lasts until ClearRoom, which also runs
 * before a new room is filled in.
 */
#include "platform/net/RoomClient.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/net/EnetRoomLink.h"
#include "platform/net/NetChecks.h"

namespace rl {

RoomClient::RoomClient(LinkFactory factory) : factory_(std::move(factory)) {
    // An empty std::function tests false, so ConnectTo can call factory_ without a check of its
    // own.
    if (!factory_) factory_ = [](const ServerAddress& server) { return MakeEnetRoomLink(server); };
}

// Talks to the link directly instead of through EndConnection, whose ClearRoom would notify
// targets while the client is being destroyed.
RoomClient::~RoomClient() {
    if (link_) {
        link_->Send(room_request::Disconnect{});
        link_->Close();
    }
}

void RoomClient::AddCallbackTarget(RoomCallbacks* target) {
    // Null and repeated targets are ignored, so a target added twice hears each notification once
    // and needs one removal.
    if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void RoomClient::RemoveCallbackTarget(RoomCallbacks* target) { std::erase(targets_, target); }

void RoomClient::Service() {
    if (link_) {
        std::vector<RoomEvent> events;
        // Only compared, never dereferenced: a handler may destroy the link it points to.
        const RoomLink* polled = link_.get();
        link_->Poll(events);
        for (const RoomEvent& event : events) {
            Handle(event);
            // The connection ended (or a new one began) inside a notification: the rest was
            // the old connection's.
            if (link_.get() != polled) break;
        }
    }
    // Runs without a link too, which is how a failed connect gets reported. The exchange empties
    // the member first, so a cause queued by a target during this loop waits for the next call
    // instead of changing the list being walked.
    for (DisconnectCause cause : std::exchange(pendingDisconnects_, {}))
        Notify([cause](RoomCallbacks& t) { t.OnDisconnected(cause); });
}

void RoomClient::Flush() {
    if (link_) link_->Flush();
}

// --- master server and lobby ---------------------------------------------------------------

bool RoomClient::ConnectUsingSettings(const RoomServiceSettingsSO& settings, const std::string& userId,
                                      const std::string& identityToken) {
    const auto server = settings.ResolvedServer();
    // Without a usable server the return value is the only sign; no OnDisconnected follows.
    if (!server) return false;
    return ConnectTo(*server, settings, userId, identityToken);
}

bool RoomClient::ConnectTo(const ServerAddress& server, const RoomServiceSettingsSO& settings,
                           const std::string& userId, const std::string& identityToken) {
    if (state_ != ClientState::Disconnected) return false;
    link_ = factory_(server);
    if (!link_) {
        Log::Error("room service: cannot open a connection to " + FormatServerAddress(server));
        // state_ is still Disconnected here, so the caller may try again at once; targets hear of
        // the failure at the next Service.
        pendingDisconnects_.push_back(DisconnectCause::ConnectFailed);
        return false;
    }
    // The handler of the connected report accepts it only in this state.
    state_ = ClientState::Connecting;
    link_->Open();
    link_->Send(room_request::Connect{settings.AppIdRealtime, settings.AppVersion, settings.FixedRegion, userId,
                                      identityToken});
    return true;
}

void RoomClient::Disconnect() {
    if (!link_) return;
    // Must go out before EndConnection, which closes and drops the link.
    link_->Send(room_request::Disconnect{});
    EndConnection(DisconnectCause::DisconnectByClientLogic);
}

// Closes the link and forgets everything about it; the notification follows at the next
// Service, as every other one does.
void RoomClient::EndConnection(DisconnectCause cause) {
    // The link goes before the room: while ClearRoom notifies targets, state_ still has its old
    // value, but IsConnected is already false and Send discards whatever they request.
    if (link_) link_->Close();
    link_.reset();
    ClearRoom();
    state_ = ClientState::Disconnected;
    inLobby_ = false;
    creating_ = false;
    roomList_.clear();
    userId_.clear();
    pendingDisconnects_.push_back(cause);
}

bool RoomClient::IsConnected() const {
    return link_ && state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
           state_ != ClientState::Disconnecting;
}

// A join or leave under way blocks the next one until its report arrives. Being in a room counts
// as ready, which is why callers test InRoom separately.
bool RoomClient::IsConnectedAndReady() const {
    return IsConnected() && state_ != ClientState::Joining && state_ != ClientState::Leaving;
}

bool RoomClient::JoinLobby() {
    if (!IsConnectedAndReady() || InRoom()) return false;
    Send(room_request::JoinLobby{});
    return true;
}

// --- rooms ---------------------------------------------------------------------------------

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!IsConnectedAndReady() || InRoom()) {
        Log::Error("room service: cannot create a room while " + std::string(ClientStateName(state_)));
        return false;
    }
    if (!FitsText(name, proto::kMaxRoomNameBytes) || !IsPrintableText(name) || options.maxPlayers < 1 ||
        options.maxPlayers > int(proto::kMaxPlayersPerRoom)) {
        Log::Error("room service: a room name must be 1 to " + std::to_string(proto::kMaxRoomNameBytes) +
                   " printable bytes, for 1 or 2 players");
        return false;
    }
    state_ = ClientState::Joining;
    creating_ = true;
    // Kept from here on: the joined handler leaves these options in place while creating_ is set.
    roomOptions_ = options;
    Send(room_request::CreateRoom{name, options});
    return true;
}

bool RoomClient::JoinRoom(const std::string& name) {
    if (!IsConnectedAndReady() || InRoom()) {
        Log::Error("room service: cannot join a room while " + std::string(ClientStateName(state_)));
        return false;
    }
    if (!FitsText(name, proto::kMaxRoomNameBytes) || !IsPrintableText(name)) {
        Log::Error("room service: no room can have that name");
        return false;
    }
    state_ = ClientState::Joining;
    creating_ = false;
    Send(room_request::JoinRoom{name});
    return true;
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    // InRoom turns false at once, so calls and streams stop, while players and objects stay until
    // the left report clears them.
    state_ = ClientState::Leaving;
    Send(room_request::LeaveRoom{});
    return true;
}

// Actor 0 means nobody, so LocalPlayer and MasterClient give null outside a room. The pointer
// leads into players_ and goes stale when that list changes; copy the player to keep it.
const NetPlayer* RoomClient::Player(int32_t actorNumber) const {
    for (const NetPlayer& p : players_)
        if (p.actorNumber == actorNumber && actorNumber != 0) return &p;
    return nullptr;
}

const PropertyValue* RoomClient::RoomProperty(const std::string& key) const {
    const auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : &it->second;
}

bool RoomClient::SetCustomProperties(const PropertyBatch& batch) {
    if (!InRoom() || batch.empty() || batch.size() > proto::kMaxBatch) return false;
    // One oversized entry refuses the whole batch, so a batch is never sent in part.
    for (const auto& [key, value] : batch) {
        const std::string* text = std::get_if<std::string>(&value);
        if (!FitsText(key, proto::kMaxKeyBytes) || (text && text->size() > proto::kMaxValueBytes)) {
            Log::Error("room service: property '" + key.substr(0, 64) + "' is too long to send");
            return false;
        }
    }
    Send(room_request::SetProperties{batch});
    return true;
}

// --- networked objects -----------------------------------------------------------------------

std::optional<NetObjectInfo> RoomClient::Instantiate(const std::string& templatePath, Vec3 position, Quat rotation) {
    if (!InRoom() || localActor_ <= 0 || !FitsText(templatePath, proto::kMaxTemplateBytes)) return std::nullopt;
    if (!IsFinite(position) || !IsUsableRotation(rotation)) {
        Log::Error("room service: '" + templatePath + "' not created: its pose is not finite");
        return std::nullopt;
    }
    // Slots are not reused within a room, so a late report about an old object never
    // lands on a new one.
    if (nextViewSlot_ >= kViewIdsPerActor) {
        Log::Error("room service: no view ids left for '" + templatePath + "'");
        return std::nullopt;
    }
    // Slots run from 1 to 999 within the actor's block: actor 2's first object is 2 * 1000 + 1 =
    // 2001, and slot 1000 would fall into actor 3's block.
    NetObjectInfo object{localActor_ * kViewIdsPerActor + nextViewSlot_++, localActor_, templatePath, position,
                         glm::normalize(rotation)};
    // Recorded before the notification, so a target already finds the object and IsMine holds for
    // it.
    AddObject(object);
    Send(room_request::Instantiate{object.templatePath, object.position, object.rotation, object.viewId});
    Notify([&](RoomCallbacks& t) { t.OnNetworkObjectCreated(object); });
    return object;
}

bool RoomClient::Destroy(int32_t viewId) {
    if (!IsMine(viewId)) return false;
    Send(room_request::Destroy{viewId});
    RemoveObject(viewId);
    return true;
}

// Without the second test an unknown id outside a room would count as ours, since both sides are
// 0.
bool RoomClient::IsMine(int32_t viewId) const { return OwnerOf(viewId) == localActor_ && localActor_ != 0; }

int32_t RoomClient::OwnerOf(int32_t viewId) const {
    const auto it = objects_.find(viewId);
    return it == objects_.end() ? 0 : it->second.ownerActor;
}

void RoomClient::AttachView(int32_t viewId, RoomViewHandler* handler) {
    if (handler) views_[viewId] = handler;
}

// The handler is compared so that an old one detaching late does not remove the one that replaced
// it.
void RoomClient::DetachView(int32_t viewId, RoomViewHandler* handler) {
    const auto it = views_.find(viewId);
    if (it != views_.end() && it->second == handler) views_.erase(it);
}

bool RoomClient::RPC(int32_t viewId, const std::string& method, RpcTarget target, const StreamValues& args) {
    if (!InRoom() || !FitsText(method, proto::kMaxKeyBytes)) return false;
    if (!FitsValues(args, proto::kMaxArgs)) {
        Log::Error("room service: remote call " + method + " not sent: too many or too long arguments");
        return false;
    }
    if (!AllFinite(args)) {
        Log::Error("room service: remote call " + method + " not sent: an argument is not finite");
        return false;
    }
    if (target == RpcTarget::All) {
        // The sender runs it now; the others get it through the server.
        Send(room_request::Rpc{viewId, method, RpcTarget::All, args});
        // Runs after the send, so requests made by the handler follow this call on the link.
        if (const NetPlayer* self = LocalPlayer()) DeliverRpc(viewId, method, args, *self);
        return true;
    }
    Send(room_request::Rpc{viewId, method, target, args});
    return true;
}

bool RoomClient::WriteStream(int32_t viewId, const StreamValues& values) {
    if (!InRoom() || !IsMine(viewId) || !AllFinite(values) || !FitsValues(values, proto::kMaxStreamValues)) return false;
    Send(room_request::Stream{viewId, values});
    return true;
}

bool RoomClient::WriteTransform(int32_t viewId, Vec3 position, Quat rotation) {
    // The rotation is sent as given; the receiving client normalizes it.
    if (!InRoom() || !IsMine(viewId) || !IsFinite(position) || !IsUsableRotation(rotation)) return false;
    Send(room_request::TransformSync{viewId, position, rotation});
    return true;
}

bool RoomClient::Ping(uint32_t token) {
    if (!IsConnected()) return false;
    Send(room_request::Ping{token});
    return true;
}

void RoomClient::Send(const RoomRequest& request) {
    if (link_) link_->Send(request);
}

// Returns false so that a check can count the failure and leave in one statement.
bool RoomClient::Drop(std::string reason) {
    ++dropped_;
    lastDropReason_ = std::move(reason);
    return false;
}

void RoomClient::AddObject(const NetObjectInfo& object) { objects_[object.viewId] = object; }

void RoomClient::RemoveObject(int32_t viewId) {
    // Erasing first makes a repeated removal, even from inside the notification, end here, so
    // targets hear of each object once.
    if (objects_.erase(viewId) == 0) return;
    Notify([viewId](RoomCallbacks& t) { t.OnNetworkObjectDestroyed(viewId); });
    views_.erase(viewId);
}

// Ids are copied first because RemoveObject erases from the map. Players are cleared after the
// objects, so a target can still look up an owner while objects go. Handlers of scene views stay
// attached, and roomOptions_ is kept for a create in progress.
void RoomClient::ClearRoom() {
    std::vector<int32_t> ids;
    for (const auto& [id, object] : objects_) ids.push_back(id);
    for (int32_t id : ids) RemoveObject(id);
    objects_.clear();
    roomName_.clear();
    quickMatchRoom_ = false;
    players_.clear();
    properties_.clear();
    localActor_ = masterActor_ = 0;
    // Slot 0 is never handed out; AcceptObject refuses ids that are a multiple of the block size.
    nextViewSlot_ = 1;
    revision_ = 0;
}

void RoomClient::DeliverRpc(int32_t viewId, const std::string& method, const StreamValues& args,
                            const NetPlayer& sender) {
    const auto it = views_.find(viewId);
    if (it == views_.end()) {
        Drop("remote call " + method + " for view " + std::to_string(viewId) + " that nothing here listens to");
        return;
    }
    it->second->OnRemoteCall(method, args, sender);
}

}  // namespace rl
