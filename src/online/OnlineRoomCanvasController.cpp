/*
 * Drives the public room list from connecting to entering a room. RefreshUI clears the screen and
 * connects; the room client's callbacks then carry it on through OnConnectedToMaster, the lobby
 * and the room list, and OnJoinedRoom is the common end of creating, joining and quick matching.
 * The component stays registered for callbacks from Awake to OnDestroy, so the handlers ask
 * Showing first and ignore events meant for other screens. The match information is shared with
 * the following screens, and isProactiveDisconnect tells a chosen exit from a lost connection.
 */
#include "online/OnlineRoomCanvasController.h"
#include "ads/AdManager.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "chat/ChatManager.h"
#include "chat/ChatPannelManager.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "frontend/UI_FXsound.h"
#include "online/RoomItemButtonUI.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// A free function that looks the controller up when called, so the error box can keep it as its
// button action without holding a pointer to this component.
void ReturnToModeChoice() {
    if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
}

MessengerManager* Boxes() { return MessengerManager::Instance; }

}  // namespace

void OnlineRoomCanvasController::Awake() {
    // The client is remembered so that OnDestroy can check it is still the pump's before
    // unregistering from it.
    listening_ = &scene().System<RoomServicePump>().client();
    listening_->AddCallbackTarget(this);
}

void OnlineRoomCanvasController::OnDestroy() {
    // The pump's client may have been replaced (tests, tools) or be gone with the scene.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

void OnlineRoomCanvasController::Start() {
    WireClick(CreateRoomButton, [this] { OnCreateRoomButton(); });
    WireClick(BackButton, [this] { OnExitOnlineRoom(); });
    WireClick(QuickRaceButton, [this] { OnQuickRaceButton(); });
}

// Both conditions are needed: playCanvasShowing alone can still name this screen while the main
// state is no longer PlayState.
bool OnlineRoomCanvasController::Showing() const {
    const PlayMainStateController* play = PlayMainStateController::Instance;
    const CanvasManager* canvas = CanvasManager::Instance;
    return play && play->playCanvasShowing == PlayCanvasShowing::onlineRoom && canvas &&
           canvas->mainState == MainState::PlayState;
}

// Update calls this repeatedly, so the label is assigned only when the text differs.
void OnlineRoomCanvasController::WriteCounts() {
    if (!CountStatus || !listening_) return;
    const std::string text = "Online: <b>" + std::to_string(listening_->CountOfPlayers()) + "</b>     Room: <b>" +
                             std::to_string(listening_->CountOfRooms()) + "</b>";
    if (CountStatus->text != text) CountStatus->text = text;
}

void OnlineRoomCanvasController::Update() {
    // Only once a list has come: before that the line stays empty, as the screen opened it.
    const bool searching = listening_ && listening_->InQuickMatch();
    // The label's own text is the marker: RefreshUI empties it and the first room list fills it
    // through WriteCounts. During a quick match search the line belongs to ShowQueued, and
    // refreshing the counts would wipe the search message.
    if (CountStatus && !CountStatus->text.empty() && Showing() && !searching) WriteCounts();
}

// Switches button and status line together. A rating of 0 or less is left out of the search text;
// 1200 is appended as Rating: 1200.
void OnlineRoomCanvasController::ShowQueued(bool queued) {
    if (QuickRaceLabel) QuickRaceLabel->text = queued ? "CANCEL" : "QUICK RACE";
    if (!CountStatus || !listening_) return;
    if (!queued) return WriteCounts();
    const int32_t rating = listening_->rating();
    CountStatus->text = "Searching for a rider of your level..." +
                        (rating > 0 ? std::string("     Rating: <b>") + std::to_string(rating) + "</b>" : std::string());
}

void OnlineRoomCanvasController::OnQuickRaceButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    if (!save || !listening_) return;
    // The client's queue state decides what a press means, not the button's label, so the second
    // press cancels.
    if (listening_->InQuickMatch()) {
        listening_->LeaveQuickMatch();
        ShowQueued(false);
        return;
    }
    // Money is 64-bit but the queue takes 32 bits. Clamping before the cast turns 3000000000 into
    // 2147483647 and a negative balance into 0; a bare cast could yield a wrong amount.
    const int64_t coins = save->playerData().getMoney();
    if (!listening_->QueueQuickMatch(static_cast<int32_t>(std::clamp<int64_t>(coins, 0, INT32_MAX)),
                                     save->playerData().PlayerName, save->playerData().NationIndex))
        return;
    if (auto match = InMatchInformationSO::GetLocalFile()) match->isMaster = false;  // told again when in
    ShowQueued(true);
}

