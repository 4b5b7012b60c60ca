/*
 * Turns each ladder call into a task for the one worker thread and its answer into a closure for
 * the thread that calls pump(). A call goes through post() into tasks_, run() takes it out and
 * works it against the store, and the callback with its answer lands in answers_. Both queues, the
 * count of outstanding calls and the stop flag share one mutex, which is held neither during a
 * store call nor during a callback.
 */
#include "server/ThreadedLadder.h"

#include <pthread.h>
#include <signal.h>

namespace rl::server {

// The thread starts inside this initialiser, so worker_ has to stay the last member declared:
// run() uses the mutex, the queues and the flag at once.
ThreadedLadder::ThreadedLadder(std::function<std::unique_ptr<Ladder>()> open)
    : worker_([this, open = std::move(open)]() mutable { run(std::move(open)); }) {}

ThreadedLadder::~ThreadedLadder() {
    {
        // Set under the mutex, or the worker could test the flag, miss this wake and sleep on
        // while join() waits. Answers not yet pumped are destroyed without their callbacks being
        // called.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ThreadedLadder::run(std::function<std::unique_ptr<Ladder>()> open) {
    // Signals are the loop's to take (the server reads its stop from a signalfd): one delivered
    // here would end the process instead.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_ptr<Ladder> ladder = open();
    for (;;) {
        std::function<void(Ladder&)> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            // Stopping: what has not gone out yet is dropped rather than keep the stop waiting on a
            // store that may not answer (nobody has been told those answers yet).
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs unlocked, so a slow store holds up neither post() nor pump().
        task(*ladder);
    }
}

template <class R>
void ThreadedLadder::post(std::function<R(Ladder&)> work, std::function<void(R)> done) {
    {
        std::lock_guard lock(mutex_);
        ++outstanding_;
        tasks_.push_back([this, work = std::move(work), done = std::move(done)](Ladder& ladder) mutable {
            // Shared, so that a copy of the closure does not copy the answer. The lock is taken
            // only once the work is done.
            auto answer = std::make_shared<R>(work(ladder));
            std::lock_guard lock(mutex_);
            answers_.push_back([done = std::move(done), answer] { done(std::move(*answer)); });
        });
    }
    wake_.notify_one();
}

void ThreadedLadder::pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Taken out whole so the callbacks run unlocked and may post again; answers arriving
        // meanwhile wait for the next pump().
        ready.swap(answers_);
    }
    for (auto& answer : ready) {
        answer();
        std::lock_guard lock(mutex_);
        // Counted down after the callback returns: a call it posts is already counted by then, so
        // drain() waits for that one too.
        --outstanding_;
    }
}

void ThreadedLadder::drain() {
    for (;;) {
        pump();
        {
            std::lock_guard lock(mutex_);
            if (outstanding_ == 0) return;
        }
        std::this_thread::yield();  // the worker is still at it
    }
}

void ThreadedLadder::player(const std::string& userId, std::function<void(LadderPlayer)> done) {
    // These closures hold copies of the arguments, as the caller's references may be gone when the
    // worker gets to them.
    post<LadderPlayer>([userId](Ladder& l) { return l.player(userId); }, std::move(done));
}
void ThreadedLadder::record(const RefereedRace& race, std::function<void(std::optional<RaceRatings>)> done) {
    post<std::optional<RaceRatings>>([race](Ladder& l) { return l.record(race); }, std::move(done));
}
void ThreadedLadder::board(const BoardQuery& query, std::function<void(BoardPage)> done) {
    post<BoardPage>([query](Ladder& l) { return l.board(query); }, std::move(done));
}
void ThreadedLadder::league(const std::string& userId, std::int64_t now, std::function<void(LeagueTable)> done) {
    post<LeagueTable>([userId, now](Ladder& l) { return l.league(userId, now); }, std::move(done));
}
void ThreadedLadder::closeWeeks(std::int64_t now, std::function<void(std::size_t)> done) {
    post<std::size_t>([now](Ladder& l) { return l.closeWeeks(now); }, std::move(done));
}
void ThreadedLadder::unpaidGrants(const std::string& userId, std::function<void(std::vector<Grant>)> done) {
    post<std::vector<Grant>>([userId](Ladder& l) { return l.unpaidGrants(userId); }, std::move(done));
}
void ThreadedLadder::markPaid(const std::string& userId, const std::string& grantId, std::function<void(bool)> done) {
    post<bool>([userId, grantId](Ladder& l) { return l.markPaid(userId, grantId); }, std::move(done));
}

}  // namespace rl::server
