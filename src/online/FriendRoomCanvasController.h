#pragma once
// The friend room screen of the play menu: connects without the lobby, then creates a
// hidden room whose six-digit id the in-room screen shows, or joins one by its typed id.
#include <string>

#include "platform/core/Component.h"
#include "platform/net/RoomCallbacks.h"

namespace rl {

class GameObject;
class InputField;
class RoomClient;

class FriendRoomCanvasController : public Component, public RoomCallbacks {
    RL_COMPONENT(FriendRoomCanvasController)
public:
    InputField* RoomIdInputField = nullptr;
    GameObject* CreateRoomButton = nullptr;
    GameObject* JoinRoomButton = nullptr;
    GameObject* BackButton = nullptr;
    bool isProactiveDisconnect = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RefreshUI();
    void OnCreateRoomButton();
    void OnJoinRoomButton();
    void OnExitFriendRoom();

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(RoomErrorCode code, const std::string& message) override;

    template <class V>
    void Fields(V& v) {
        v("RoomIdInputField", RoomIdInputField);
        v("CreateRoomButton", CreateRoomButton);
        v("JoinRoomButton", JoinRoomButton);
        v("BackButton", BackButton);
    }

private:
    bool Showing() const;
    RoomClient* listening_ = nullptr;
};

}  // namespace rl
