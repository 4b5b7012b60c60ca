/*
 * Runs the screen where two players agree on a race before it starts. Button handlers mostly write
 * to the room's property table; ApplyRoomProperties then reads the whole table back into the
 * widgets and the local match information, both on each reported change and at the end of
 * RefreshUI. Starting and kicking are one-time events, so they travel as remote calls through the
 * NetworkView instead. The room callbacks stay registered from Awake to OnDestroy, so each one
 * first checks that the in-room state is showing. Leaving sends a request first, and the change of
 * screen follows in OnLeftRoom.
 */
#include "online/InRoomMainStateController.h"

#include <algorithm>

#include "chat/RoomChat.h"
#include "chat/RoomChatPannel.h"
#include "economy/DistanceSO.h"
#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/TrackSO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "online/ChangeBetsPanelManager.h"
#include "online/ChangeDistancePannelManager.h"
#include "online/InRoomPlayerShowingInformations.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {

namespace {

// A null object is skipped, so handlers can pass scene references without checking that they are
// wired.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetText(Text* label, const std::string& text) {
    if (label) label->text = text;
}

UI_FXsound* Sounds() { return UI_FXsound::Instance; }

// Null means either that the key is absent or that it holds another type, since std::get_if
// rejects a mismatch; a bet stored as text therefore counts as not reported. The result points
// into the table, so it must not be kept after the table changes.
template <class T>
const T* PropertyAs(const PropertyTable& table, const char* key) {
    const auto it = table.find(key);
    return it == table.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

// A missing view stops only start and kick. The callback registration below still happens, so
// properties, joins and leaves keep working.
void InRoomMainStateController::Awake() {
    view_ = gameObject().GetComponent<NetworkView>();
    if (!view_) {
        Log::Error("InRoomMainStateController: no NetworkView on \"" + gameObject().name() + "\"; start and kick cannot travel");
    } else {
        // Only the room's master may start the race or send the other player away.
        view_->RegisterRemoteCall(kStartMatchCall, [this](const StreamValues&, const NetPlayer& sender) {
            if (sender.isMasterClient) ReceiveStartMatchSignal();
            else Log::Error("InRoomMainStateController: a start call from a player who is not the master was ignored");
        });
        view_->RegisterRemoteCall(kKickCall, [this](const StreamValues&, const NetPlayer& sender) {
            // The kick is sent to the others only; the isLocal test also keeps the master from
            // leaving if its own call should reach it.
            if (sender.isMasterClient && !sender.isLocal) ReceiveKickSignal();
        });
    }
    // The client is remembered so that OnDestroy can tell whether the pump still holds the one
    // this object registered with.
    listening_ = &scene().System<RoomServicePump>().client();
    listening_->AddCallbackTarget(this);
}

void InRoomMainStateController::Start() {
    WireClick(ReadyButton, [this] { OnReadyButton(); });
    WireClick(StartRaceButton, [this] { OnStartRaceButton(); });
    WireClick(KickButton, [this] { OnKickButton(); });
    WireClick(ExitRoomButton, [this] { OnExitRoomButton(); });
    WireClick(ChangeDistanceButton, [this] { OnChangeDistanceButton(); });
    WireClick(ChangeBetButton, [this] { OnChangeBetButton(); });
}

void InRoomMainStateController::OnDestroy() {
    // The pump's client may have been replaced (tests, tools) or be gone with the scene.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

// Looked up afresh on each call instead of reusing listening_, so requests go to the pump's
// current client. Null when the scene has no pump; callers test for it.
RoomClient* InRoomMainStateController::room() const {
    RoomServicePump* pump = scene().FindSystem<RoomServicePump>();
    return pump ? &pump->client() : nullptr;
}

// The role comes from the local match information, which must be set before this screen opens.
// Without that information the answer is false and the master's handlers do nothing.
bool InRoomMainStateController::isMaster() const {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->isMaster;
}

bool InRoomMainStateController::InRoomState() const {
    return CanvasManager::Instance && CanvasManager::Instance->mainState == MainState::InRoomState;
}

// --- opening -------------------------------------------------------------------------------

void InRoomMainStateController::RefreshMainState() {
    // The content is hidden until the delayed step below has moved the camera, so the old contents
    // don't show during the transition.
    Show(ContentPanel, false);
    if (UI_FXsound* sounds = Sounds()) sounds->PlayTranssisionSlideSound(TranssisionSlideFXsoundDelayTime);
    Invoke(OpenStateDelayTimes, [this] {
        if (CanvasManager* canvas = CanvasManager::Instance) canvas->Set_StateCamera_To_InRoom();
        if (UI_FXsound* sounds = Sounds()) sounds->TurnOnThemeMusic(ThemeMusicTurnOnDelayTime);
        Show(ContentPanel, true);
        if (RoomChatPannel* chat = RoomChatPannelUI ? RoomChatPannelUI->GetComponentInChildren<RoomChatPannel>() : nullptr)
            chat->ClearMessengerLists();
        // Comes last because it publishes this player to the room as well as filling the screen.
        RefreshUI();
    });
}

// Meant for entering a room, not for repainting: when the master runs it, readiness, distance and
// bet are written back to their starting values. To redraw from what the room already holds, use
// ApplyRoomProperties.
void InRoomMainStateController::RefreshUI() {
    const RoomServiceConnector* connector = RoomServiceConnector::Instance;
    auto match = InMatchInformationSO::GetLocalFile();
    if (match && match->isFriendRoom && connector)
        SetText(HeaderLabelText, "<b>ROOM ID:</b> " + connector->RoomID);
    else
        SetText(HeaderLabelText, "ONLINE BATTLE");

    // Start and Ready must begin hidden because ApplyRoomProperties touches them only once the
    // readiness property exists.
    for (GameObject* o : {KickButton, StartRaceButton, ReadyButton, ChangeDistancePanel, ChangeBetPanel}) Show(o, false);
    if (match) match->networkType = NetworkType::NetworkRace;
    // A deliberate exit from an earlier room must not silence the notice if this room is lost.
    isProactiveDisconnect_ = false;
    if (masterShowingInformations) masterShowingInformations->ClearUI();
    if (ocShowingInformation) ocShowingInformation->ClearUI();

    RoomClient* client = room();
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    // With no save system the snapshot is empty text, which ApplyPackage shows as an empty card.
    const std::string snapshot = save ? save->getNetworkPackageData().ToJson() : std::string();
    // Only the master sets distance and bet, and not in a quick match, whose distance and stake
    // the server chose: no one is offered the buttons the server would refuse.
    const bool canChange = isMaster() && !(client && client->InQuickMatchRoom());
    Show(ChangeDistanceButton, canChange);
    Show(ChangeBetButton, canChange);
    if (isMaster()) {
        if (match) match->SetRandomDaytime();
        auto tracks = TrackSO::GetLocalFile();
        // An empty or missing track list gives index 0. The number is clamped again when it is
        // read back, against the reader's own list.
        const int32_t track = tracks && tracks->Length() > 0 ? Random::Range(0, tracks->Length()) : 0;
        // The master publishes all the shared starting values in one request: nobody ready,
        // distance index 1 and no stake. Index 1 is the second entry; on a list of one, the clamp
        // on reading turns it into 0.
        if (client)
            client->SetCustomProperties({{kMasterPackageKey, snapshot},
                                         {kInRoomReadyKey, false},
                                         {kInGameReadyKey, false},
                                         {kTrackIndexKey, track},
                                         {kDaytimeKey, match ? match->GetDaytimeValue() : 0},
                                         {kDistanceIndexKey, 1},
                                         {kBetsKey, 0}});
    } else if (client) {
        // The joining player publishes only its own snapshot and its in-game flag, leaving the
        // master's track, distance and bet as they are.
        client->SetCustomProperties({{kOcPackageKey, snapshot}, {kInGameReadyKey, false}});
    }
    // Someone joining an existing room sees the values already in the table at once, without
    // waiting for the next change.
    ApplyRoomProperties();
}

// --- the room's properties -----------------------------------------------------------------

void InRoomMainStateController::OnRoomPropertiesUpdate(const PropertyTable&) {
    // The changed subset is ignored and the full table applied again. Updates skipped while
    // another screen was up are therefore picked up by RefreshUI.
    if (InRoomState()) ApplyRoomProperties();
}

void InRoomMainStateController::ApplyPackage(const char* key, bool isMasterCard) {
    RoomClient* client = room();
    auto match = InMatchInformationSO::GetLocalFile();
    InRoomPlayerShowingInformations* card = isMasterCard ? masterShowingInformations : ocShowingInformation;
    const std::string* text = client ? PropertyAs<std::string>(client->roomProperties(), key) : nullptr;
    // Empty text is how the master marks a departed opponent, so it is handled like a missing key.
    // Only the card is cleared; the snapshot in the match information is left alone.
    if (!text || text->empty()) {
        if (card) card->ClearUI();
        return;
    }
    std::optional<NetworkPackageData> data = NetworkPackageData::FromJson(*text);
    if (!data) return;  // not a snapshot: the card keeps what it shows
    // The conditional yields the field itself, not a copy, so the assignment lands in the chosen
    // player's snapshot.
    if (match) (isMasterCard ? match->master_networkPackageData : match->Oc_networkPackageData) = *data;
    if (card) card->SetUI(*data);
}

// Each value is handled on its own: a key that is absent or of the wrong type leaves its label and
// match value as they were. It can be run repeatedly, since it only reads the table and sends
// nothing.
void InRoomMainStateController::ApplyRoomProperties() {
    RoomClient* client = room();
    auto match = InMatchInformationSO::GetLocalFile();
    if (!client) return;
    const PropertyTable& properties = client->roomProperties();
    ApplyPackage(kMasterPackageKey, true);
    ApplyPackage(kOcPackageKey, false);
    // Kick is for a player who is there: alone in the room the master has nobody to send away.
    const std::string* opponent = PropertyAs<std::string>(properties, kOcPackageKey);
    Show(KickButton, isMaster() && opponent && !opponent->empty() && client->players().size() >= 2);
    // The cards and the Kick button need no match information; everything below does.
    if (!match) return;

    if (const int32_t* track = PropertyAs<int32_t>(properties, kTrackIndexKey)) {
        auto tracks = TrackSO::GetLocalFile();
        // With 5 tracks, a reported 7 becomes 4 and -2 becomes 0. The length test comes first
        // because std::clamp requires its upper bound not to be below its lower one.
        match->trackIndex = tracks && tracks->Length() > 0 ? std::clamp(*track, 0, tracks->Length() - 1) : 0;
    }
    if (const int32_t* daytime = PropertyAs<int32_t>(properties, kDaytimeKey)) match->SetDaytimeWithValue(*daytime);
    if (const int32_t* distance = PropertyAs<int32_t>(properties, kDistanceIndexKey)) {
        auto distances = DistanceSO::GetLocalFile();
        const int count = distances ? int(distances->distanceItems.size()) : 0;
        // The list sizes may differ between clients, so the index is fitted to this one: with 4
        // distances, 9 becomes 3. The label below relies on this to index the list.
        match->distanceIndex = count > 0 ? std::clamp(*distance, 0, count - 1) : 0;
        if (count > 0)
            SetText(trackDistanceLabel, FormatFloat(distances->distanceItems[size_t(match->distanceIndex)].distanceValue) + "m");
    }
    if (const int32_t* bets = PropertyAs<int32_t>(properties, kBetsKey)) {
        // The other client's number: a stake below nothing or above the highest would move
        // coins the wrong way or past the rules.
        match->setBetValue(std::clamp(*bets, 0, std::max(0, match->maxBet())));
        // The label reads the stake back from the match instead of printing the raw property. With
        // a highest stake of 5000, a reported 9000 is passed on as 5000.
        SetText(betValueText, GameMathf::ToMoneyString(match->getBetValue().value_or(0)));
    }
    // One flag drives both screens. While false, the opponent sees Ready and the master is told to
    // wait; once true, the master sees Start and the opponent waits.
    if (const bool* ready = PropertyAs<bool>(properties, kInRoomReadyKey)) {
        Show(ReadyTick, *ready);
        if (isMaster()) {
            Show(ReadyButton, false);
            Show(StartRaceButton, *ready);
            SetText(RoomMessenger, *ready ? "" : "Wait for client ready");
        } else {
            Show(StartRaceButton, false);
            Show(ReadyButton, !*ready);
            SetText(RoomMessenger, *ready ? "Wait for master Start Race" : "");
        }
    }
}

// --- the opponent's ready and the master's start ----------------------------------------------

void InRoomMainStateController::OnReadyButton() {
    auto match = InMatchInformationSO::GetLocalFile();
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    if (!match || !save) return;
    const int64_t bet = match->getBetValue().value_or(0);
    // Having exactly the stake is enough: 500 coins can ready for a bet of 500.
    if (save->playerData().getMoney() < bet) {
        const std::string money = GameMathf::ToMoneyString(bet);
        if (MessengerManager* messenger = MessengerManager::Instance)
            messenger->Open_SingleOk_UImessenger(MessengerType::Warning, "YOU CAN'T READY RIGHT NOW",
                                                 "You not have enough <b>" + money + " coin</b>.");
        if (RoomChat* chat = RoomChat::Instance) chat->SendNotEnoughCoinsMessage(bet);
        // Ready stays hidden until the properties are next applied with readiness false, for
        // example after the master lowers the bet.
        Show(ReadyButton, false);
        return;
    }
    if (UI_FXsound* sounds = Sounds()) sounds->Play_OKmessengerButton();
    // Only a request: the tick and the buttons change when the room reports the new value.
    if (RoomClient* client = room()) client->SetCustomProperties({{kInRoomReadyKey, true}});
}

void InRoomMainStateController::OnStartRaceButton() {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayStartButtonSound();
    // The busy label stays up until the start call comes back, or until OnRequestRefused closes
    // it.
    if (MessengerManager* messenger = MessengerManager::Instance) messenger->Open_SingleLabel_UImessenger("Start race...");
    // The call comes back to the sender too, so the master pays its stake in
    // ReceiveStartMatchSignal like the opponent. Taking it here as well would charge the master
    // twice.
    if (view_) view_->RPC(kStartMatchCall, RpcTarget::AllViaServer);
}

void InRoomMainStateController::ReceiveStartMatchSignal() {
    // Both players pay the stake now; the winner gets twice it back.
    auto match = InMatchInformationSO::GetLocalFile();
    // The stake is widened to 64 bits before it is negated; a bet of 300 adds -300.
    if (SaveLoadSystem* save = SaveLoadSystem::Instance; save && match)
        save->AddMoney(-int64_t(match->getBetValue().value_or(0)));
    if (MessengerManager* messenger = MessengerManager::Instance) messenger->Disable_All_UImessenger();
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_GamePlay();
}

// --- kick and leaving --------------------------------------------------------------------------

void InRoomMainStateController::OnKickButton() {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayCanvasButtonSound();
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_OkCancel_UImessenger(MessengerType::Question, "KICK PLAYER", "Are you sure to leave out this player?",
                                             [this] {
                                                 // Runs only after OK is pressed. The other client
                                                 // then leaves by itself; nothing is removed from
                                                 // this side.
                                                 if (view_) view_->RPC(kKickCall, RpcTarget::Others);
                                             });
}

// The proactive flag stays false here, so OnLeftRoom shows the kicked player a notice before going
// back.
void InRoomMainStateController::ReceiveKickSignal() {
    if (!InRoomState()) return;
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->LeaveRoom();
}

void InRoomMainStateController::OnExitRoomButton() {
    if (UI_FXsound* sounds = Sounds()) sounds->Play_CANCELmessengerButton();
    // Must be set before LeaveRoom, because OnLeftRoom reads it to choose between leaving silently
    // and showing the notice.
    isProactiveDisconnect_ = true;
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->LeaveRoom();
}

void InRoomMainStateController::LeaveAction() {
    CanvasManager* canvas = CanvasManager::Instance;
    if (!canvas) return;
    canvas->isCanChangeMainState = true;
    canvas->SetMainState_To_Play();
}

void InRoomMainStateController::OnLeftRoom() {
    if (!InRoomState()) return;
    MessengerManager* messenger = MessengerManager::Instance;
    if (messenger) messenger->Disable_All_UImessenger();
    // Without a messenger there would be no OK button to press, and the player would be stuck
    // here, so the screen changes at once.
    if (isProactiveDisconnect_ || !messenger) {
        LeaveAction();
        return;
    }
    messenger->Open_SingleOk_UImessenger(MessengerType::Error, "MESSENGER:",
                                         "Master has leave this room! \n You will be return To lobby!",
                                         [this] { LeaveAction(); });
}

void InRoomMainStateController::OnPlayerLeftRoom(const NetPlayer&) {
    if (!InRoomState()) return;
    Log::Info("InRoomMainStateController: the other player left the room");
    // The room is for two, so when the player who stays is not the master, the master has gone.
    // This client leaves too instead of carrying on alone.
    if (!isMaster()) {
        if (MessengerManager* messenger = MessengerManager::Instance)
            messenger->Open_TopLite_UImessenger(MessengerType::Error, "MASTER PLAYER HAS DISCONNECTED.");
        if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->LeaveRoom();
        return;
    }
    Show(KickButton, false);
    // The empty snapshot clears the opponent's card, and the cleared readiness hides Start, so a
    // newcomer has to press Ready again. Both go in one request, so neither is applied without the
    // other.
    if (RoomClient* client = room()) client->SetCustomProperties({{kOcPackageKey, std::string()}, {kInRoomReadyKey, false}});
}

void InRoomMainStateController::OnPlayerEnteredRoom(const NetPlayer&) {
    // Only a greeting: the newcomer's card appears once its own snapshot property is reported.
    if (!InRoomState() || !isMaster()) return;
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_TopLite_UImessenger(MessengerType::Notification, "CLIENT JOINED!");
}

void InRoomMainStateController::OnDisconnected(DisconnectCause) {
    if (!InRoomState()) return;
    Log::Info("InRoomMainStateController: disconnected from the room service");
    // The screen changes without waiting for OK, unlike in OnLeftRoom; the message is opened
    // afterwards, over the play menu.
    if (CanvasManager* canvas = CanvasManager::Instance) {
        canvas->isCanChangeMainState = true;
        canvas->SetMainState_To_Play();
    }
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Lost connected to master server!");
}

// A start the server turned down (the opponent's readiness had just been cleared) must not
// leave the busy label up for good; the Start button shows again with the next readiness.
void InRoomMainStateController::OnRequestRefused(const std::string& request, const std::string& cause) {
    // Refused property writes are passed over because their handlers put up no busy label.
    if (!InRoomState() || request != "CallRpc") return;
    Log::Info("InRoomMainStateController: the start was refused (" + cause + ")");
    if (MessengerManager* messenger = MessengerManager::Instance) messenger->Close_SingleLabel_UImessenger();
}

// --- distance and bet (the master's) -------------------------------------------------------------

void InRoomMainStateController::OnChangeDistanceButton() {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayCanvasButtonSound();
    Show(ChangeDistancePanel, true);
    if (auto* panel = ChangeDistancePanel ? ChangeDistancePanel->GetComponent<ChangeDistancePannelManager>() : nullptr)
        panel->RefreshUI();
}

void InRoomMainStateController::OnChangeDistance(int distanceIndex) {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayItemButtonSound();
    // New terms need new consent, so readiness is cleared in the same request. Unlike the bet, the
    // distance is not compared with the current one: picking the same entry also clears readiness.
    if (RoomClient* client = room()) client->SetCustomProperties({{kDistanceIndexKey, distanceIndex}, {kInRoomReadyKey, false}});
    CloseChangeDistancePanel();
}

void InRoomMainStateController::CloseChangeDistancePanel() { Show(ChangeDistancePanel, false); }

void InRoomMainStateController::OnChangeBetButton() {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayCanvasButtonSound();
    Show(ChangeBetPanel, true);
    if (auto* panel = ChangeBetPanel ? ChangeBetPanel->GetComponent<ChangeBetsPanelManager>() : nullptr) panel->RefreshUI();
}

void InRoomMainStateController::OnChangeBet(int betValue) {
    if (!isMaster()) return;
    if (UI_FXsound* sounds = Sounds()) sounds->PlayItemButtonSound();
    auto match = InMatchInformationSO::GetLocalFile();
    // Applying an unchanged bet writes nothing, so an opponent who is already ready stays ready.
    if (match && match->getBetValue().value_or(0) == betValue) {
        Log::Info("Bet is not change.");
    } else if (RoomClient* client = room()) {
        client->SetCustomProperties({{kBetsKey, betValue}, {kInRoomReadyKey, false}});
    }
    // The panel closes whether or not the bet changed.
    CloseChangeBetPannel();
}

void InRoomMainStateController::CloseChangeBetPannel() { Show(ChangeBetPanel, false); }

void InRoomMainStateController::OnReceivedRoomMessage(const std::string& messJson) {
    // Chat that arrives while another screen is showing is dropped, not queued.
    if (!InRoomState()) return;
    if (RoomChatPannel* chat = RoomChatPannelUI ? RoomChatPannelUI->GetComponentInChildren<RoomChatPannel>() : nullptr)
        chat->OnReceivedMessage(messJson);
}

RL_REGISTER_COMPONENT(InRoomMainStateController)

}  // namespace rl
