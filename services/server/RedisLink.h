#pragma once
// One connection to Redis, driven from the server's own loop: service() reads and writes what the
// socket allows right now and never waits. The socket and the order of replies are ours; hiredis
// only parses and formats. Whatever the peer says that no command asked for (a greeting, a reply
// too many, a reply that does not parse or grows without end) drops the link, says why, and the
// link is retried like any lost one. The owner hears every change between up and down.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct redisReader;
struct redisReply;

namespace rl::server {

class RedisLink {
public:
    // The reply, or nullptr when the connection went away before it came.
    using Callback = std::function<void(const redisReply*)>;

    // A link whose replies stop coming for stallSeconds while some are due (or whose connect takes
    // that long) is dropped and retried: a hung Redis must not pile up what the node sends it.
    // onTrouble hears why a connect failed or the link was dropped.
    RedisLink(std::string host, int port, int db, double retrySeconds, double stallSeconds,
              std::function<void(bool up)> onState, std::function<void(const std::string&)> onTrouble = {});
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // What the log calls the peer ("Redis", "Sentinel").
    void setName(std::string name) { name_ = std::move(name); }
    bool up() const { return up_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    std::string address() const;
    // Points the link at another server (a promoted replica): the current connection goes at once.
    void retarget(const std::string& host, int port);
    // Sends a command (arguments are binary-safe); a link that is not connected answers nullptr at once.
    void command(const std::vector<std::string>& args, Callback done = {});
    // SUBSCRIBE / PSUBSCRIBE: every message (and the confirmations) for these names goes to
    // onMessage until the connection goes away. A link that subscribed sends nothing else.
    void subscribe(const std::vector<std::string>& args, Callback onMessage);
    void service(double now);
    // The descriptor and poll events this link waits for now; fd < 0 while not connected.
    int fd() const { return fd_; }
    short events() const;

private:
    struct ReaderFree {
        void operator()(redisReader* r) const;
    };
    void connect(double now);
    void connected();
    // Closes the socket, answers what is pending with nullptr and reports the loss.
    void drop(const std::string& why);
    bool readSome();
    bool writeSome();
    bool deliver(redisReply* reply);
    bool deliverPushed(const redisReply* reply);

    std::string host_, name_ = "Redis";
    int port_, db_;
    double retrySeconds_, stallSeconds_;
    std::function<void(bool)> onState_;
    std::function<void(const std::string&)> onTrouble_;
    int fd_ = -1;
    bool connecting_ = false, up_ = false, subscriber_ = false, closing_ = false;
    double retryAt_ = 0, now_ = 0, connectStarted_ = 0, lastProgress_ = 0;
    std::string out_;                 // formatted commands not yet written
    std::deque<Callback> pending_;    // one per command sent, in order
    std::size_t bytesSinceReply_ = 0; // a reply that never ends is refused
    std::unique_ptr<redisReader, ReaderFree> reader_;
    // (pattern?, name) -> who hears it
    std::map<std::pair<bool, std::string>, std::shared_ptr<Callback>> subscriptions_;
};

}  // namespace rl::server
