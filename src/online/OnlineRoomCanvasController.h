#pragma once
// The public room browser of the play menu: connects, joins the lobby, lists the rooms in
// which one player waits, creates a public room or joins a listed one, and shows the world
// and nation chat beside the list. It hears the room service only while it is shown.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/RoomCallbacks.h"

namespace rl {

class GameObject;
class RoomClient;
class Text;

class OnlineRoomCanvasController : public Component,
                                   public SceneInstance<OnlineRoomCanvasController>,
                                   public RoomCallbacks {
    RL_COMPONENT(OnlineRoomCanvasController)
public:
    GameObject* RoomListContent = nullptr;
    std::string RoomItemButton;  // template of one list entry
    Text* CountStatus = nullptr;
    GameObject* ChatPannelUI = nullptr;
    GameObject* CreateRoomButton = nullptr;
    GameObject* BackButton = nullptr;
    GameObject* QuickRaceButton = nullptr;
    Text* QuickRaceLabel = nullptr;
    std::string selectRoomName;
    bool isProactiveDisconnect = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The counts come in their own reports, after the list that they go with: keep the line fresh.
    void Update() override;

    void RefreshUI();
    void OnCreateRoomButton();
    void OnJoinRoomButton(const std::string& roomName);
    void OnExitOnlineRoom();
    // Queues for a quick match against someone of our rating; pressed again, leaves the queue.
    void OnQuickRaceButton();

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnQuickMatchStatus(bool queued, int32_t rating, const std::string& cause) override;

    template <class V>
    void Fields(V& v) {
        v("RoomListContent", RoomListContent);
        v("RoomItemButton", RoomItemButton);
        v("CountStatus", CountStatus);
        v("ChatPannelUI", ChatPannelUI);
        v("CreateRoomButton", CreateRoomButton);
        v("BackButton", BackButton);
        v("QuickRaceButton", QuickRaceButton);
        v("QuickRaceLabel", QuickRaceLabel);
    }

private:
    bool Showing() const;
    void FitListToContent();
    void WriteCounts();
    void ShowQueued(bool queued);
    RoomClient* listening_ = nullptr;
};

}  // namespace rl
