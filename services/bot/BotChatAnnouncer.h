#pragma once
// A client-layer bot's room chat (`revline-bot chat --room`): its text as one room chat message
// line under its name, built and cleaned the way the game does it.
#include <string>

#include "platform/net/RoomClient.h"

namespace rl::bot {

class BotChatAnnouncer {
public:
    BotChatAnnouncer(std::string playerName, std::string text);

    // Once the other player has joined: the room chat line, once, cleaned of the game's banned
    // substrings as a player's typing is. False while it cannot be sent. A game shows room lines
    // only on its open in-room screen, which has written its snapshot property by then: call
    // this after that property arrived.
    bool SayInRoom(RoomClient& room);
    bool saidInRoom() const { return saidInRoom_; }

private:
    std::string name_, text_;
    bool saidInRoom_ = false;
};

}  // namespace rl::bot
