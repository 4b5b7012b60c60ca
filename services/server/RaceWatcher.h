#pragma once
// Told of the referee's verdicts: a result accepted, a player leaving in the middle of a race,
// the end of a round.
// The ranked ladder listens; rooms and the relay only tell.
#include <cstdint>

namespace rl::server {

class Room;

class RaceWatcher {
public:
    virtual ~RaceWatcher() = default;
    virtual void resultAccepted(Room& room) = 0;
    // Still a member when called.
    virtual void leavingRace(Room& room, std::int32_t actor) = 0;
    // The master is back on the room screen: the round is over, whatever came in.
    virtual void raceEnding(Room& room) = 0;
};

}  // namespace rl::server
