#pragma once
// What `revline-bot play --chat TEXT` says: TEXT on the world channel while the bot hosts (its
// own chat connection, serviced beside the room), and TEXT in the room once the other player
// is in, as a room chat message line under the bot's name.
#include <memory>
#include <string>

#include "BotChatter.h"
#include "platform/net/RoomClient.h"

namespace rl::bot {

class BotChatAnnouncer {
public:
    BotChatAnnouncer(ServerAddress server, std::string playerName, int nationIndex, std::string text);

    // Call every loop while hosting: connects, subscribes to "WORLD", publishes once, then
    // disconnects (chat lives beside the room list only).
    void ServiceWorld();
    bool saidOnWorld() const { return saidOnWorld_; }
    // Once the other player has joined: the room chat line, once, cleaned of the game's banned
    // substrings as a player's typing is. False while it cannot be sent. A game shows room lines
    // only on its open in-room screen, which has written its snapshot property by then: call
    // this after that property arrived.
    bool SayInRoom(RoomClient& room);
    bool saidInRoom() const { return saidInRoom_; }
    // Stops the world chat connection (on joining a room, as the game does).
    void LeaveWorld();

private:
    ServerAddress server_;
    std::string name_, text_;
    int nationIndex_ = 0;
    std::unique_ptr<BotChatter> chatter_;
    bool subscribing_ = false, saidOnWorld_ = false, saidInRoom_ = false;
};

}  // namespace rl::bot
