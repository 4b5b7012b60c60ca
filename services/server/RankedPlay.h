#pragma once
// Ranked play on this node: the quick-match queue and the rooms it opens, the ladder's share of
// every refereed race in such a room, and the boards, league tables and grants players ask for.
// Only protocol 4 clients take part; without a ladder (the game's in-process service) every
// ranked request is refused with Unavailable.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "server/Connections.h"
#include "server/LadderClient.h"
#include "server/Matchmaker.h"
#include "server/Outbox.h"
#include "server/RaceWatcher.h"
#include "server/RoomDirectory.h"
#include "server/RoomRules.h"

namespace rl::server {

class RankedPlay final : public RaceWatcher {
public:
    RankedPlay(Outbox& out, Connections& connections, RoomDirectory& rooms, const RoomRules& rules)
        : out_(out), connections_(connections), rooms_(rooms), rules_(rules) {}
    void setLadder(LadderClient* ladder) { ladder_ = ladder; }
    // Unix seconds, for the weeks of the leagues.
    void setWallClock(std::function<std::int64_t()> clock) { wallClock_ = std::move(clock); }
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    void queue(Connection& c, const proto::QueueQuickMatch& request, double now);
    void leaveQueue(Connection& c, bool tell);
    void board(Connection& c, const proto::GetBoard& request);
    void league(Connection& c);
    void grantPaid(Connection& c, const proto::GrantPaid& request);
    // A player is in: it hears of every grant not yet paid.
    void welcomed(Connection& c);
    // Pairs the queue a few times a second and closes ended weeks once a minute.
    void tick(double now);
    std::size_t queued() const { return queue_.size(); }

    void resultAccepted(Room& room) override;
    void leavingRace(Room& room, std::int32_t actor) override;
    void raceEnding(Room& room) override;

private:
    bool mayAsk(Connection& c, proto::Kind kind);
    void openRoom(const Matchmaker::Pair& pair, double now);
    void ratingsReady(ConnId a, ConnId b, const RefereedRace& race, const RaceRatings& ratings);
    // loser 0: both results decide.
    void settle(Room& room, std::int32_t loser);
    // The other rider never finished in the time the game gives it: the finisher wins.
    void settleOverdue();
    Racer racerOf(const Room& room, const Member& m) const;
    void offerGrants(Connection& c);
    std::int64_t wallNow() const;

    Outbox& out_;
    Connections& connections_;
    RoomDirectory& rooms_;
    const RoomRules& rules_;
    LadderClient* ladder_ = nullptr;
    std::function<std::int64_t()> wallClock_;
    std::function<void(const std::string&)> log_;
    Matchmaker queue_;
    std::mt19937 random_{20250101};
    double lastMatch_ = -1e9, lastWeekCheck_ = -1e9;
    std::uint64_t roomsOpened_ = 0;
    double now_ = 0;
    // Rooms with one result in, by name: the room's creation order and when the result came.
    struct Awaiting {
        std::uint64_t order;
        double since;
    };
    std::map<std::string, Awaiting> awaiting_;
};

}  // namespace rl::server
