#pragma once
// The lines of the room chat. Names and typed messages are put in as literal text, so a line
// shows them as typed; the game's own markup is only the frame around them.
//
// The other client builds the lines it sends, so a received line is trusted only in one of
// the shapes below; any other text is shown whole, as plain characters.
#include <string>
#include <string_view>

namespace rl::RoomChatLine {

// "<color=#FFAA00><b>" name "</b></color>\n" message
std::string Message(std::string_view playerName, std::string_view message);
// The coins message of a player who cannot cover the bet, sent as a message (under its name).
std::string NotEnoughCoins(std::string_view playerName, long long bet);
// "<size=16><i><b>" name "</b> " notice "</i></size>", for the game's race notices only.
std::string Notice(std::string_view playerName, std::string_view notice);

// The markup of the coins message's body.
std::string NotEnoughCoinsBody(long long bet);
bool IsKnownNotice(std::string_view notice);

// A received line made safe to show: itself when it has one of the shapes above, otherwise
// its characters as plain text.
std::string ForDisplay(std::string_view line);
// Whether a line of one of the shapes above carries `playerName` as its name: the other client
// writes the name itself, so the receiver holds it against the sender's own snapshot.
bool IsFrom(std::string_view line, std::string_view playerName);

}  // namespace rl::RoomChatLine
