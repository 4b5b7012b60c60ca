#pragma once
// `revline-bot play`: the real game, headless, as a second player. It loads the game's own
// scene with its own save folder, presses the room screens' operations (create or join a
// public or friend room, set the stake, ready, start) and rides every race with one of the
// built-in drivers. One JSON line per race; a friend host prints its room id first.
#include <string>

#include "platform/net/RoomServiceSettingsSO.h"

namespace rl::bot {

struct PlayCommandOptions {
    ServerAddress server;
    std::string dataDir;        // the bot's own save folder ("": a fresh temporary one)
    std::string host;           // "public" or "friend"; "" when joining
    std::string join;           // "public" (the first waiting room) or a friend room id
    int bike = -1;              // catalogue index to race; -1 keeps the save's
    std::string driver = "builtin:good";
    int bet = 0;                // the master's stake in coins
    int races = 1;
    double leaveAfter = -1.0;   // seconds into the first race to leave the room; < 0: never
    std::string name;           // player name; "" keeps the save's
    int nation = -1;            // nation index; -1 keeps the save's
    double timeoutSeconds = 180.0;
    std::string chat;           // said on the world channel before hosting, and in each room once the other is in
    bool json = true;
    std::string trace;          // where the riders were each frame of a race ("": not written)
    // Quick matches instead of a room of our choosing (`revline-bot ranked`): the server picks
    // the opponent, distance and stake; each line also tells the rating before and after.
    bool ranked = false;
};

// 0 when every race was run (or the bot left as asked); 1 on a failure (told on stderr).
int RunPlayCommand(const PlayCommandOptions& options);

}  // namespace rl::bot
