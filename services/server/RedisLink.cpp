/*
 * Runs one non-blocking Redis connection as a state machine that service() advances: connect when
 * a retry is due, finish the connect, read, then write. command() appends bytes to out_ and a
 * callback to pending_, and deliver() matches replies to callbacks purely by order, so the two
 * must grow together. A failure on an open socket ends in drop(), which resets the connection's
 * state before telling the owner and arms the next retry. Callbacks may call back into the link
 * and close it, so the helpers return false once the connection is gone.
 */
#include "server/RedisLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rl::server {
namespace {

// Nothing this node reads from Redis comes near these; a peer that sends more is not Redis.
constexpr std::size_t kMaxReplyBytes = 16u << 20;
// The byte limit cannot stand in for this one: an array's header announces its count in a few
// bytes, and hiredis allocates for that count before the elements arrive.
constexpr int kMaxReplyElements = 1 << 20;
constexpr std::size_t kMaxUnsentBytes = 64u << 20;
constexpr std::size_t kReadPerService = 1u << 20;  // then the relay loop gets its turn

// Set while BoundedFunctions() builds its table, so it is filled before a reader can reach
// BoundedArray.
void* (*defaultCreateArray)(const redisReadTask*, int) = nullptr;

// A null return makes hiredis fail the parse, which readSome() turns into a dropped link. 1048576
// elements still pass, 1048577 do not.
void* BoundedArray(const redisReadTask* task, int elements) {
    return elements > kMaxReplyElements ? nullptr : defaultCreateArray(task, elements);
}

// hiredis's own reply objects, with a bound on the size of an array.
redisReplyObjectFunctions* BoundedFunctions() {
    // Static because a reader keeps a pointer to the table, not a copy. The throwaway reader is
    // there only to copy hiredis's default functions from.
    static redisReplyObjectFunctions functions = [] {
        redisReader* plain = redisReaderCreate();
        redisReplyObjectFunctions f = *plain->fn;
        redisReaderFree(plain);
        defaultCreateArray = f.createArray;
        f.createArray = &BoundedArray;
        return f;
    }();
    return &functions;
}

// A reply as a line of the log: its kind and the start of its text, unprintable bytes as '?'.
std::string Describe(const redisReply* r) {
    // Only the three text kinds go on to the loop below; the others return early because they
    // carry no text in str.
    std::string text;
    switch (r->type) {
        case REDIS_REPLY_STATUS: text = "+"; break;
        case REDIS_REPLY_ERROR: text = "-"; break;
        case REDIS_REPLY_STRING: text = "$"; break;
        case REDIS_REPLY_INTEGER: return ":" + std::to_string(r->integer);
        case REDIS_REPLY_NIL: return "nil";
        case REDIS_REPLY_ARRAY: return "an array of " + std::to_string(r->elements);
        default: return "a reply of type " + std::to_string(r->type);
    }
    for (std::size_t i = 0; i < r->len && i < 60; ++i) {
        const unsigned char c = static_cast<unsigned char>(r->str[i]);
        text += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (r->len > 60) text += "...";
    return text;
}

// Accepts a null pointer, so array elements can be tested without a check of their own.
bool IsText(const redisReply* r) { return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS); }

// Lengths go beside the pointers, so arguments may hold zero bytes or line breaks. The pointers
// borrow from args, which must not change before the format call. A failed format gives an empty
// string, which command() treats as not sent.
std::string Format(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    char* formatted = nullptr;
    const int length = redisFormatCommandArgv(&formatted, static_cast<int>(args.size()), argv.data(), lengths.data());
    std::string out;
    if (length > 0 && formatted) out.assign(formatted, static_cast<std::size_t>(length));
    redisFreeCommand(formatted);
    return out;
}

}  // namespace

void RedisLink::ReaderFree::operator()(redisReader* r) const { redisReaderFree(r); }

// Opens nothing: retryAt_ starts at 0, so the first service() call makes the first attempt.
RedisLink::RedisLink(std::string host, int port, int db, double retrySeconds, double stallSeconds,
                     std::function<void(bool)> onState, std::function<void(const std::string&)> onTrouble)
    : host_(std::move(host)),
      port_(port),
      db_(db),
      retrySeconds_(retrySeconds),
      stallSeconds_(stallSeconds),
      onState_(std::move(onState)),
      onTrouble_(std::move(onTrouble)) {}

RedisLink::~RedisLink() {
    closing_ = true;  // what is pending is not answered while the owner goes away
    if (fd_ >= 0) ::close(fd_);
}

// An IPv6 host gets brackets to keep its colons apart from the port's: ::1 with 6379 gives
// [::1]:6379.
std::string RedisLink::address() const {
    return host_.find(':') != std::string::npos ? "[" + host_ + "]:" + std::to_string(port_)
                                                : host_ + ":" + std::to_string(port_);
}

