/*
 * Spreads connections over several EnetWorker threads while the core stays on one. service() takes
 * the workers' events and calls the core; send() and disconnect() only append to the pending_ list
 * of the worker named in the connection's route, and nothing leaves until flush() posts those
 * lists. routes_ gains an id on a Connect event and loses it on disconnect() or a Disconnect
 * event, so events still under way for an id the core closed are dropped.
 */
#include "server/EnetWorkers.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <limits>

#include "server/EnetSetup.h"
#include "server/ServerCore.h"

namespace rl::server {

std::unique_ptr<EnetWorkers> EnetWorkers::Listen(const std::string& host, std::uint16_t port, std::size_t workers,
                                                 std::size_t peersPerWorker, std::string& error) {
    ENetAddress address;
    if (!StartEnetAt(host, port, address, error)) return nullptr;
    // ENet's clock starts at its first reading; taken here, before the threads share it.
    enet_time_get();
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        error = "no eventfd";
        enet_deinitialize();
        return nullptr;
    }
    // From here on the pool owns the eventfd and ENet's initialisation, so a failed Bind can
    // simply return and leave the clean-up to the destructor.
    std::unique_ptr<EnetWorkers> pool(new EnetWorkers(wake));
    for (std::size_t i = 0; i < workers; ++i) {
        // Worker i numbers its connections i+1, i+1+n, ...: unique across the node, never the
        // WebSocket bit until billions of connections.
        auto worker = EnetWorker::Bind(address, peersPerWorker, static_cast<ConnId>(i + 1), static_cast<ConnId>(workers),
                                       wake, error);
        if (!worker) return nullptr;
        // The first one picked the port when asked for any; the others share it.
        address.port = worker->port();
        pool->workers_.push_back(std::move(worker));
    }
    pool->port_ = address.port;
    pool->pending_.resize(workers);
    // Threads start once every host is bound, so a failed Bind has no running workers to stop.
    for (auto& w : pool->workers_) w->start();
    return pool;
}

EnetWorkers::~EnetWorkers() {
    // These packets count down counters that the workers own, so they go before workers_ is
    // cleared.
    for (auto& commands : pending_)
        for (auto& c : commands)
            if (c.packet) enet_packet_destroy(c.packet);
    for (auto& e : events_)
        if (e.packet) enet_packet_destroy(e.packet);
    workers_.clear();
    close(wake_);
    enet_deinitialize();
}

void EnetWorkers::service(ServerCore& core, std::uint32_t timeoutMs) {
    pollfd fd{wake_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeoutMs)) > 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = read(wake_, &count, sizeof count);
    }
    // Taken even when poll() timed out. The read came first, so a batch published after it wakes
    // the next call.
    for (auto& w : workers_) w->take(events_);
    for (std::size_t i = 0; i < events_.size(); ++i) {
        EnetEvent& e = events_[i];
        switch (e.type) {
            case EnetEvent::Type::Connect: {
                // Undoes the numbering in Listen: with 4 workers, ids 2, 6 and 10 all give worker
                // 1.
                const auto worker = static_cast<std::uint32_t>((e.conn - 1) % workers_.size());
                routes_[e.conn] = Route{worker, e.queued};
                core.onConnect(e.conn, e.address);
                break;
            }
            case EnetEvent::Type::Receive:
                if (routes_.count(e.conn)) core.onReceive(e.conn, e.channel, {e.packet->data, e.packet->dataLength});
                enet_packet_destroy(e.packet);
                e.packet = nullptr;
                break;
            case EnetEvent::Type::Disconnect:
                if (routes_.erase(e.conn)) core.onDisconnect(e.conn);
                break;
        }
    }
    events_.clear();
}

void EnetWorkers::flush(double) {
    for (std::size_t i = 0; i < workers_.size(); ++i) workers_[i]->post(pending_[i]);
}

bool EnetWorkers::idle() const {
    if (!routes_.empty()) return false;
    // A closing connection has left routes_ but may still wait in pending_ or be counted by its
    // worker.
    for (std::size_t i = 0; i < workers_.size(); ++i)
        if (!pending_[i].empty() || workers_[i]->live() > 0) return false;
    return true;
}

void EnetWorkers::send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = routes_.find(conn);
    if (it == routes_.end()) return;
    const bool reliable = channel == proto::Channel::Reliable;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    // Counted before the worker can see the packet, so the free callback cannot subtract first,
    // and room() shrinks at once rather than at flush().
    it->second.queued->fetch_add(packet->dataLength, std::memory_order_relaxed);
    packet->userData = it->second.queued;
    packet->freeCallback = GiveBackQueued;
    pending_[it->second.worker].push_back({conn, channel, packet, proto::Cause::None});
}

std::size_t EnetWorkers::room(ConnId conn) const {
    auto it = routes_.find(conn);
    if (it == routes_.end()) return std::numeric_limits<std::size_t>::max();  // gone: sends go nowhere
    const std::size_t queued = it->second.queued->load(std::memory_order_relaxed);
    return queued >= kPeerQueueBytes ? 0 : kPeerQueueBytes - queued;
}

void EnetWorkers::disconnect(ConnId conn, proto::Cause cause) {
    auto it = routes_.find(conn);
    if (it == routes_.end()) return;
    // Goes behind the packets already pending for the same worker, so those reach ENet before the
    // disconnect.
    pending_[it->second.worker].push_back({conn, proto::Channel::Reliable, nullptr, cause});
    routes_.erase(it);
}

}  // namespace rl::server
