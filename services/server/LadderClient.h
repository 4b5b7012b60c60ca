#pragma once
// How the core reaches the ladder without waiting for it: every call returns at once and its
// answer comes through the callback, on the loop's own thread, from pump(). A ladder in the
// node's own SQLite file answers at once; one in Redis answers from a worker thread.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "server/Ladder.h"

namespace rl::server {

class LadderClient {
public:
    virtual ~LadderClient() = default;
    virtual void player(const std::string& userId, std::function<void(LadderPlayer)> done) = 0;
    virtual void record(const RefereedRace& race, std::function<void(std::optional<RaceRatings>)> done) = 0;
    virtual void board(const BoardQuery& query, std::function<void(BoardPage)> done) = 0;
    virtual void league(const std::string& userId, std::int64_t now, std::function<void(LeagueTable)> done) = 0;
    virtual void closeWeeks(std::int64_t now, std::function<void(std::size_t)> done) = 0;
    virtual void unpaidGrants(const std::string& userId, std::function<void(std::vector<Grant>)> done) = 0;
    virtual void markPaid(const std::string& userId, const std::string& grantId, std::function<void(bool)> done) = 0;
    // Delivers the answers that have come in; the loop calls it every pass.
    virtual void pump() {}
};

// A ladder that answers at once, inside the call.
class DirectLadder final : public LadderClient {
public:
    explicit DirectLadder(Ladder& ladder) : ladder_(ladder) {}
    void player(const std::string& userId, std::function<void(LadderPlayer)> done) override { done(ladder_.player(userId)); }
    void record(const RefereedRace& race, std::function<void(std::optional<RaceRatings>)> done) override {
        done(ladder_.record(race));
    }
    void board(const BoardQuery& query, std::function<void(BoardPage)> done) override { done(ladder_.board(query)); }
    void league(const std::string& userId, std::int64_t now, std::function<void(LeagueTable)> done) override {
        done(ladder_.league(userId, now));
    }
    void closeWeeks(std::int64_t now, std::function<void(std::size_t)> done) override { done(ladder_.closeWeeks(now)); }
    void unpaidGrants(const std::string& userId, std::function<void(std::vector<Grant>)> done) override {
        done(ladder_.unpaidGrants(userId));
    }
    void markPaid(const std::string& userId, const std::string& grantId, std::function<void(bool)> done) override {
        done(ladder_.markPaid(userId, grantId));
    }

private:
    Ladder& ladder_;
};

}  // namespace rl::server
