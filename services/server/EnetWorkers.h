#pragma once
// The core's side of several ENet hosts sharing one UDP port (SO_REUSEPORT), each on a worker
// thread of its own (EnetWorker). The kernel spreads the clients over the hosts by their address;
// the workers do the sockets, ENet's protocol and the resends, and the core stays on the thread
// that calls service() and flush(), with all its state there: events come across in batches at
// service(), the core's sends and disconnects go across in batches at flush(). A room's players
// may sit on different hosts: the core only sees connection ids. Each host holds up to 4,095
// peers, so a node holds that many per worker.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/EnetWorker.h"
#include "server/Transport.h"

namespace rl::server {

class ServerCore;

class EnetWorkers final : public Transport {
public:
    static std::unique_ptr<EnetWorkers> Listen(const std::string& host, std::uint16_t port, std::size_t workers,
                                               std::size_t peersPerWorker, std::string& error);
    ~EnetWorkers() override;
    EnetWorkers(const EnetWorkers&) = delete;
    EnetWorkers& operator=(const EnetWorkers&) = delete;

    std::uint16_t port() const { return port_; }
    // Readable when a worker has events, for the loop's poll.
    int wakeFd() const { return wake_; }
    // Waits up to timeoutMs for events, then hands every one that came to the core.
    void service(ServerCore& core, std::uint32_t timeoutMs);
    // Hands what the core queued to the workers, which send it at once. (The workers keep their
    // own clocks for closing connections.)
    void flush(double nowSeconds);
    // No connection left, open or closing.
    bool idle() const;

    void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect(ConnId conn, proto::Cause cause) override;
    bool paced() const override { return true; }
    std::size_t room(ConnId conn) const override;
    static constexpr std::size_t kPeerQueueBytes = 32 * 1024;

private:
    explicit EnetWorkers(int wake) : wake_(wake) {}

    struct Route {
        std::uint32_t worker;
        std::atomic<std::size_t>* queued;
    };
    int wake_;
    std::uint16_t port_ = 0;
    std::vector<std::unique_ptr<EnetWorker>> workers_;
    std::vector<std::vector<EnetCommand>> pending_;  // per worker, until flush
    std::unordered_map<ConnId, Route> routes_;
    std::vector<EnetEvent> events_;
};

}  // namespace rl::server
