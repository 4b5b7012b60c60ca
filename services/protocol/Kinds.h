#pragma once
// Message kinds, channels and causes. The numbers are the wire values: never renumber one, add new
// ones at the end and raise kProtocolVersion.
#include <cstdint>
#include <string_view>

namespace rl::proto {

// ENet channels. Everything is reliable and ordered except state streams and transforms, where
// only the latest value matters and a late one is worthless.
enum class Channel : std::uint8_t { Reliable = 0, Sequenced = 1 };
inline constexpr std::uint8_t kChannelCount = 2;

enum class Kind : std::uint8_t {
    // client -> server
    Hello = 1,
    Ping = 2,
    JoinLobby = 3,
    LeaveLobby = 4,
    CreateRoom = 5,
    JoinRoom = 6,
    LeaveRoom = 7,
    SetProperties = 8,
    CallRpc = 9,
    Instantiate = 10,
    Destroy = 11,
    StreamState = 12,
    SyncTransform = 13,
    ChatSubscribe = 14,
    ChatUnsubscribe = 15,
    ChatPublish = 16,
    JoinWithTicket = 17,
    // protocol 4: ranked play
    QueueQuickMatch = 18,
    LeaveQuickMatch = 19,
    GetBoard = 20,
    GetLeague = 21,
    GrantPaid = 22,
    // server -> client
    Welcome = 64,
    Pong = 65,
    Goodbye = 66,
    Denied = 67,
    Counts = 68,
    LobbyJoined = 69,
    RoomList = 70,
    CreateFailed = 71,
    JoinFailed = 72,
    RoomJoined = 73,
    LeftRoom = 74,
    PlayerEntered = 75,
    PlayerLeft = 76,
    PropertiesChanged = 77,
    RpcCalled = 78,
    Instantiated = 79,
    Destroyed = 80,
    StreamUpdate = 81,
    TransformUpdate = 82,
    ChatSubscribed = 83,
    ChatUnsubscribed = 84,
    ChatMessage = 85,
    ChatUserSubscribed = 86,
    ChatUserUnsubscribed = 87,
    JoinRedirect = 88,
    ChatMessages = 89,  // protocol 3: several lines of one channel in one packet
    // protocol 4: ranked play
    QuickMatchStatus = 90,
    RatingChanged = 91,
    Board = 92,
    League = 93,
    GrantOffered = 94,
};

inline constexpr bool IsClientKind(Kind k) { return static_cast<std::uint8_t>(k) < 64; }

// Why a connection was closed (Goodbye, and the ENet disconnect data) or a request refused
// (Denied, CreateFailed, JoinFailed, LeftRoom).
enum class Cause : std::uint8_t {
    None = 0,
    // the connection
    ProtocolVersion = 1,    // the client speaks another protocol version
    ApplicationId = 2,      // not this game
    ServerFull = 3,         // --max-ccu players are connected
    IdentityTaken = 4,      // the user id is bound to another install's token
    HelloExpected = 5,      // anything before Hello, or a second Hello
    Malformed = 6,          // kept sending messages that do not decode
    Flooding = 7,           // kept going over its rate limits
    AddressLimit = 8,       // too many connections or attempts from one address
    Shutdown = 9,           // the server is stopping
    HelloTimeout = 10,      // connected but never said Hello
    ClientLeft = 11,        // the client disconnected itself
    // requests
    NameTaken = 32,
    NotFound = 33,
    RoomFull = 34,
    RoomClosed = 35,
    ServerRoomLimit = 36,
    BadName = 37,
    AlreadyInRoom = 38,
    NotInRoom = 39,
    NotInLobby = 40,
    NotAllowed = 41,        // the sender's role may not do this
    UnknownKey = 42,
    WrongType = 43,
    OutOfRange = 44,
    TooManyProperties = 45,
    UnknownTemplate = 46,
    ViewTaken = 47,
    NotOwner = 48,          // a call, stream or destroy for someone else's view
    UnknownView = 49,
    UnknownMethod = 50,
    BadArguments = 51,
    NotReady = 52,          // start or fight before the opponent is ready
    AlreadyDone = 53,       // a second start, fight or result in one round
    NotRacing = 54,
    Implausible = 55,       // a race result the distance and bike do not allow
    UnknownChannel = 56,
    NotSubscribed = 57,
    RateLimited = 58,       // dropped: over a rate limit (repeated, this ends in Flooding)
    TooManyGuesses = 59,    // failed friend-room joins from one address
    Kicked = 60,
    UnexpectedKind = 61,    // a server-to-client kind sent by a client
    Unavailable = 62,       // the room may be on another node, and the nodes cannot reach each other now
};

std::string_view KindName(Kind k);
std::string_view CauseName(Cause c);
bool IsKnownKind(std::uint8_t k);
bool IsKnownCause(std::uint8_t c);

}  // namespace rl::proto
