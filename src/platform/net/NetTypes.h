#pragma once
// The small value types the room client hands to the game: players, rooms, property values,
// remote-call targets and why a connection ended.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/net/StreamValue.h"

namespace rl {

// A custom room property holds a bool, a 32-bit int or a string, nothing else.
using PropertyValue = std::variant<bool, int32_t, std::string>;
// The room's whole property set, by key.
using PropertyTable = std::map<std::string, PropertyValue>;
// One atomic change: every key lands in the same report, in this order.
using PropertyBatch = std::vector<std::pair<std::string, PropertyValue>>;

// Who a remote call reaches.
enum class RpcTarget {
    All,            // every client; the sender runs it at once, the others through the server
    Others,         // every client but the sender
    AllViaServer,   // every client, the sender too, all through the server (one order for everyone)
};

enum class ClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    InLobby,
    Joining,
    InRoom,
    Leaving,
    Disconnecting,
};
const char* ClientStateName(ClientState state);

// Why the connection ended, as the server or the client reports it.
enum class DisconnectCause {
    None,
    DisconnectByClientLogic,  // the game asked for it
    ServerShutdown,
    ConnectionLost,           // nothing heard from the server in time
    ConnectFailed,            // the server never answered
    ProtocolVersion,          // our protocol version is not the server's
    InvalidAppId,             // not this game
    MaxCcuReached,            // the server is full
    IdentityTaken,            // our user id is bound to another install
    Malformed,                // cut off: kept sending what the server cannot read
    Flooding,                 // cut off: kept going over the rate limits
    AddressLimit,             // too many connections from our address
    Refused,                  // the handshake was refused for another reason
    ServerError,
};
const char* DisconnectCauseName(DisconnectCause cause);

// A member of the current room.
struct NetPlayer {
    int32_t actorNumber = 0;  // given by the server, unique in the room, never reused there
    std::string userId;       // the identity the server bound to this client
    bool isMasterClient = false;
    bool isLocal = false;
};

// One public room as the lobby lists it.
struct RoomInfo {
    std::string name;
    int32_t playerCount = 0;
    int32_t maxPlayers = 0;
    bool isOpen = true;
};

struct RoomOptions {
    int32_t maxPlayers = 2;
    bool isVisible = true;  // listed in the lobby; a friend room is not
    bool isOpen = true;
};

// Create and join failures, as the screens are told.
enum class RoomErrorCode {
    None,
    NameTaken,
    NotFound,
    Full,
    Closed,
    InvalidName,
    NotConnected,
    LimitReached,    // the server holds as many rooms as it will
    TooManyGuesses,  // too many joins of rooms that do not exist
    Kicked,          // the room's master sent this player away a short while ago
    RateLimited,
    AlreadyInRoom,
    Busy,  // an operation of the same kind is still on its way
};
const char* RoomErrorText(RoomErrorCode code);

}  // namespace rl
