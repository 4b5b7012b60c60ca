#pragma once
// One asynchronous connection to Redis, driven from the server's own loop: service() reads and
// writes what the socket allows right now and never waits. A lost connection is retried; the
// owner hears every change between up and down.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct redisAsyncContext;
struct redisReply;

namespace rl::server {

class RedisLink {
public:
    // The reply, or nullptr when the connection went away before it came.
    using Callback = std::function<void(const redisReply*)>;

    // A link whose replies stop coming for stallSeconds while some are due is dropped and retried
    // (a hung Redis must not pile up what the node sends it).
    RedisLink(std::string host, int port, int db, double retrySeconds, double stallSeconds,
              std::function<void(bool up)> onState);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    bool up() const { return up_; }
    // Sends a command (arguments are binary-safe); a down link answers nullptr at once.
    void command(const std::vector<std::string>& args, Callback done = {});
    // SUBSCRIBE / PSUBSCRIBE: every message (and the confirmations) goes to onMessage until the
    // connection goes away.
    void subscribe(const std::vector<std::string>& args, Callback onMessage);
    void service(double now);
    // The descriptor and poll events this link waits for now; fd < 0 while not connected.
    int fd() const;
    short events() const;

private:
    static void OnConnect(const redisAsyncContext* ac, int status);
    static void OnDisconnect(const redisAsyncContext* ac, int status);
    static void OnReply(redisAsyncContext* ac, void* reply, void* privdata);
    static void OnSubscribed(redisAsyncContext* ac, void* reply, void* privdata);
    void connect(double now);
    void lost();

    std::string host_;
    int port_, db_;
    double retrySeconds_, stallSeconds_;
    std::size_t outstanding_ = 0;  // commands sent and not answered
    double lastProgress_ = 0;
    std::function<void(bool)> onState_;
    redisAsyncContext* ac_ = nullptr;  // owned by hiredis once connecting; freed by it on loss
    bool up_ = false, wantRead_ = false, wantWrite_ = false, closing_ = false;
    double retryAt_ = 0, now_ = 0;
    std::vector<Callback> subscriptions_;
};

}  // namespace rl::server