// An empty cause is an ordinary report, and then leaving the queue means an opponent was found. A
// cause with text means the search failed.
void OnlineRoomCanvasController::OnQuickMatchStatus(bool queued, int32_t, const std::string& cause) {
    if (!Showing()) return;
    if (cause.empty()) {
        ShowQueued(queued);
        // Must follow ShowQueued, which writes the counts into the same label when queued is
        // false.
        if (!queued && CountStatus) CountStatus->text = "Opponent found!";
        return;
    }
    ShowQueued(false);
    if (MessengerManager* boxes = Boxes())
        boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Can't find a quick race right now! \n Please try again");
}

// On the connected path OnConnectedToMaster is called directly and returns at once unless Showing
// holds, so the canvas states must be set before this is called.
void OnlineRoomCanvasController::RefreshUI() {
    selectRoomName.clear();
    if (CountStatus) CountStatus->text.clear();
    // Left over from an earlier exit, the flag would make a lost connection look like the player's
    // own choice and suppress the error box.
    isProactiveDisconnect = false;
    if (auto match = InMatchInformationSO::GetLocalFile()) match->networkType = NetworkType::NetworkRace;
    if (ChatPannelUI) ChatPannelUI->SetActive(false);
    // Loops over a copy of the child list, so destroying entries cannot disturb the iteration.
    if (RoomListContent)
        for (Transform* child : std::vector<Transform*>(RoomListContent->transform().children()))
            scene().Destroy(child->gameObject());
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    if (!connector) return;
    if (connector->isConnectToMaster()) OnConnectedToMaster();
    else connector->ConnectToServer();
}

void OnlineRoomCanvasController::OnConnectedToMaster() {
    if (!Showing()) return;
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
    if (!connector) return;
    // A full server ends the attempt before the ad and the lobby.
    if (connector->isMaxCCU()) {
        connector->DisconnectToServer();
        return;
    }
    // The lobby does not wait for the ad: the list is there when it closes.
    if (AdManager* ads = AdManager::Instance) ads->Show_NetworkPlay_InterstitialAd();
    connector->JoinLobby();
}

void OnlineRoomCanvasController::OnJoinedLobby() {
    if (!Showing()) return;
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
    if (!ChatPannelUI) return;
    // RefreshUI hid the chat; it comes back only once the lobby is joined.
    ChatPannelUI->SetActive(true);
    if (ChatPannelManager* chat = ChatPannelUI->GetComponentInChildren<ChatPannelManager>()) chat->RefreshUI();
}

// Rebuilds the list from scratch on each report: old entries go, then one entry per joinable room
// is made.
void OnlineRoomCanvasController::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    if (!Showing() || !RoomListContent) return;
    Transform& content = RoomListContent->transform();
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());
    WriteCounts();
    for (const RoomInfo& info : rooms) {
        // Only a room with exactly one waiting player can be joined for a race; with 0 or 2 it is
        // not listed.
        if (info.playerCount != 1) continue;
        GameObject* entry = Templates::Instantiate(scene(), RoomItemButton, &content);
        RoomItemButtonUI* item = entry ? entry->GetComponent<RoomItemButtonUI>() : nullptr;
        // Each entry comes from the same template, so the first failure ends the loop instead of
        // logging once per room.
        if (!item) {
            Log::Error("OnlineRoomCanvasController: the entry template \"" + RoomItemButton + "\" has no RoomItemButtonUI");
            return;
        }
        // A name that is no RoomItem JSON shows the defaults.
        item->SetUI(RoomItem::FromJson(info.name).value_or(RoomItem{}));
        const std::string name = info.name;
        // The closure holds its own copy of the name, because the click comes long after the rooms
        // reference is gone. It is the raw room name, not the parsed RoomItem, that JoinRoom
        // needs.
        item->SetButtonEvent([this, name] { OnJoinRoomButton(name); });
    }
    Invoke(0.f, [this] { FitListToContent(); });
}

