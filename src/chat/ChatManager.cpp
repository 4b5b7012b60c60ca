/*
 * Runs one current chat client and passes its events on to the panels. Connect builds the client,
 * Update services it, and the callbacks below set isConnected and the channel. A client that is
 * replaced, disconnected or fails to start moves to retired_, and the next Update destroys it
 * outside its own call stack. Subscribing and sending share currentChannelName_, so a message goes
 * to the channel subscribed last.
 */
#include "chat/ChatManager.h"

#include "chat/BasicMessengerType.h"
#include "chat/ChatPannelManager.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/NationListSO.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

RL_REGISTER_COMPONENT(ChatManager)

namespace {

// Null while no save system exists; callers must check before reading the profile.
const PlayerData* Profile() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    return saves ? &saves->playerData() : nullptr;
}

}  // namespace

std::string ChatManager::NationChannelName() {
    const PlayerData* profile = Profile();
    const auto nations = NationListSO::GetLocalFile();
    // Without a profile the lookup uses nation 0. If the list or the item is missing, the nation
    // channel falls back to the world channel's name.
    const NationItem* nation = nations ? nations->getNationItem(profile ? profile->NationIndex : 0) : nullptr;
    return nation ? nation->NationLabel : kWorldChannelName;
}

// Replaces the current client with a new one. Settings, profile and token are all required, and a
// missing one is handled like a connection that failed to start.
void ChatManager::Connect() {
    const PlayerData* profile = Profile();
    const auto settings = RoomServiceSettingsSO::GetLocalFile();
    std::string error;
    const std::optional<std::string> token = IdentityToken::LoadOrCreate(error);
    if (!token) Log::Error("Chat: no identity token: " + error);
    // A client that is still delivering its last notification is kept until Update.
    if (chatClient) retired_.push_back(std::move(chatClient));
    isConnected = false;
    chatClient = std::make_unique<ChatClient>(this, linkFactory);
    if (!profile || !settings || !token || !chatClient->Connect(*settings, profile->AuthValues, *token)) {
        // Nothing will ever answer this client: the panels hear of it as a failed connection.
        Log::Error("Chat: can't start a connection to the chat server");
        // The move leaves chatClient null, so Update has nothing to service and SendMessenger
        // refuses until another Connect.
        retired_.push_back(std::move(chatClient));
        isConnected = false;
        Event_OnDisconnectToServer.Invoke();
    }
}

void ChatManager::DisConnect() {
    // Only asks the client to disconnect; isConnected stays true until OnDisconnected runs.
    if (isConnected && chatClient) chatClient->Disconnect();
}

void ChatManager::SetChannelTo(ChatChannel channel) {
    currentChatChannel = channel;
    SubscribeCurrentChannel();
}

void ChatManager::SubscribeCurrentChannel() {
    if (!chatClient) return;
    // The old channel must be left before currentChannelName_ is overwritten, as that is the only
    // record of what was subscribed. On the first call the name is still empty.
    chatClient->Unsubscribe({currentChannelName_});
    currentChannelName_ = currentChatChannel == ChatChannel::Nation ? NationChannelName() : kWorldChannelName;
    chatClient->Subscribe(currentChannelName_, -1);
    Event_OnSetChannel.Invoke();
}

void ChatManager::SendMessenger(const std::string& text) {
    const PlayerData* profile = Profile();
    // A refused text is not queued: the player gets the box and has to send again.
    if (!spamGuard.canSendMess || !isConnected || !chatClient || !profile) {
        OpenTooManyBox();
        return;
    }
    chatClient->PublishMessage(currentChannelName_, BasicMessengerType(*profile, text).ToJson());
    // Counted after publishing, so the message that reaches the limit still goes out. With limit 4
    // and a 1.5 s window, a message after a pause sets the count to 0, four quick ones raise it to
    // 4, and that fifth message starts the 6 s block.
    if (spamGuard.CountSent()) {
        Invoke(spamGuard.WaitTimeToCountinueSendMessenger, [this] { spamGuard.EndBlock(); });
    }
}

void ChatManager::OpenTooManyBox() {
    if (MessengerManager* boxes = MessengerManager::Instance)
        boxes->Open_SingleOk_UImessenger(MessengerType::Notification, "YOU SENT TOO MANY MESSENGES",
                                         "Wait a few seconds to continue sending messeges later!");
}

void ChatManager::Update() {
    spamGuard.Tick(time().deltaTime);
    // Must come before Service: a client retired by a callback during Service then lives until the
    // next Update, when its call has returned.
    retired_.clear();
    if (chatClient) chatClient->Service();
}

// Each new connection starts on the world channel with a fresh spam count, whatever was chosen
// before.
void ChatManager::OnConnected() {
    Log::Info("CHAT SERVER CONNECTED");
    Event_OnConnectedToServer.Invoke();
    currentChatChannel = ChatChannel::World;
    isConnected = true;
    SubscribeCurrentChannel();
    spamGuard.Reset();
    const CanvasManager* canvas = CanvasManager::Instance;
    // Comes after isConnected is set, because DisConnect does nothing while it is false.
    if (!canvas || canvas->mainState != MainState::PlayState) DisConnect();
}

void ChatManager::OnDisconnected(DisconnectCause) {
    Log::Info("---  DISCONNECT TO CHAT SERVER ---");
    Event_OnDisconnectToServer.Invoke();
    // The client is inside its own Service call: it goes at the next Update.
    if (chatClient) retired_.push_back(std::move(chatClient));
    isConnected = false;
}

void ChatManager::OnGetMessages(const std::string&, const std::vector<std::string>& senders,
                                const std::vector<std::string>& messages) {
    // Messages and senders are paired by index. A message without a sender gets an empty id, and
    // the panel then keeps the id written in the record.
    for (size_t i = 0; i < messages.size(); ++i) {
        // The server stamps every message with its sender's bound user id; a record can claim
        // any identity, the stamp cannot be forged.
        const std::string sender = i < senders.size() ? senders[i] : std::string();
        for (ChatPannelManager* panel : chatPannelManagers)
            if (panel) panel->OnReceivedMessenger(messages[i], sender);
    }
}

void ChatManager::OnUserSubscribed(const std::string& channel, const std::string& userId) {
    Log::Info("OnUserSubscribed: channel=\"" + channel + "\" userId=\"" + userId + "\"");
}

void ChatManager::OnUserUnsubscribed(const std::string& channel, const std::string& userId) {
    Log::Info("OnUserUnsubscribed: channel=\"" + channel + "\" userId=\"" + userId + "\"");
}

}  // namespace rl
