/*
 * Runs one hiredis async connection from a poll loop. The hooks given to hiredis only set flags;
 * service() turns them into a zero-timeout poll and then lets hiredis read or write, and the
 * replies, connects and losses come out of those calls as callbacks. Commands carry a
 * heap-allocated callback that OnReply frees, while subscriptions carry an index into
 * subscriptions_, since their callback runs many times. service() must keep being called: it also
 * opens the connection, retries it and drops one that has stalled.
 */
#include "server/RedisLink.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <memory>

namespace rl::server {

RedisLink::RedisLink(std::string host, int port, int db, double retrySeconds, double stallSeconds,
                     std::function<void(bool)> onState)
    : host_(std::move(host)),
      port_(port),
      db_(db),
      retrySeconds_(retrySeconds),
      stallSeconds_(stallSeconds),
      onState_(std::move(onState)) {}

RedisLink::~RedisLink() {
    closing_ = true;  // hiredis answers every pending callback with nullptr while freeing
    if (ac_) redisAsyncFree(ac_);
}

// The retry time is set before the attempt, so a failure at any later step still waits: with
// retrySeconds_ 2, an attempt at 10 that fails is not repeated before 12.
void RedisLink::connect(double now) {
    retryAt_ = now + retrySeconds_;
    redisAsyncContext* ac = redisAsyncConnect(host_.c_str(), port_);
    if (!ac) return;
    if (ac->err) {
        redisAsyncFree(ac);
        return;
    }
    ac_ = ac;
    ac->data = this;
    ac->ev.data = this;
    ac->ev.addRead = [](void* p) { static_cast<RedisLink*>(p)->wantRead_ = true; };
    ac->ev.delRead = [](void* p) { static_cast<RedisLink*>(p)->wantRead_ = false; };
    ac->ev.addWrite = [](void* p) { static_cast<RedisLink*>(p)->wantWrite_ = true; };
    ac->ev.delWrite = [](void* p) { static_cast<RedisLink*>(p)->wantWrite_ = false; };
    ac->ev.cleanup = [](void* p) {
        auto* self = static_cast<RedisLink*>(p);
        self->wantRead_ = self->wantWrite_ = false;
    };
    redisAsyncSetConnectCallback(ac, &RedisLink::OnConnect);
    redisAsyncSetDisconnectCallback(ac, &RedisLink::OnDisconnect);
    wantWrite_ = true;  // the connect completes as a write event
    // Queued while the connect is still under way, so it goes out ahead of any command the owner
    // sends. Database 0 is what Redis selects by default.
    if (db_ != 0) command({"SELECT", std::to_string(db_)});
}

void RedisLink::OnConnect(const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisLink*>(ac->data);
    if (status != REDIS_OK) {
        self->ac_ = nullptr;  // hiredis frees a context that failed to connect
        self->wantRead_ = self->wantWrite_ = false;
        return;
    }
    self->up_ = true;
    if (self->onState_ && !self->closing_) self->onState_(true);
}

void RedisLink::OnDisconnect(const redisAsyncContext* ac, int) {
    auto* self = static_cast<RedisLink*>(ac->data);
    self->ac_ = nullptr;
    self->lost();
}

// Reports only a link that had been up, and clears up_ first so that the owner already sees it
// down and a second call stays silent.
void RedisLink::lost() {
    subscriptions_.clear();
    outstanding_ = 0;
    wantRead_ = wantWrite_ = false;
    retryAt_ = now_ + retrySeconds_;
    if (up_) {
        up_ = false;
        if (onState_ && !closing_) onState_(false);
    }
}

void RedisLink::OnReply(redisAsyncContext* ac, void* reply, void* privdata) {
    std::unique_ptr<Callback> done(static_cast<Callback*>(privdata));
    auto* self = static_cast<RedisLink*>(ac->data);
    // The guard keeps the unsigned count from wrapping below zero.
    if (self->outstanding_ > 0) --self->outstanding_;
    self->lastProgress_ = self->now_;
    if (*done && !self->closing_) (*done)(static_cast<const redisReply*>(reply));
}

void RedisLink::OnSubscribed(redisAsyncContext* ac, void* reply, void* privdata) {
    auto* self = static_cast<RedisLink*>(ac->data);
    if (self->closing_ || !reply) return;
    const auto index = reinterpret_cast<std::uintptr_t>(privdata);
    // The index is checked because lost() empties the list.
    if (index < self->subscriptions_.size()) self->subscriptions_[index](static_cast<const redisReply*>(reply));
}

namespace {

// The pointers need to live only for this call, as hiredis formats the command into its own
// buffer. Explicit lengths let arguments hold zero bytes.
int SendArgv(redisAsyncContext* ac, redisCallbackFn* fn, void* privdata, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    return redisAsyncCommandArgv(ac, fn, privdata, static_cast<int>(args.size()), argv.data(), lengths.data());
}

}  // namespace

void RedisLink::command(const std::vector<std::string>& args, Callback done) {
    if (!ac_) {
        if (done) done(nullptr);
        return;
    }
    auto owned = std::make_unique<Callback>(std::move(done));
    if (SendArgv(ac_, &RedisLink::OnReply, owned.get(), args) == REDIS_OK) {
        owned.release();  // OnReply takes it back
        // The stall clock starts when the link goes from idle to waiting. Otherwise, with
        // stallSeconds_ 5, a command sent after 60 idle seconds would look stalled at once.
        if (outstanding_++ == 0) lastProgress_ = now_;
    } else if (*owned) {
        (*owned)(nullptr);
    }
}

void RedisLink::subscribe(const std::vector<std::string>& args, Callback onMessage) {
    if (!ac_) return;
    subscriptions_.push_back(std::move(onMessage));
    const auto index = static_cast<std::uintptr_t>(subscriptions_.size() - 1);
    SendArgv(ac_, &RedisLink::OnSubscribed, reinterpret_cast<void*>(index), args);
}

int RedisLink::fd() const { return ac_ ? ac_->c.fd : -1; }

short RedisLink::events() const {
    return static_cast<short>(POLLIN | (wantWrite_ ? POLLOUT : 0));
}

void RedisLink::service(double now) {
    now_ = now;
    if (!ac_) {
        if (now >= retryAt_) connect(now);
        if (!ac_) return;
    }
    // Idle links are exempt, since silence means nothing when no answer is due.
    if (up_ && outstanding_ > 0 && now - lastProgress_ > stallSeconds_) {
        redisAsyncFree(ac_);  // answers what is pending with nullptr and reports the loss
        ac_ = nullptr;
        lost();
        return;
    }
    // Always reading, so that the server closing on us is noticed.
    pollfd p{ac_->c.fd, events(), 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (p.revents & (POLLIN | POLLERR | POLLHUP)) redisAsyncHandleRead(ac_);
    // The read may have lost the connection and cleared ac_, so it is tested again.
    if (ac_ && (p.revents & POLLOUT)) redisAsyncHandleWrite(ac_);
}

}  // namespace rl::server
