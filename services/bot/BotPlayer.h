#pragma once
// One headless player of the bot: a room client over ENet and everything it was told, in
// the order it was told, so a probe can check what reached whom.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ProtocolRoomLink.h"
#include "platform/net/RoomClient.h"

namespace rl::bot {

struct ReceivedCall {
    int32_t viewId = 0;
    std::string method;
    StreamValues args;
    int32_t sender = 0;
};

class BotPlayer final : public RoomCallbacks {
public:
    // The room's own view the probes talk on, as a scene controller would.
    static constexpr int32_t kProbeView = 1;

    // `localHost`: the loopback address to send from (127.0.0.x), so that crowds and abusers do
    // not share the honest players' per-address limits; empty for any.
    BotPlayer(ServerAddress server, std::string name, std::string localHost = {});
    ~BotPlayer() override;
    BotPlayer(const BotPlayer&) = delete;
    BotPlayer& operator=(const BotPlayer&) = delete;

    bool Connect();
    RoomClient& client() { return client_; }
    const std::string& token() const { return token_; }
    const std::string& userId() const { return userId_; }
    // Speaks the protocol directly, for what the client layer would never send.
    void SendRaw(const proto::Message& message);

    // What arrived, in order.
    bool connected = false, inLobby = false, created = false, joined = false, leftRoom = false;
    RoomErrorCode createFailed = RoomErrorCode::None, joinFailed = RoomErrorCode::None;
    std::vector<RoomInfo> roomList;
    int roomListUpdates = 0;
    std::vector<int32_t> entered, left;
    std::vector<std::pair<std::string, PropertyValue>> propertyLog;
    std::vector<ReceivedCall> calls;
    // Property changes ("prop:" + value) and calls ("rpc:" + first argument) as one sequence.
    std::vector<std::string> timeline;
    std::vector<StreamValues> streams;  // of views we listen to (kept only when keepStreams)
    bool keepStreams = true;
    long long streamCount = 0;
    std::function<void(const StreamValues&)> onStream;
    std::vector<int32_t> objectsCreated, objectsDestroyed;
    std::vector<std::pair<std::string, std::string>> refusals;  // request, cause
    std::vector<uint32_t> pongs;
    DisconnectCause disconnectCause = DisconnectCause::None;
    bool disconnected = false;

    // Listens to the streams and calls of every object the others create.
    bool listenToOthersObjects = true;
    // Listens to streams and calls of a view (the probe view is always listened to).
    void Listen(int32_t viewId);
    void ForgetReceived();

    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnLeftRoom() override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    void OnRoomPropertiesUpdate(const PropertyTable& changed) override;
    void OnNetworkObjectCreated(const NetObjectInfo& object) override;
    void OnNetworkObjectDestroyed(int viewId) override;
    void OnRequestRefused(const std::string& request, const std::string& cause) override;
    void OnPong(uint32_t token) override;

private:
    class ViewListener;
    ServerAddress server_;
    std::string userId_, token_;
    ProtocolRoomLink* link_ = nullptr;  // owned by the client while connected
    RoomClient client_;
    std::vector<std::unique_ptr<ViewListener>> listeners_;
};

// Services every player until the condition holds or the time runs out.
bool RunUntil(const std::vector<BotPlayer*>& players, const std::function<bool()>& done, double seconds,
              const std::vector<std::function<void()>>& alsoService = {});
// Services every player for a while (to see that something does NOT arrive).
void RunFor(const std::vector<BotPlayer*>& players, double seconds,
            const std::vector<std::function<void()>>& alsoService = {});

}  // namespace rl::bot
