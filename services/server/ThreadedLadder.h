#pragma once
// A ladder whose store may take its time (Redis across the network): the calls run one after
// the other on a worker thread of their own, the answers wait in a queue until the loop pumps
// them. The loop never waits on the store. At the stop, the call under way is finished and the
// rest dropped.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/LadderClient.h"

namespace rl::server {

class ThreadedLadder final : public LadderClient {
public:
    // The worker makes the store itself (a network connection belongs to the thread using it).
    explicit ThreadedLadder(std::function<std::unique_ptr<Ladder>()> open);
    ~ThreadedLadder() override;

    void player(const std::string& userId, std::function<void(LadderPlayer)> done) override;
    void record(const RefereedRace& race, std::function<void(std::optional<RaceRatings>)> done) override;
    void board(const BoardQuery& query, std::function<void(BoardPage)> done) override;
    void league(const std::string& userId, std::int64_t now, std::function<void(LeagueTable)> done) override;
    void closeWeeks(std::int64_t now, std::function<void(std::size_t)> done) override;
    void unpaidGrants(const std::string& userId, std::function<void(std::vector<Grant>)> done) override;
    void markPaid(const std::string& userId, const std::string& grantId, std::function<void(bool)> done) override;
    void pump() override;
    // Waits until every call made so far has been answered and pumped (tests, shutdown).
    void drain();

private:
    // Runs work on the worker; its answer is handed to done on the loop's thread.
    template <class R>
    void post(std::function<R(Ladder&)> work, std::function<void(R)> done);
    void run(std::function<std::unique_ptr<Ladder>()> open);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Ladder&)>> tasks_;
    std::deque<std::function<void()>> answers_;
    std::size_t outstanding_ = 0;  // posted and not yet pumped
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace rl::server
