#pragma once
// Room chat: one formatted line per remote call "ReceiveRoomChatMessage" on this object's
// networked view (a scene view, the same on both clients), shown on the in-room screen's
// room chat panel. Players' messages go under a burst guard; the game's notices (a fall, a
// finish) share the channel and are held back while the guard blocks.
//
// What the other client sends is never trusted: every received line is read back into one of
// the shapes the game sends and drawn again from its parts, so typed markup is shown as text.
#include <optional>
#include <string>

#include "chat/ChatSpamGuard.h"
#include "platform/net/NetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class RoomChatPannel;

class RoomChat : public Component, public SceneInstance<RoomChat> {
    RL_COMPONENT(RoomChat)
public:
    static constexpr const char* kRemoteCallName = "ReceiveRoomChatMessage";
    // The view id the scene gives this object's NetworkView; revline-bot speaks to it too.
    static constexpr int kSceneViewId = 7;
    // Notice texts of the race.
    static constexpr const char* kFinishNotice = "has crossed the finish line!";
    static constexpr const char* kFalldownNotice = "has fallendown...";

    RoomChatPannel* roomChatPannel = nullptr;
    ChatSpamGuard spamGuard;

    // A message line under the local player's name, subject to the burst guard.
    void SendRoomChatMessage(const std::string& chatMessage);
    // A notice line under the local player's name; nothing is sent while the guard blocks.
    void SendRoomNotification(const std::string& chatMessage);
    // The message a player sends when its coins cannot cover the bet (the game's own markup,
    // so it goes through here: SendRoomChatMessage shows whatever it is given as typed).
    void SendNotEnoughCoinsMessage(long long bet);
    // Creating or joining a room allows sending again with a fresh count.
    void ResetSpamGuard() { spamGuard.Reset(); }
    // The receiver: shown only while the in-room screen is the main state.
    void ReceiveRoomChatMessage(const std::string& chatMessage);
    // Lines dropped: of the wrong shape, under a name that is not their sender's, or arriving
    // away from the in-room screen.
    int droppedLines() const { return droppedLines_; }

    void Awake() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("roomChatPannel", roomChatPannel);
        v("MessengerLimitOnTime", spamGuard.MessengerLimitOnTime);
        v("CheckSpamTimes", spamGuard.CheckSpamTimes);
        v("WaitTimeToCountinueSendMessenger", spamGuard.WaitTimeToCountinueSendMessenger);
    }

private:
    void SendMessageLine(const std::string& line);
    void SendLine(const std::string& line);
    static std::string LocalPlayerName();
    // The name a line from `sender` must carry: the name in that player's snapshot in the room.
    std::optional<std::string> SenderName(const NetPlayer& sender);

    int droppedLines_ = 0;
};

}  // namespace rl
