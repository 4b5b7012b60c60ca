#pragma once
// `revline-bot chat`: one chat user on a channel, saying something and printing what it hears,
// the way the game's chat panel would show it; or, with a room id, the same in a friend room.
#include <string>

#include "platform/net/RoomServiceSettingsSO.h"

namespace rl::bot {

struct ChatCommandOptions {
    ServerAddress server;
    std::string channel = "WORLD";
    std::string say;          // "" : only listen
    int repeat = 1;           // how many times to say it, back to back (no client-side guard)
    double listenSeconds = 3.0;
    std::string name = "Bot";
    int nationIndex = 0;
    bool json = false;
    // The identity the record claims; "" for the bot's own user id (set it to try a forgery).
    std::string authValues;
    // Room chat instead: host the friend room of this id, say the text there once another
    // player is in, and print the room's lines until the listening time is over.
    std::string room;
    // Past the listening time, listen on (a minute at most) until this many lines were heard.
    int untilLines = 0;
};

// 0 when it connected, subscribed and (if asked to) published; 1 otherwise.
int RunChatCommand(const ChatCommandOptions& options);

}  // namespace rl::bot
