#pragma once
// The server core on a WebSocket port (libwebsockets, driven from the server's own loop): one
// binary message is one protocol message, encoded as on ENet. Reliable messages keep their order;
// a rider stream replaces an unsent older one of the same sender and object instead of queueing
// behind it. What the transport adds: a bounded handshake, a bound on half-open handshakes, binary
// messages only and no larger than a client's biggest, an output cap per connection, and
// ping/pong keepalive.
#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Transport.h"

struct lws;
struct lws_context;
struct lws_vhost;

namespace rl::server {

class ServerCore;

struct WsListenOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7351;  // 0: a free one
    std::string certFile, keyFile;  // both: wss://
    // Page origins a browser may connect from ("https://game.example.org"). Empty: any when
    // listening on loopback, none otherwise. A client that sends no Origin is not a page.
    std::vector<std::string> origins;
};

class WsTransport : public Transport {
public:
    static constexpr ConnId kConnBit = kWebSocketConnBit;
    static bool Owns(ConnId conn) { return IsWebSocketConn(conn); }
    // Past this much queued output a connection waits (as ENet's room()); past the hard cap its
    // reader is too slow and it is dropped.
    static constexpr std::size_t kPeerQueueBytes = 32 * 1024;
    static constexpr std::size_t kOutputCapBytes = 1024 * 1024;
    // Connections still in their HTTP handshake at once, in all and from one address; more are
    // hung up at accept, so one address's half-open flood leaves room for everyone else.
    static constexpr std::size_t kMaxHalfOpen = 1024, kMaxHalfOpenPerAddress = 32;
    static constexpr unsigned kHandshakeSeconds = 5;
    // Silent this long: pinged; nothing heard for the second figure: dropped (5 s as ENet).
    static constexpr std::uint16_t kPingSeconds = 2, kHangupSeconds = 5;

    static std::unique_ptr<WsTransport> Listen(const WsListenOptions& options, std::string& error);
    ~WsTransport() override;
    WsTransport(const WsTransport&) = delete;
    WsTransport& operator=(const WsTransport&) = delete;

    std::uint16_t port() const { return port_; }
    bool secure() const { return secure_; }
    // What to wake on, for a loop that also waits on ENet and Redis: one epoll descriptor that
    // holds every socket, so the loop's poll costs the same with ten connections or ten thousand.
    void addPollFds(std::vector<pollfd>& fds) const;
    // Accepts, reads and writes what is ready without waiting, and hands what arrived to the core.
    void service(ServerCore& core);
    // Writes what the core queued since, as far as the sockets take it (the rest when they can).
    void flush();
    // No connection left, open or closing.
    bool idle() const { return sessions_.empty(); }
    std::size_t halfOpen() const { return halfOpen_.size(); }

    void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect(ConnId conn, proto::Cause cause) override;
    bool paced() const override { return true; }
    std::size_t room(ConnId conn) const override;

    // libwebsockets' callback lands here.
    int callback(lws* wsi, int reason, void* user, void* in, std::size_t len);

private:
    struct Outgoing {
        std::vector<std::uint8_t> bytes;  // LWS_PRE bytes of room, then the message
        std::uint64_t streamKey = 0;      // 0: reliable; else kind, sender and object of a stream
    };
    struct Session {
        lws* wsi = nullptr;
        int fd = -1;
        std::vector<Outgoing> out;  // from `head` on: not yet written
        std::size_t head = 0;
        std::size_t queued = 0;     // bytes from head on
        std::vector<std::uint8_t> in;  // a message arriving in fragments
        bool open = true;           // the core knows it
        bool overflowed = false;    // over the output cap: dropped at the next service
        bool toWrite = false;       // in writes_
        bool pinged = false;        // since it was last heard
        double lastHeard = 0;
        bool watchingOut = false;   // its socket was full: epoll says when it takes more
        int closeCode = 1000;
        std::string closeReason;
    };

    WsTransport() = default;
    bool originAllowed(lws* wsi) const;
    void established(lws* wsi, ConnId* slot);
    void received(ConnId id, Session& s, lws* wsi, const void* in, std::size_t len);
    int writable(Session& s, lws* wsi);
    // Closes from our side with a code and reason once what is queued has left.
    void closeWith(ConnId id, Session& s, int code, std::string reason);
    void closed(ConnId id);
    void handshakeOver(lws* wsi);
    void enqueue(Session& s, std::span<const std::uint8_t> bytes, std::uint64_t streamKey);
    void wantWrite(ConnId id, Session& s);
    void serviceFd(int fd, short events);
    void watch(int fd, bool out);
    // Pings the silent, drops the gone. libwebsockets' own keepalive would re-sort a timer list
    // of every connection on every message; one pass twice a second costs far less.
    void sweep();

    lws_context* context_ = nullptr;
    lws_vhost* vhost_ = nullptr;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    bool secure_ = false;
    bool anyOrigin_ = false;
    std::vector<std::string> origins_;
    // The core, from the first service() on: a connection may also end while flush() writes.
    ServerCore* core_ = nullptr;
    std::uint32_t nextId_ = 1;
    std::unordered_map<ConnId, Session> sessions_;
    std::unordered_map<lws*, int> fds_;  // every socket handed to lws
    int epoll_ = -1;
    std::vector<ConnId> writes_;         // sessions with something to write since the last flush
    std::vector<ConnId> watchingOut_;
    double lastFullService_ = 0, lastSweep_ = 0, now_ = 0;
    std::unordered_map<lws*, std::string> halfOpen_;  // and the address each came from
    std::unordered_map<std::string, std::size_t> halfOpenFrom_;
    std::vector<ConnId> overflowed_;
};

}  // namespace rl::server