// Sets the content's height to what its layout asks for along axis 1, the vertical one.
void OnlineRoomCanvasController::FitListToContent() {
    if (!RoomListContent) return;
    RectTransform* rect = RoomListContent->GetComponent<RectTransform>();
    if (!rect) return;
    rect->sizeDelta.y = PreferredSize(*RoomListContent, 1, 0.f);
}

void OnlineRoomCanvasController::OnCreateRoomButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    if (!save || !connector) return;
    RoomItem item;
    item.Nt = save->playerData().NationIndex;
    item.Na = save->playerData().PlayerName;
    item.xeInd = save->playerData().XeDangChon;
    // Stored before the request goes out; OnJoinedRoom later replaces isMaster with what the
    // client reports.
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->roomItem = item;
        match->isMaster = true;
    }
    connector->CreatePublicRoom(item);
}

// Only clears the boxes; the change of screen is left to OnJoinedRoom.
void OnlineRoomCanvasController::OnCreatedRoom() {
    if (!Showing()) return;
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
}

void OnlineRoomCanvasController::OnCreateRoomFailed(RoomErrorCode, const std::string&) {
    if (!Showing()) return;
    if (MessengerManager* boxes = Boxes())
        boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Can't create room right now! \n Please try again");
}

void OnlineRoomCanvasController::OnJoinRoomButton(const std::string& roomName) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
    selectRoomName = roomName;
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->JoinRoom(roomName);
}

void OnlineRoomCanvasController::OnJoinedRoom() {
    if (!Showing()) return;
    // A quick match arrives here with the button still able to read CANCEL, so the label is put
    // back for the next visit.
    if (QuickRaceLabel) QuickRaceLabel->text = "QUICK RACE";
    if (ChatManager* chat = ChatManager::Instance) chat->DisConnect();
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
    if (auto match = InMatchInformationSO::GetLocalFile(); match && listening_) match->isMaster = listening_->IsMasterClient();
    // Comes last: once the main state leaves PlayState, Showing is false and this screen's
    // handlers stop reacting.
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_InRoom();
}

void OnlineRoomCanvasController::OnExitOnlineRoom() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->Play_CANCELmessengerButton();
    // Set before disconnecting, so OnDisconnected finds it however soon the report comes.
    isProactiveDisconnect = true;
    if (ChatManager* chat = ChatManager::Instance) chat->DisConnect();
    // Without a connection no disconnect will be reported: straight back.
    RoomServicePump* pump = scene().FindSystem<RoomServicePump>();
    if (!pump || pump->client().state() == ClientState::Disconnected) {
        ReturnToModeChoice();
        return;
    }
    // With a live connection the way back to the mode choice runs through OnDisconnected.
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->DisconnectToServer();
}

void OnlineRoomCanvasController::OnDisconnected(DisconnectCause) {
    if (!Showing()) return;
    Log::Info("OnlineRoomCanvasController()     OnDisconnected()");
    if (ChatManager* chat = ChatManager::Instance) chat->DisConnect();
    MessengerManager* boxes = Boxes();
    // Without a message box there would be no OK button to lead the player back, so that case
    // returns directly, like a chosen exit.
    if (isProactiveDisconnect || !boxes) {
        if (boxes) boxes->Open_TopLite_UImessenger(MessengerType::Popup, "DISCONNECT TO SERVER");
        ReturnToModeChoice();
        return;
    }
    // Open boxes are closed first, so the error stands alone; the mode choice follows only when it
    // is confirmed.
    boxes->Disable_All_UImessenger();
    boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Can't connect to master server! \n Please try again",
                                     [] { ReturnToModeChoice(); });
}

RL_REGISTER_COMPONENT(OnlineRoomCanvasController)

}  // namespace rl
