#pragma once
// Every bound the protocol puts on what a peer may send. The decoder enforces the size bounds,
// the server the counts and rates; the client layer uses the same numbers to refuse early.
#include <cstddef>
#include <cstdint>

namespace rl::proto {

inline constexpr std::uint16_t kProtocolVersion = 4;
// The oldest version a server still serves: its clients lay out Hello the same way and are sent
// nothing they do not know (version 2 gets no ChatMessages).
inline constexpr std::uint16_t kMinProtocolVersion = 2;
inline constexpr std::uint16_t kChatBatchVersion = 3;
inline constexpr std::uint16_t kRankedVersion = 4;  // quick match, ratings, leagues, boards, grants
inline constexpr bool IsServedVersion(std::uint16_t v) { return v >= kMinProtocolVersion && v <= kProtocolVersion; }

// One ENet packet carries one message; nothing larger is ever read.
inline constexpr std::size_t kMaxMessageBytes = 4096;

inline constexpr std::size_t kMaxShortText = 32;      // application id, version, region
inline constexpr std::size_t kMaxUserIdBytes = 64;    // the player's identity string
inline constexpr std::size_t kMaxTokenBytes = 128;    // per-install token
inline constexpr std::size_t kMaxRoomNameBytes = 256; // a public room's name is a small JSON record
inline constexpr std::size_t kMaxKeyBytes = 64;       // property keys, method names
inline constexpr std::size_t kMaxTemplateBytes = 128; // object template paths
inline constexpr std::size_t kMaxValueBytes = 2048;   // one string value (a snapshot's JSON)
inline constexpr std::size_t kMaxChannelBytes = 64;   // chat channel names
inline constexpr std::size_t kMaxChatTextBytes = 1024;// one published chat message
inline constexpr std::size_t kMaxAddressBytes = 64;   // a node's public host:port
inline constexpr std::size_t kMaxTicketBytes = 64;    // a join ticket

inline constexpr std::size_t kMaxBatch = 16;           // changes in one property write
inline constexpr std::size_t kMaxRoomProperties = 32;  // keys stored in one room
inline constexpr std::size_t kMaxArgs = 8;             // arguments of one remote call
inline constexpr std::size_t kMaxStreamValues = 16;    // values in one state-stream message
inline constexpr std::size_t kMaxPlayersPerRoom = 2;
inline constexpr std::size_t kMaxObjectsPerActor = 16; // networked objects one player may hold
inline constexpr std::size_t kMaxRoomListEntries = 100;// a room-list snapshot is cut here
inline constexpr std::size_t kMaxChatHistory = 20;     // lines a channel keeps for new subscribers
inline constexpr std::size_t kMaxChatBatch = 32;       // lines in one ChatMessages
inline constexpr std::size_t kMaxBoardRows = 100;     // rows of one leaderboard page
inline constexpr std::size_t kMaxLeagueRows = 40;      // players of one league division
inline constexpr std::size_t kMaxGrantIdBytes = 32;
inline constexpr std::size_t kMaxJoinedObjects = kMaxPlayersPerRoom * kMaxObjectsPerActor;

// View ids: 1..kViewsPerActor-1 are the scene's own views (the same on every client); actor n owns
// n*kViewsPerActor .. n*kViewsPerActor+kViewsPerActor-1 and picks ids from there itself, so it can
// create an object at once without waiting for the server.
inline constexpr std::int32_t kViewsPerActor = 1000;
inline constexpr std::int32_t kMaxActor = 1000000;

}  // namespace rl::proto
