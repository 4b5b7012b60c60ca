#pragma once
// The race rules of a room that the server enforces, so neither player can start, fight or win
// on its own: one start and one fight per round from the master when the opponent is ready, and
// one plausible result per player per race after the fight.
#include <vector>

#include "protocol/Messages.h"
#include "server/Room.h"
#include "server/RoomRules.h"

namespace rl::server {

inline constexpr const char* kStartCall = "ReceiveStartMatchSignal";
inline constexpr const char* kFightCall = "OnReceiveFightSignal";
inline constexpr const char* kDoneCall = "OnReceivedDoneSignal";
inline constexpr const char* kKickCall = "ReceiveKickSignal";
inline constexpr const char* kMasterSnapshotKey = "Master_NetworkPackageData";
inline constexpr const char* kOpponentSnapshotKey = "Oc_NetworkPackageData";
inline constexpr const char* kRoomReadyKey = "InRoom_IsOcReady";
inline constexpr const char* kRaceReadyKey = "InGame_IsOcReady";

class RaceReferee {
public:
    explicit RaceReferee(const RoomRules& rules) : rules_(rules) {}

    // None when the call may go through.
    proto::Cause checkCall(const Room& room, std::int32_t actor, const proto::CallRpc& call, double now) const;
    // Records an accepted call in the round.
    void commitCall(Room& room, std::int32_t actor, const proto::CallRpc& call, double now) const;
    // The master is back on the room screen when it publishes its snapshot: the race is over.
    static bool EndsRace(const Room& room, std::int32_t actor, const std::vector<proto::Property>& batch);

private:
    proto::Cause checkResult(const Room& room, std::int32_t actor, const std::string& json) const;
    double topSpeedOf(const Room& room, std::int32_t actor) const;
    double distanceOf(const Room& room) const;
    const RoomRules& rules_;
};

}  // namespace rl::server