// Naming the current address again changes nothing, so a repeated announcement does not cut a
// working connection. The old address is taken before the members are overwritten, because
// address() reads them.
void RedisLink::retarget(const std::string& host, int port) {
    if (host == host_ && port == port_) return;
    const std::string from = address();
    host_ = host;
    port_ = port;
    if (fd_ >= 0) drop("leaving " + name_ + " at " + from + " for " + address());
    // Has to come after drop(), which sets retryAt_ a full retry interval ahead.
    retryAt_ = 0;  // at once
}

// The retry is armed first, so each early return below waits its turn: with retrySeconds_ 2, a
// failure at 10 is tried again at 12. Only numeric addresses are taken, as a name lookup could
// block the loop.
void RedisLink::connect(double now) {
    retryAt_ = now + retrySeconds_;
    if (host_.empty()) return;  // nowhere to go yet (a Sentinel has not named the primary)
    sockaddr_storage to{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
    if (inet_pton(AF_INET, host_.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port_));
        size = sizeof *v4;
    } else if (inet_pton(AF_INET6, host_.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port_));
        size = sizeof *v6;
    } else {
        if (onTrouble_) onTrouble_("cannot connect to " + name_ + " at " + address() + ": not a numeric address");
        return;
    }
    fd_ = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        if (onTrouble_) onTrouble_(std::string("cannot open a socket for Redis: ") + std::strerror(errno));
        return;
    }
    const int one = 1;
    // Without this the kernel may hold back a small command while earlier data is unacknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connectStarted_ = now;
    connecting_ = true;
    // EINPROGRESS is the normal answer of a non-blocking connect. Even an immediate success leaves
    // connecting_ set, so service() finishes both cases the same way.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), size) != 0 && errno != EINPROGRESS) {
        drop("cannot connect to " + name_ + " at " + address() + ": " + std::strerror(errno));
        return;
    }
    // A new reader for each connection, so half a reply from the previous one cannot be joined to
    // this stream.
    reader_.reset(redisReaderCreateWithFunctions(BoundedFunctions()));
    bytesSinceReply_ = 0;
    // Queued while out_ is still empty, so it goes ahead of whatever the owner sends from
    // onState_. Its reply uses up the empty callback it puts in pending_.
    if (db_ != 0) command({"SELECT", std::to_string(db_)});
}

void RedisLink::connected() {
    connecting_ = false;
    up_ = true;
    // Restarts the stall clock, since commands may have been queued during the connect. Otherwise
    // a connect of 4 s under a limit of 5 s would leave Redis 1 s to answer.
    lastProgress_ = now_;
    if (onState_ && !closing_) onState_(true);
}

// All state is reset before the first callback runs, so a callback that sends a command finds a
// closed link and gets nullptr at once. The owner hears the reason first, then the pending
// callbacks, then the change of state. That last call is skipped if the link never came up.
void RedisLink::drop(const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    connecting_ = false;
    const bool wasUp = up_;
    up_ = false;
    subscriber_ = false;
    subscriptions_.clear();
    out_.clear();
    reader_.reset();
    // Uses the time of the latest service() call, as drop() is given no clock.
    retryAt_ = now_ + retrySeconds_;
    std::deque<Callback> unanswered;
    unanswered.swap(pending_);
    if (closing_) return;
    if (onTrouble_) onTrouble_(why);
    for (Callback& done : unanswered)
        if (done) done(nullptr);
    if (wasUp && onState_) onState_(false);
}

// Accepted while the connect is still under way; the bytes wait in out_. A refusal runs the
// callback before this method returns, so the caller must be ready for that.
void RedisLink::command(const std::vector<std::string>& args, Callback done) {
    const std::string formatted = subscriber_ || fd_ < 0 ? std::string() : Format(args);
    if (formatted.empty()) {
        if (done) done(nullptr);
        return;
    }
    out_ += formatted;
    // The stall clock starts with the first command due an answer. With a 5 s limit, a last reply
    // at 100 and a command at 160, the next service() would otherwise see over 60 s of silence and
    // drop the link.
    if (pending_.empty()) lastProgress_ = now_;
    // An empty callback is queued too, or later replies would go to the wrong command.
    pending_.push_back(std::move(done));
}

// Does nothing on a closed link, and drop() forgets the names, so the owner must subscribe again
// each time the link comes up. No entry goes into pending_, because Redis confirms each name
// separately and deliverPushed() handles those.
void RedisLink::subscribe(const std::vector<std::string>& args, Callback onMessage) {
    if (fd_ < 0 || args.size() < 2) return;
    const bool pattern = args[0] == "PSUBSCRIBE";
    auto shared = std::make_shared<Callback>(std::move(onMessage));
    for (std::size_t i = 1; i < args.size(); ++i) subscriptions_[{pattern, args[i]}] = shared;
    subscriber_ = true;
    out_ += Format(args);
}

short RedisLink::events() const {
    // A socket becomes writable when its connect ends, whether it worked or not.
    if (connecting_) return POLLOUT;
    return static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT));
}

