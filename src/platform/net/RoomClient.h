#pragma once
// The game's client of the room service: master server, lobby, two-player rooms with custom
// properties, remote calls, networked objects with state streams and transform sync.
//
// Nothing here blocks. Operations send a request and return; their outcome arrives later as
// a notification (RoomCallbacks) from inside Service(), which the frame loop calls once per
// frame on the main thread. Whatever the service reports is checked before it is used:
// senders must be members of the room, view ids must be known and owned by the sender for
// streams, floats must be finite; anything else is dropped and counted.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NetTypes.h"
#include "platform/net/RoomCallbacks.h"
#include "platform/net/RoomLink.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

class RoomClient {
public:
    using LinkFactory = std::function<std::unique_ptr<RoomLink>(const ServerAddress&)>;
    // View ids are handed out per actor in blocks of this size, so a creator can use its
    // object's id at once and the server can tell whose it is.
    static constexpr int32_t kViewIdsPerActor = 1000;
    // A room's own views (one per scene controller, the same on every client) sit below the
    // first actor's block.
    static constexpr int32_t kMaxSceneViewId = kViewIdsPerActor - 1;

    // Without a factory, links go over ENet to revline-server.
    explicit RoomClient(LinkFactory factory = {});
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // --- notifications --------------------------------------------------------------------
    void AddCallbackTarget(RoomCallbacks* target);
    void RemoveCallbackTarget(RoomCallbacks* target);
    // Receives, checks and delivers what arrived since the last call; sends what is queued.
    void Service();
    // Sends what is queued (state streams written after the frame's updates) without reading.
    void Flush();

    // --- master server and lobby -----------------------------------------------------------
    // False when already connected or connecting, or when the settings name no usable server.
    // `userId` is the player's identity string; the token binds it to this install.
    bool ConnectUsingSettings(const RoomServiceSettingsSO& settings, const std::string& userId,
                              const std::string& identityToken);
    bool ConnectTo(const ServerAddress& server, const RoomServiceSettingsSO& settings, const std::string& userId,
                   const std::string& identityToken);
    void Disconnect();
    bool IsConnected() const;  // the master server answered and the connection is up
    bool IsConnectedAndReady() const;
    ClientState state() const { return state_; }
    bool InLobby() const { return inLobby_; }
    bool InRoom() const { return state_ == ClientState::InRoom; }
    // The time to the room service and back, in seconds (0 when unknown or not connected).
    double RoundTripSeconds() const { return link_ ? link_->RoundTripSeconds() : 0.0; }
    const std::string& userId() const { return userId_; }

    // Whether the room's clients follow the master's scene. The game has one scene and loads
    // none through the room, so nothing follows; the connector still states its choice.
    bool automaticallySyncScene = false;

    int32_t CountOfPlayers() const { return playersOnline_; }
    int32_t CountOfRooms() const { return roomsCount_; }
    bool JoinLobby();
    const std::vector<RoomInfo>& roomList() const { return roomList_; }

    // --- rooms -----------------------------------------------------------------------------
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool JoinRoom(const std::string& name);
    bool LeaveRoom();

    const std::string& roomName() const { return roomName_; }
    const RoomOptions& roomOptions() const { return roomOptions_; }
    const std::vector<NetPlayer>& players() const { return players_; }
    const NetPlayer* Player(int32_t actorNumber) const;
    const NetPlayer* LocalPlayer() const { return Player(localActor_); }
    const NetPlayer* MasterClient() const { return Player(masterActor_); }
    int32_t localActorNumber() const { return localActor_; }
    bool IsMasterClient() const { return InRoom() && localActor_ != 0 && localActor_ == masterActor_; }

    // The latest reported value of every key. Our own writes show here only once reported.
    const PropertyTable& roomProperties() const { return properties_; }
    const PropertyValue* RoomProperty(const std::string& key) const;
    bool SetCustomProperties(const PropertyBatch& batch);

    // --- networked objects -------------------------------------------------------------------
    // Creates an object we own; the returned record has its view id at once.
    std::optional<NetObjectInfo> Instantiate(const std::string& templatePath, Vec3 position, Quat rotation);
    bool Destroy(int32_t viewId);  // only our own objects
    const std::map<int32_t, NetObjectInfo>& objects() const { return objects_; }
    bool IsMine(int32_t viewId) const;
    int32_t OwnerOf(int32_t viewId) const;  // 0 for a room view or an unknown id

    // Handlers of remote calls, streams and transforms per view id (scene views included).
    void AttachView(int32_t viewId, RoomViewHandler* handler);
    void DetachView(int32_t viewId, RoomViewHandler* handler);

    bool RPC(int32_t viewId, const std::string& method, RpcTarget target, const StreamValues& args = {});
    bool WriteStream(int32_t viewId, const StreamValues& values);
    bool WriteTransform(int32_t viewId, Vec3 position, Quat rotation);

