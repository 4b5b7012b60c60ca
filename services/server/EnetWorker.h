#pragma once
// One ENet host on a thread of its own, for a node with several hosts on one port: it does the
// host's I/O and hands events and packets across in batches. The core never runs here; a worker
// knows only its peers. See EnetWorkers for the core's side.
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/EnetSetup.h"
#include "server/Transport.h"

namespace rl::server {

// What a worker reports to the core.
struct EnetEvent {
    enum class Type : std::uint8_t { Connect, Receive, Disconnect };
    Type type;
    ConnId conn;
    proto::Channel channel = proto::Channel::Reliable;
    ENetPacket* packet = nullptr;            // Receive: the core destroys it
    std::atomic<std::size_t>* queued = nullptr;  // Connect: the peer slot's bytes still with ENet
    std::string address;                     // Connect
};

// What the core asks of a worker: a packet to send, or (packet null) a disconnect.
struct EnetCommand {
    ConnId conn;
    proto::Channel channel;
    ENetPacket* packet;
    proto::Cause cause;
};

class EnetWorker {
public:
    // Binds address with SO_REUSEPORT (port 0: a free one), so that several workers share it; its
    // connections get ids firstId, firstId + step, ... Writes to coreWake when it has events.
    static std::unique_ptr<EnetWorker> Bind(const ENetAddress& address, std::size_t peers, ConnId firstId,
                                            ConnId step, int coreWake, std::string& error);
    ~EnetWorker();
    EnetWorker(const EnetWorker&) = delete;
    EnetWorker& operator=(const EnetWorker&) = delete;

    std::uint16_t port() const { return port_; }
    void start();
    // Core thread: queues commands (taken from `commands`, which comes back empty) and wakes the
    // worker.
    void post(std::vector<EnetCommand>& commands);
    // Core thread: the events since the last take, appended.
    void take(std::vector<EnetEvent>& into);
    // Peers open or closing.
    std::size_t live() const { return live_.load(std::memory_order_acquire); }

private:
    EnetWorker(ENetHost* host, std::uint16_t port, ConnId firstId, ConnId step, int coreWake, int wake);
    void run();
    void apply(EnetCommand& command);
    void handle(const ENetEvent& event, std::vector<EnetEvent>& out);
    void expire(double nowSeconds);
    void publish(std::vector<EnetEvent>& events);

    ENetHost* host_;
    std::uint16_t port_;
    ConnId nextId_, step_;
    int coreWake_, wake_;
    // Per ENet peer slot, as in EnetTransport; counted up by the core when it sends, down by ENet
    // when it frees the packet, so atomic.
    std::unique_ptr<std::atomic<std::size_t>[]> queued_;

    std::mutex lock_;
    std::vector<EnetCommand> inbox_;
    std::vector<EnetEvent> outbox_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> live_{0};

    // The worker thread's own.
    std::unordered_map<ConnId, ENetPeer*> peers_;
    ClosingPeers closing_;
    std::thread thread_;
};

// The free callback of a packet the core made: gives its bytes back to the peer slot's count.
void GiveBackQueued(ENetPacket* packet);

}  // namespace rl::server