void RedisLink::service(double now) {
    now_ = now;
    if (fd_ < 0) {
        if (now >= retryAt_) connect(now);
        if (fd_ < 0) return;
    }
    if (connecting_ && now - connectStarted_ > stallSeconds_) {
        return drop(name_ + " at " + address() + " did not take the connection within " +
                    std::to_string(stallSeconds_).substr(0, 4) + " s");
    }
    // Needs a command due an answer, so an idle link or a quiet subscriber is not taken for a hung
    // one.
    if (!connecting_ && !pending_.empty() && now - lastProgress_ > stallSeconds_)
        return drop(name_ + " at " + address() + " stopped answering");
    pollfd p{fd_, events(), 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (connecting_) {
        // Being writable does not prove success; SO_ERROR holds the outcome of the connect.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        if (error != 0) return drop("cannot connect to " + name_ + " at " + address() + ": " + std::strerror(error));
        connected();
        // onState_ may have called retarget(), which closes the socket.
        if (fd_ < 0) return;
    } else if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && !readSome()) {
        return;
    }
    // Comes after reading, so commands sent by reply callbacks leave in the same pass.
    if (!out_.empty()) writeSome();
}

bool RedisLink::writeSome() {
    while (!out_.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would
        // end the process.
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        drop("lost " + name_ + " at " + address() + ": " + std::strerror(errno));
        return false;
    }
    // Measured after the socket took what it could, so only a real backlog counts.
    if (out_.size() > kMaxUnsentBytes) {
        drop(name_ + " at " + address() + " does not take what this node sends");
        return false;
    }
    return true;
}

bool RedisLink::readSome() {
    char buffer[64 * 1024];
    std::size_t taken = 0;
    while (taken < kReadPerService) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0) {
            drop(name_ + " at " + address() + " closed the connection");
            return false;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            drop("lost " + name_ + " at " + address() + ": " + std::strerror(errno));
            return false;
        }
        taken += static_cast<std::size_t>(n);
        // Unlike taken, this count carries over between passes, so a huge reply arriving slowly is
        // still caught.
        bytesSinceReply_ += static_cast<std::size_t>(n);
        redisReaderFeed(reader_.get(), buffer, static_cast<std::size_t>(n));
        // One read can complete several replies. A null reply with REDIS_OK means the rest has not
        // arrived yet.
        for (;;) {
            void* reply = nullptr;
            if (redisReaderGetReply(reader_.get(), &reply) != REDIS_OK) {
                drop(name_ + " at " + address() + " sent what is not a Redis reply (" +
                     std::string(reader_->errstr) + ")");
                return false;
            }
            if (!reply) break;
            bytesSinceReply_ = 0;
            // False means reader_ is already gone, so the loop must not touch it again.
            if (!deliver(static_cast<redisReply*>(reply))) return false;
        }
        if (bytesSinceReply_ > kMaxReplyBytes) {
            drop(name_ + " at " + address() + " sent a reply of more than " + std::to_string(kMaxReplyBytes >> 20) + " MB");
            return false;
        }
    }
    return true;
}

bool RedisLink::deliver(redisReply* raw) {
    // Frees the reply when this method returns, so a callback must copy what it wants to keep.
    std::unique_ptr<redisReply, void (*)(void*)> reply(raw, &freeReplyObject);
    lastProgress_ = now_;
    // Replies come in the order of the commands; on a subscriber link the rest are messages.
    if (!pending_.empty()) {
        // Taken off the queue before it runs, because the callback may add commands or drop the
        // link, and both change pending_.
        Callback done = std::move(pending_.front());
        pending_.pop_front();
        if (done && !closing_) done(reply.get());
        return fd_ >= 0;
    }
    if (subscriber_) return deliverPushed(reply.get());
    drop(name_ + " at " + address() + " sent a reply nobody asked for (" + Describe(reply.get()) + ")");
    return false;
}

bool RedisLink::deliverPushed(const redisReply* r) {
    // A message is kind, channel, payload; a pattern message is kind, pattern, channel, payload.
    // Element 1 is thus the subscribed name in both. The third element is not checked as text,
    // since confirmations carry a number there.
    const bool shaped = r->type == REDIS_REPLY_ARRAY && r->elements >= 3 && IsText(r->element[0]) &&
                        IsText(r->element[1]);
    if (!shaped) {
        drop(name_ + " at " + address() + " sent " + Describe(r) + " where a subscription message belongs");
        return false;
    }
    const std::string kind(r->element[0]->str, r->element[0]->len);
    // The p of pmessage and psubscribe selects the pattern entries, so a channel and a pattern
    // with the same spelling stay apart.
    const bool pattern = kind.rfind("p", 0) == 0;
    auto it = subscriptions_.find({pattern, std::string(r->element[1]->str, r->element[1]->len)});
    if (it == subscriptions_.end()) return true;  // an unsubscribe's echo, or a name let go of
    // Holds the callback alive while it runs, since it may drop the link and so clear
    // subscriptions_.
    const std::shared_ptr<Callback> hears = it->second;
    (*hears)(r);
    return fd_ >= 0;
}

}  // namespace rl::server
