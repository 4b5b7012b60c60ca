/*
 * Turns the client's state, disconnect cause and room error codes into text. States and causes
 * give back their enumerator's own name, while room errors give a phrase a player can read. The
 * functions keep no state and return string literals, so the pointers stay valid for the whole run
 * and must not be freed.
 */
#include "platform/net/NetTypes.h"

namespace rl {

const char* ClientStateName(ClientState state) {
    switch (state) {
        case ClientState::Disconnected: return "Disconnected";
        case ClientState::Connecting: return "Connecting";
        case ClientState::ConnectedToMaster: return "ConnectedToMaster";
        case ClientState::InLobby: return "InLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::InRoom: return "InRoom";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value that matches no case, such as a number cast to the enum. With no
    // default label in the switch, a compiler that checks enum switches can point out an
    // enumerator added without a name here.
    return "Unknown";
}

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
        case DisconnectCause::ServerShutdown: return "ServerShutdown";
        case DisconnectCause::ConnectionLost: return "ConnectionLost";
        case DisconnectCause::ConnectFailed: return "ConnectFailed";
        case DisconnectCause::ProtocolVersion: return "ProtocolVersion";
        case DisconnectCause::InvalidAppId: return "InvalidAppId";
        case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
        case DisconnectCause::IdentityTaken: return "IdentityTaken";
        case DisconnectCause::Malformed: return "Malformed";
        case DisconnectCause::Flooding: return "Flooding";
        case DisconnectCause::AddressLimit: return "AddressLimit";
        case DisconnectCause::Refused: return "Refused";
        case DisconnectCause::ServerError: return "ServerError";
    }
    // The same fallback for a cause outside the list, so the result is never null and can go
    // straight into a message.
    return "Unknown";
}

// The phrases start in lower case and have no full stop, so they fit after a prefix, as in "cannot
// join: the room is full".
const char* RoomErrorText(RoomErrorCode code) {
    switch (code) {
        case RoomErrorCode::None: return "";
        case RoomErrorCode::NameTaken: return "a room of that name exists";
        case RoomErrorCode::NotFound: return "no room of that name";
        case RoomErrorCode::Full: return "the room is full";
        case RoomErrorCode::Closed: return "the room is closed";
        case RoomErrorCode::InvalidName: return "the room name is not allowed";
        case RoomErrorCode::NotConnected: return "not connected to the room service";
        case RoomErrorCode::LimitReached: return "the server holds as many rooms as it will";
        case RoomErrorCode::TooManyGuesses: return "too many room ids tried";
        case RoomErrorCode::Kicked: return "the master sent you away from this room; try again later";
        case RoomErrorCode::RateLimited: return "too many requests; wait a moment";
        case RoomErrorCode::AlreadyInRoom: return "already in a room";
        case RoomErrorCode::Busy: return "another request is still on its way";
    }
    // A code without a phrase still gives readable text, not a null pointer.
    return "unknown error";
}

}  // namespace rl
