#pragma once
// The messages of the protocol as plain records. docs/protocol.md describes each field on the wire;
// Codec.h turns them into bytes and back.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/Kinds.h"
#include "protocol/Limits.h"

namespace rl::proto {

// A typed value of a room property, a remote-call argument or a state stream.
enum class ValueType : std::uint8_t { Bool = 1, Int = 2, Float = 3, String = 4 };
using Value = std::variant<bool, std::int32_t, float, std::string>;
// ValueType is the variant index plus one: an int32 sits at index 1 and gives Int = 2. Reordering
// the alternatives of Value changes what TypeOf must return.
ValueType TypeOf(const Value& v);

struct Property {
    std::string key;
    // A default Value holds the first alternative, so an unset value is a Bool of false and not an
    // empty state.
    Value value;
    bool operator==(const Property&) const = default;
};

struct Pose {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
    // Floats compare exactly, so poses that differ by one rounding step are unequal.
    bool operator==(const Pose&) const = default;
};

struct Player {
    // Decides the player's view ids: actor 2 owns 2000..2999. Actor 0 would land on the scene's
    // own range, so 0 serves as "none yet".
    std::int32_t actor = 0;
    std::string userId;
    bool operator==(const Player&) const = default;
};

struct RoomInfo {
    std::string name;
    std::uint8_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    bool operator==(const RoomInfo&) const = default;
};

// A networked object in full, enough for a client to build it. RoomJoined lists these for objects
// that exist already and Instantiated carries one for a new object, so both can go through the
// same creation code.
struct NetObject {
    std::int32_t viewId = 0;
    std::int32_t owner = 0;
    std::string templatePath;
    Pose pose;
    std::uint8_t group = 0;
    bool operator==(const NetObject&) const = default;
};

// Who a remote call reaches. AllViaServer: every member, the sender on the server's echo.
// Others: every member but the sender. AllLocalFirst: the sender ran it already; the others get it.
enum class RpcTarget : std::uint8_t { AllViaServer = 0, Others = 1, AllLocalFirst = 2 };

// Has no channel of its own; the message around it names that once, also for a whole list of
// lines.
struct ChatLine {
    std::string senderUserId;
    std::string text;
    bool operator==(const ChatLine&) const = default;
};

// --- client -> server --------------------------------------------------------------------
struct Hello {
    // Static, so it takes no room in the record and plays no part in equality. KindOf finds it by
    // this exact name.
    static constexpr Kind kKind = Kind::Hello;
    // Servers accept kMinProtocolVersion to kProtocolVersion, now 2 and 3; a 1 or a 4 fails
    // IsServedVersion.
    std::uint16_t protocolVersion = kProtocolVersion;
    std::string applicationId, applicationVersion, region;
    std::string userId;  // the player's identity string
    std::string token;   // the install's secret; binds userId to this install
    bool operator==(const Hello&) const = default;
};
struct Ping {
    static constexpr Kind kKind = Kind::Ping;
    // Pong has the same field, which lets a reply be matched to its ping.
    std::uint32_t token = 0;
    bool operator==(const Ping&) const = default;
};
// Without fields the kind byte is the whole packet, and any two of these compare equal.
struct JoinLobby {
    static constexpr Kind kKind = Kind::JoinLobby;
    bool operator==(const JoinLobby&) const = default;
};
struct LeaveLobby {
    static constexpr Kind kKind = Kind::LeaveLobby;
    bool operator==(const LeaveLobby&) const = default;
};
struct CreateRoom {
    static constexpr Kind kKind = Kind::CreateRoom;
    std::string name;
    bool visible = true;
    // Equal to kMaxPlayersPerRoom, the most a room may hold.
    std::uint8_t maxPlayers = 2;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    static constexpr Kind kKind = Kind::JoinRoom;
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};
// Joining on the node a JoinRedirect named, with its ticket.
struct JoinWithTicket {
    static constexpr Kind kKind = Kind::JoinWithTicket;
    // Name and ticket are the two fields of JoinRedirect with the same names; pass them on
    // unchanged.
    std::string name;
    std::string ticket;
    bool operator==(const JoinWithTicket&) const = default;
};
struct LeaveRoom {
    static constexpr Kind kKind = Kind::LeaveRoom;
    bool operator==(const LeaveRoom&) const = default;
};
// One write holds at most kMaxBatch (16) changes. PropertiesChanged reports an accepted batch with
// its revision.
struct SetProperties {
    static constexpr Kind kKind = Kind::SetProperties;
    std::vector<Property> changes;  // applied all or none
    bool operator==(const SetProperties&) const = default;
};
// Takes up to kMaxArgs (8) arguments. RpcCalled has the same fields plus the sender.
struct CallRpc {
    static constexpr Kind kKind = Kind::CallRpc;
    std::int32_t viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::AllViaServer;
    std::vector<Value> args;
    bool operator==(const CallRpc&) const = default;
};
struct Instantiate {
    static constexpr Kind kKind = Kind::Instantiate;
    // Actor 3 may pick 3000..3999. Choosing the id itself lets the client create the object before
    // the server answers.
    std::int32_t viewId = 0;  // from the sender's own range
    std::string templatePath;
    Pose pose;
    std::uint8_t group = 0;
    bool operator==(const Instantiate&) const = default;
};
struct Destroy {
    static constexpr Kind kKind = Kind::Destroy;
    std::int32_t viewId = 0;
    bool operator==(const Destroy&) const = default;
};
// Goes on the sequenced channel, where an update may be lost and is not sent again. The values
// therefore have to be current state and not differences from the message before. At most
// kMaxStreamValues (16) fit.
struct StreamState {
    static constexpr Kind kKind = Kind::StreamState;
    std::int32_t viewId = 0;
    std::vector<Value> values;
    bool operator==(const StreamState&) const = default;
};
struct SyncTransform {
    static constexpr Kind kKind = Kind::SyncTransform;
    std::int32_t viewId = 0;
    // The absolute pose and not a movement, since a transform may be lost on the sequenced channel
    // and the next one has to stand alone.
    Pose pose;
    bool operator==(const SyncTransform&) const = default;
};
struct ChatSubscribe {
    static constexpr Kind kKind = Kind::ChatSubscribe;
    std::string channel;
    // The default of 0 asks for no history; asking for 50 still gives at most 20 lines.
    std::uint16_t historyCount = 0;  // at most kMaxChatHistory are sent
    bool operator==(const ChatSubscribe&) const = default;
};
struct ChatUnsubscribe {
    static constexpr Kind kKind = Kind::ChatUnsubscribe;
    std::string channel;
    bool operator==(const ChatUnsubscribe&) const = default;
};
struct ChatPublish {
    static constexpr Kind kKind = Kind::ChatPublish;
    std::string channel;
    std::string text;
    bool operator==(const ChatPublish&) const = default;
};

// --- server -> client --------------------------------------------------------------------
struct Welcome {
    static constexpr Kind kKind = Kind::Welcome;
    std::string userId;  // as bound by the server
    // The same two totals as in Counts, so a client has figures to show before the first Counts
    // arrives.
    std::uint32_t playersOnline = 0;
    std::uint32_t roomCount = 0;
    bool operator==(const Welcome&) const = default;
};
struct Pong {
    static constexpr Kind kKind = Kind::Pong;
    std::uint32_t token = 0;
    bool operator==(const Pong&) const = default;
};
struct Goodbye {
    static constexpr Kind kKind = Kind::Goodbye;
    Cause cause = Cause::None;
    bool operator==(const Goodbye&) const = default;
};
// Names the kind of the refused request and the reason, for example CallRpc with NotOwner. It does
// not say which request of that kind it was, so with two calls under way the client can't tell
// them apart by this message.
struct Denied {
    static constexpr Kind kKind = Kind::Denied;
    Kind request = Kind::Hello;
    Cause cause = Cause::None;
    bool operator==(const Denied&) const = default;
};
struct Counts {
    static constexpr Kind kKind = Kind::Counts;
    std::uint32_t playersOnline = 0;
    std::uint32_t roomCount = 0;
    bool operator==(const Counts&) const = default;
};
struct LobbyJoined {
    static constexpr Kind kKind = Kind::LobbyJoined;
    bool operator==(const LobbyJoined&) const = default;
};
// A full snapshot, to replace the client's list and not to be merged into it. With more than 100
// rooms, one that is absent may have been cut and need not be closed.
struct RoomList {
    static constexpr Kind kKind = Kind::RoomList;
    std::vector<RoomInfo> rooms;  // the whole list of public, open rooms (cut at kMaxRoomListEntries)
    bool operator==(const RoomList&) const = default;
};
// The room name is not repeated, so the client has to remember what it asked for; the same holds
// for JoinFailed.
struct CreateFailed {
    static constexpr Kind kKind = Kind::CreateFailed;
    Cause cause = Cause::None;
    bool operator==(const CreateFailed&) const = default;
};
struct JoinFailed {
    static constexpr Kind kKind = Kind::JoinFailed;
    Cause cause = Cause::None;
    bool operator==(const JoinFailed&) const = default;
};
// The starting state of a room for one client. Later PlayerEntered, PlayerLeft, PropertiesChanged,
// Instantiated and Destroyed messages are changes to apply on top of it.
struct RoomJoined {
    static constexpr Kind kKind = Kind::RoomJoined;
    std::string name;
    bool visible = true;
    bool created = false;  // this client created the room (it is the master)
    std::uint8_t maxPlayers = 2;
    // The client works out its view range from this: actor 4 creates objects with ids 4000..4999.
    std::int32_t localActor = 0;
    std::int32_t masterActor = 0;
    // With a snapshot at revision 7, the next PropertiesChanged carries 8.
    std::uint32_t revision = 0;  // of the property set below
    std::vector<Player> players;
    std::vector<Property> properties;
    // At most kMaxJoinedObjects: 2 players with 16 objects each make 32.
    std::vector<NetObject> objects;
    bool operator==(const RoomJoined&) const = default;
};
struct LeftRoom {
    static constexpr Kind kKind = Kind::LeftRoom;
    Cause cause = Cause::None;
    bool operator==(const LeftRoom&) const = default;
};
struct PlayerEntered {
    static constexpr Kind kKind = Kind::PlayerEntered;
    // The whole record, because the others don't know the user id yet; PlayerLeft needs only the
    // actor number.
    Player player;
    bool operator==(const PlayerEntered&) const = default;
};
struct PlayerLeft {
    static constexpr Kind kKind = Kind::PlayerLeft;
    std::int32_t actor = 0;
    bool operator==(const PlayerLeft&) const = default;
};
struct PropertiesChanged {
    static constexpr Kind kKind = Kind::PropertiesChanged;
    std::uint32_t revision = 0;  // one more for every accepted batch of the room
    std::int32_t writer = 0;
    // Just the keys of this batch. Merge them into the set from RoomJoined; keys not listed keep
    // their values.
    std::vector<Property> changes;
    bool operator==(const PropertiesChanged&) const = default;
};
struct RpcCalled {
    static constexpr Kind kKind = Kind::RpcCalled;
    std::int32_t sender = 0;
    std::int32_t viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::AllViaServer;
    std::vector<Value> args;
    bool operator==(const RpcCalled&) const = default;
};
struct Instantiated {
    static constexpr Kind kKind = Kind::Instantiated;
    NetObject object;
    bool operator==(const Instantiated&) const = default;
};
struct Destroyed {
    static constexpr Kind kKind = Kind::Destroyed;
    std::int32_t viewId = 0;
    bool operator==(const Destroyed&) const = default;
};
// StreamState as the other clients receive it, with the sender added; also sequenced, so gaps are
// normal.
struct StreamUpdate {
    static constexpr Kind kKind = Kind::StreamUpdate;
    std::int32_t sender = 0;
    std::int32_t viewId = 0;
    std::vector<Value> values;
    bool operator==(const StreamUpdate&) const = default;
};
struct TransformUpdate {
    static constexpr Kind kKind = Kind::TransformUpdate;
    std::int32_t sender = 0;
    std::int32_t viewId = 0;
    Pose pose;
    bool operator==(const TransformUpdate&) const = default;
};
struct ChatSubscribed {
    static constexpr Kind kKind = Kind::ChatSubscribed;
    std::string channel;
    // No longer than kMaxChatHistory (20), all that a channel keeps.
    std::vector<ChatLine> history;  // oldest first
    bool operator==(const ChatSubscribed&) const = default;
};
struct ChatUnsubscribed {
    static constexpr Kind kKind = Kind::ChatUnsubscribed;
    std::string channel;
    bool operator==(const ChatUnsubscribed&) const = default;
};
struct ChatMessage {
    static constexpr Kind kKind = Kind::ChatMessage;
    std::string channel;
    ChatLine line;
    bool operator==(const ChatMessage&) const = default;
};
// Lines of one channel in the order they were published, oldest first; the same as that many
// ChatMessage. Only clients of protocol 3 and later get them.
struct ChatMessages {
    static constexpr Kind kKind = Kind::ChatMessages;
    std::string channel;
    // At most kMaxChatBatch (32) lines. For a version 2 client, three lines have to go out as
    // three ChatMessage packets.
    std::vector<ChatLine> lines;
    bool operator==(const ChatMessages&) const = default;
};
struct ChatUserSubscribed {
    static constexpr Kind kKind = Kind::ChatUserSubscribed;
    std::string channel;
    std::string userId;
    bool operator==(const ChatUserSubscribed&) const = default;
};
struct ChatUserUnsubscribed {
    static constexpr Kind kKind = Kind::ChatUserUnsubscribed;
    std::string channel;
    std::string userId;
    bool operator==(const ChatUserUnsubscribed&) const = default;
};

// The room lives on another node: connect to `address` and join `name` there with `ticket`.
struct JoinRedirect {
    static constexpr Kind kKind = Kind::JoinRedirect;
    std::string address;  // host:port
    std::string name;
    // Goes back in JoinWithTicket to the node at `address`.
    std::string ticket;
    bool operator==(const JoinRedirect&) const = default;
};

// --- ranked play (protocol 4) ---------------------------------------------------------------
// One row of a board or a league division: value is the rating, the best time in seconds, or the
// league points.
struct BoardEntry {
    std::uint32_t rank = 0;
    std::string userId, name;
    std::int32_t nation = 0;
    float value = 0;
    bool operator==(const BoardEntry&) const = default;
};
enum class BoardKind : std::uint8_t { Rating = 0, Time = 1 };
enum class RaceOutcome : std::uint8_t { Loss = 0, Win = 1, Tie = 2 };

// Queues for a quick match. balance: the coins the player holds (the stake never exceeds the
// lower of the two); name and nation show on the boards.
struct QueueQuickMatch {
    static constexpr Kind kKind = Kind::QueueQuickMatch;
    std::int32_t balance = 0;
    std::string name;
    std::int32_t nation = 0;
    bool operator==(const QueueQuickMatch&) const = default;
};
struct LeaveQuickMatch {
    static constexpr Kind kKind = Kind::LeaveQuickMatch;
    bool operator==(const LeaveQuickMatch&) const = default;
};
struct GetBoard {
    static constexpr Kind kKind = Kind::GetBoard;
    BoardKind board = BoardKind::Rating;
    std::uint8_t distanceIndex = 0, bikeClass = 0;  // time boards
    std::int32_t nation = -1;                       // -1: the world
    bool thisWeek = false;
    bool operator==(const GetBoard&) const = default;
};
struct GetLeague {
    static constexpr Kind kKind = Kind::GetLeague;
    bool operator==(const GetLeague&) const = default;
};
// The save paid the grant: the server stops offering it.
struct GrantPaid {
    static constexpr Kind kKind = Kind::GrantPaid;
    std::string grantId;
    bool operator==(const GrantPaid&) const = default;
};
struct QuickMatchStatus {
    static constexpr Kind kKind = Kind::QuickMatchStatus;
    bool queued = false;  // false: left the queue, or matched (a RoomJoined follows)
    std::int32_t rating = 0;
    Cause cause = Cause::None;  // why a queue request was refused
    bool operator==(const QuickMatchStatus&) const = default;
};
struct RatingChanged {
    static constexpr Kind kKind = Kind::RatingChanged;
    RaceOutcome outcome = RaceOutcome::Tie;
    std::int32_t ratingBefore = 0, ratingAfter = 0;
    std::int32_t leaguePoints = 0;  // this race gave
    bool operator==(const RatingChanged&) const = default;
};
struct Board {
    static constexpr Kind kKind = Kind::Board;
    BoardKind board = BoardKind::Rating;
    std::uint8_t distanceIndex = 0, bikeClass = 0;
    std::int32_t nation = -1;
    bool thisWeek = false;
    std::vector<BoardEntry> rows;
    bool hasOwn = false;  // the asker is on this board: own holds its row, whatever its rank
    BoardEntry own;
    bool operator==(const Board&) const = default;
};
struct League {
    static constexpr Kind kKind = Kind::League;
    std::uint8_t tier = 0;        // 0 Bronze .. 4 Legend
    std::int32_t division = 0;    // 0: no race this week yet
    std::uint32_t secondsToReset = 0;
    std::vector<BoardEntry> rows;  // the division by points
    bool hasOwn = false;
    BoardEntry own;
    bool operator==(const League&) const = default;
};
// An end-of-week reward for this identity, offered until the client says it paid it.
struct GrantOffered {
    static constexpr Kind kKind = Kind::GrantOffered;
    std::string grantId;
    std::string userId;  // whose it is: a client pays only its own
    std::int32_t week = 0;
    std::uint8_t tier = 0;
    std::uint16_t place = 0;
    std::int32_t coins = 0, medals = 0;
    bool operator==(const GrantOffered&) const = default;
};

using Message = std::variant<Hello, Ping, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, LeaveRoom, SetProperties,
                             CallRpc, Instantiate, Destroy, StreamState, SyncTransform, ChatSubscribe,
                             ChatUnsubscribe, ChatPublish, JoinWithTicket, Welcome, Pong, Goodbye, Denied, Counts, LobbyJoined,
                             RoomList, CreateFailed, JoinFailed, RoomJoined, LeftRoom, PlayerEntered, PlayerLeft,
                             PropertiesChanged, RpcCalled, Instantiated, Destroyed, StreamUpdate, TransformUpdate,
                             ChatSubscribed, ChatUnsubscribed, ChatMessage, ChatUserSubscribed,
                             ChatUserUnsubscribed, JoinRedirect, ChatMessages, QueueQuickMatch, LeaveQuickMatch,
                             GetBoard, GetLeague, GrantPaid, QuickMatchStatus, RatingChanged, Board, League,
                             GrantOffered>;

// Use this and not Message::index(), which follows the order in the variant: Welcome has index 17
// but kind 64.
Kind KindOf(const Message& m);
// The channel a message travels on.
Channel ChannelOf(const Message& m);

}  // namespace rl::proto
