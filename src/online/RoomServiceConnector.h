#pragma once
// The one door to the room service for the game's screens: connect and disconnect, join the
// lobby, create a public room (named by the creator's RoomItem JSON) or a friend room (a
// six-digit id), join a room by name, leave it, and tell when the service is full. Each
// operation opens its busy label; the outcomes arrive as room notifications on the screens.
// It also writes the match information's role flags before every create or join.
#include <cstdint>
#include <string>

#include "online/RoomItem.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/RoomCallbacks.h"

namespace rl {

class RandomStream;
class RoomClient;

class RoomServiceConnector : public Component, public SceneInstance<RoomServiceConnector>, public RoomCallbacks {
    RL_COMPONENT(RoomServiceConnector)
public:
    static constexpr const char* kNotConnectedHeader = "ERROR!";
    static constexpr const char* kNotConnectedText = "CAN'T CONNECT TO SERVER \n check your internet connector...";
    static constexpr int32_t kFriendRoomIdMin = 100000;  // inclusive
    static constexpr int32_t kFriendRoomIdMax = 999999;  // exclusive

    // The most players connected to the game at which a new player is still let in.
    int32_t MaxCCU = 2000;
    // The current friend room's id, shown on the in-room screen's header.
    std::string RoomID;

    void Awake() override;
    void OnDestroy() override;

    void ConnectToServer();
    bool isMaxCCU() const;
    void DisconnectToServer();
    void JoinLobby();
    void CreatePublicRoom(const RoomItem& roomItem);
    void CreateFriendRoom();
    // A public room's JSON name or a friend room's id; white space around it is dropped.
    // False when no room can have that id (nothing typed, say): nothing went out and nothing
    // was told, so the caller reports the failed join itself.
    bool JoinRoom(const std::string& roomID);
    bool isConnectToMaster() const;
    void LeaveRoom();

    // The scene's room client (the room service pump's).
    RoomClient& room() const;
    // A friend room id: six decimal digits, 100000 to 999998.
    static std::string NewFriendRoomId();
    static std::string NewFriendRoomId(RandomStream& random);

    // RoomCallbacks
    void OnDisconnected(DisconnectCause cause) override;
    // Why the last connection ended (None before any ended).
    DisconnectCause lastDisconnectCause() const { return lastDisconnectCause_; }

    template <class V>
    void Fields(V& v) {
        v("MaxCCU", MaxCCU);
        v("RoomID", RoomID);
    }

private:
    void OpenCancellableBusyLabel(const std::string& text);
    void OpenNotConnectedBox();
    // No connection could even be tried (no settings, no server, no identity token).
    void FailBeforeConnecting();
    void ResetRoomChatSpamGuard();
    RoomClient* listening_ = nullptr;
    DisconnectCause lastDisconnectCause_ = DisconnectCause::None;
};

}  // namespace rl