    // --- ranked play ---------------------------------------------------------------------------
    // Queues for a quick match with the coins we hold (the server's stake never exceeds the
    // lower balance of the pair); the room it opens arrives like one we created or joined.
    bool QueueQuickMatch(int32_t balance, const std::string& name, int32_t nation);
    // Leaving the queue is instant; a match already on its way is left at once as well.
    bool LeaveQuickMatch();
    bool InQuickMatch() const { return quickMatching_; }
    // The room we are in was opened by the quick match: its distance and stake are the server's.
    bool InQuickMatchRoom() const { return quickMatchRoom_; }
    int32_t rating() const { return rating_; }  // as the queue last told; 0 before
    // The last rating change the server sent, for the result panel.
    const std::optional<RatingUpdate>& lastRatingUpdate() const { return lastRating_; }
    uint32_t ratingUpdates() const { return ratingUpdates_; }  // how many arrived
    bool RequestBoard(const BoardRequest& board);
    bool RequestLeague();
    // The save has paid the grant: the server stops offering it.
    bool ConfirmGrant(const std::string& grantId);

    // A round trip to the server; the answer arrives as OnPong with the same token.
    bool Ping(uint32_t token);

    // Templates a remote object may be made from; empty accepts any.
    void SetAllowedTemplates(std::vector<std::string> templates) { allowedTemplates_ = std::move(templates); }

    // Reports that failed the checks, and what each one was.
    int droppedCount() const { return dropped_; }
    // Requests the server turned down.
    int refusedCount() const { return refused_; }
    const std::string& lastDropReason() const { return lastDropReason_; }

private:
    void Send(const RoomRequest& request);
    void Handle(const RoomEvent& event);
    void Handle(const room_event::ConnectedToMaster& e);
    void Handle(const room_event::Counts& e);
    void Handle(const room_event::JoinedLobby& e);
    void Handle(const room_event::RoomList& e);
    void Handle(const room_event::CreatedRoom& e);
    void Handle(const room_event::CreateRoomFailed& e);
    void Handle(const room_event::JoinedRoom& e);
    void Handle(const room_event::JoinRoomFailed& e);
    void Handle(const room_event::LeftRoom& e);
    void Handle(const room_event::PlayerEntered& e);
    void Handle(const room_event::PlayerLeft& e);
    void Handle(const room_event::MasterChanged& e);
    void Handle(const room_event::PropertiesChanged& e);
    void Handle(const room_event::RpcReceived& e);
    void Handle(const room_event::Instantiated& e);
    void Handle(const room_event::Destroyed& e);
    void Handle(const room_event::StreamReceived& e);
    void Handle(const room_event::TransformReceived& e);
    void Handle(const room_event::Refused& e);
    void Handle(const room_event::Pong& e);
    void Handle(const room_event::Disconnected& e);
    void Handle(const room_event::QuickMatchStatus& e);
    void Handle(const room_event::RatingChanged& e);
    void Handle(const room_event::Board& e);
    void Handle(const room_event::League& e);
    void Handle(const room_event::GrantOffered& e);

    bool Drop(std::string reason);
    bool AcceptObject(const NetObjectInfo& object, std::string& reason) const;
    void AddObject(const NetObjectInfo& object);
    void RemoveObject(int32_t viewId);
    void ClearRoom();
    void EndConnection(DisconnectCause cause);
    void DeliverRpc(int32_t viewId, const std::string& method, const StreamValues& args, const NetPlayer& sender);
    // Targets may add or remove targets from inside a notification; one removed on the way
    // is not called any more.
    template <class Call>
    void Notify(Call call) {
        const std::vector<RoomCallbacks*> snapshot = targets_;
        for (RoomCallbacks* target : snapshot)
            if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) call(*target);
    }

    LinkFactory factory_;
    std::unique_ptr<RoomLink> link_;
    std::vector<RoomCallbacks*> targets_;
    std::vector<DisconnectCause> pendingDisconnects_;  // reported at the next Service

    ClientState state_ = ClientState::Disconnected;
    bool inLobby_ = false;
    bool creating_ = false;  // a create is on its way: its join reports "created" first
    bool quickMatching_ = false;  // queued: the room the server opens is ours to enter
    bool queueLeft_ = false;      // left the queue: a match that crossed the leave is left at once
    bool quickMatchRoom_ = false;  // the room we are in came from the queue
    int32_t rating_ = 0;
    std::optional<RatingUpdate> lastRating_;
    uint32_t ratingUpdates_ = 0;
    std::string userId_;
    int32_t playersOnline_ = 0, roomsCount_ = 0;
    std::vector<RoomInfo> roomList_;

    std::string roomName_;
    RoomOptions roomOptions_;
    std::vector<NetPlayer> players_;
    int32_t localActor_ = 0, masterActor_ = 0;
    PropertyTable properties_;
    std::map<int32_t, NetObjectInfo> objects_;
    std::map<int32_t, RoomViewHandler*> views_;
    int32_t nextViewSlot_ = 1;
    uint32_t revision_ = 0;  // of the property set we hold
    std::vector<std::string> allowedTemplates_;

    int dropped_ = 0, refused_ = 0;
    std::string lastDropReason_;
};

}  // namespace rl
