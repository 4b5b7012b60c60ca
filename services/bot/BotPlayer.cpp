/*
 * Plays one room client as a bot: client callbacks set flags and append to logs, which a caller
 * reads between rounds of servicing. Remote calls and streams arrive through one ViewListener per
 * view, all writing into the same BotPlayer. RunUntil and RunFor drive several bots from one
 * thread by servicing each in turn, so a wait for one bot also keeps the others going.
 */
#include "BotPlayer.h"

#include <thread>

#include "platform/net/IdentityToken.h"
#include "platform/net/Transports.h"

namespace rl::bot {

// Adapts one view's events to the owner's shared logs, keeping the view id so that calls can be
// told apart and the view can be attached again.
class BotPlayer::ViewListener final : public RoomViewHandler {
public:
    ViewListener(BotPlayer& owner, int32_t viewId) : owner_(owner), viewId_(viewId) {}
    void OnRemoteCall(const std::string& method, const StreamValues& args, const NetPlayer& sender) override {
        owner_.calls.push_back({viewId_, method, args, sender.actorNumber});
        // The timeline prefers a leading text argument to the method name: a call with "{}" first
        // logs "rpc:{}", while one with no arguments, or a number first, logs "rpc:" and the
        // method.
        const std::string* first = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        owner_.timeline.push_back("rpc:" + (first ? *first : method));
    }
    void OnStreamReceived(const StreamValues& values) override {
        ++owner_.streamCount;
        // Every stream is counted, but values are stored only on request, so a long run need not
        // pile them up.
        if (owner_.keepStreams) owner_.streams.push_back(values);
        if (owner_.onStream) owner_.onStream(values);
    }
    void OnTransformReceived(Vec3, Quat) override {}
    int32_t viewId() const { return viewId_; }

private:
    BotPlayer& owner_;
    int32_t viewId_;
};

BotPlayer::BotPlayer(ServerAddress server, std::string name, std::string localHost)
    : server_(std::move(server)),
      userId_(name + "-" + IdentityToken::Generate().substr(0, 12)),
      token_(IdentityToken::Generate()),
      client_([this, localHost](const ServerAddress& to) -> std::unique_ptr<RoomLink> {
          auto link = std::make_unique<ProtocolRoomLink>(
              MakeTransport(to, localHost),
              [localHost](const ServerAddress& next) { return MakeTransport(next, localHost); });
          // The client owns the link; this borrowed pointer is replaced each time the factory
          // makes a new one.
          link_ = link.get();
          return link;
      }) {
    client_.AddCallbackTarget(this);
    Listen(kProbeView);
}

BotPlayer::~BotPlayer() { client_.RemoveCallbackTarget(this); }

bool BotPlayer::Connect() {
    RoomServiceSettingsSO settings;
    if (auto asset = RoomServiceSettingsSO::GetLocalFile()) settings = *asset;
    return client_.ConnectTo(server_, settings, userId_, token_);
}

void BotPlayer::SendRaw(const proto::Message& message) {
    // Goes past the client straight to the connection, so a message the client itself would not
    // send can be sent. The state check keeps the borrowed link from being used after a
    // disconnect.
    if (link_ && client_.state() != ClientState::Disconnected) link_->connection().Send(message);
}

void BotPlayer::Listen(int32_t viewId) {
    // Held by pointer because the client is given the listener's address, which must not move when
    // the vector grows.
    listeners_.push_back(std::make_unique<ViewListener>(*this, viewId));
    client_.AttachView(viewId, listeners_.back().get());
}

// Empties the event logs only. Connection and room flags, failure codes, the stream count, the
// room list, created and destroyed objects and pongs all stay.
void BotPlayer::ForgetReceived() {
    propertyLog.clear();
    calls.clear();
    refusals.clear();
    timeline.clear();
    streams.clear();
    entered.clear();
    left.clear();
}

void BotPlayer::OnConnectedToMaster() { connected = true; }
void BotPlayer::OnDisconnected(DisconnectCause cause) {
    disconnected = true;
    connected = false;
    disconnectCause = cause;
}
void BotPlayer::OnJoinedLobby() { inLobby = true; }
void BotPlayer::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    roomList = rooms;
    ++roomListUpdates;
}
void BotPlayer::OnCreatedRoom() { created = true; }
void BotPlayer::OnCreateRoomFailed(RoomErrorCode code, const std::string&) { createFailed = code; }
void BotPlayer::OnJoinedRoom() {
    joined = true;
    leftRoom = false;
    // Views of a room are attached again: the client forgets them when a room ends.
    for (auto& l : listeners_) client_.AttachView(l->viewId(), l.get());
}
void BotPlayer::OnJoinRoomFailed(RoomErrorCode code, const std::string&) { joinFailed = code; }
void BotPlayer::OnLeftRoom() {
    leftRoom = true;
    joined = false;
}
void BotPlayer::OnPlayerEnteredRoom(const NetPlayer& player) { entered.push_back(player.actorNumber); }
void BotPlayer::OnPlayerLeftRoom(const NetPlayer& player) { left.push_back(player.actorNumber); }
void BotPlayer::OnRoomPropertiesUpdate(const PropertyTable& changed) {
    for (const auto& [k, v] : changed) {
        propertyLog.emplace_back(k, v);
        // Only text values join the timeline, where their order against remote calls can be
        // checked; propertyLog takes every value.
        if (const std::string* text = std::get_if<std::string>(&v)) timeline.push_back("prop:" + *text);
    }
}
void BotPlayer::OnNetworkObjectCreated(const NetObjectInfo& object) {
    objectsCreated.push_back(object.viewId);
    // The bot's own objects are skipped, so its logs hold what others' objects send.
    if (listenToOthersObjects && object.ownerActor != client_.localActorNumber()) Listen(object.viewId);
}
void BotPlayer::OnNetworkObjectDestroyed(int viewId) { objectsDestroyed.push_back(viewId); }
void BotPlayer::OnRequestRefused(const std::string& request, const std::string& cause) {
    refusals.emplace_back(request, cause);
}
void BotPlayer::OnPong(uint32_t token) { pongs.push_back(token); }

// Tests the condition after servicing and before the deadline, so even zero seconds gives one full
// round, and success in the last round still counts. The short sleep keeps the loop from spinning.
bool RunUntil(const std::vector<BotPlayer*>& players, const std::function<bool()>& done, double seconds,
              const std::vector<std::function<void()>>& alsoService) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (BotPlayer* p : players) p->client().Service();
        for (const auto& s : alsoService) s();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void RunFor(const std::vector<BotPlayer*>& players, double seconds,
            const std::vector<std::function<void()>>& alsoService) {
    // The condition never holds, so the deadline alone ends the run and the false result means
    // nothing.
    RunUntil(players, [] { return false; }, seconds, alsoService);
}

}  // namespace rl::bot
