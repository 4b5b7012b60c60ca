/*
 * Drives one ENet host from its own thread and trades batches with the core's thread through two
 * queues. post() fills inbox_ and wakes the loop in run(), which applies the commands, services
 * the host, collects events and publishes them to outbox_, where take() picks them up. lock_
 * guards just those two queues; peers_ and closing_ belong to the running thread, and the queued_
 * and live_ counts cross over as atomics. Packet ownership crosses with each entry: whoever holds
 * it last must send or destroy it.
 */
#include "server/EnetWorker.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "server/EnetSetup.h"

namespace rl::server {
namespace {

double Clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds one to the eventfd's counter. The result can be ignored: a write that would overflow the
// counter fails, but the counter is then readable anyway.
void Wake(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(fd, &one, sizeof one);
}

// One read resets the counter however many wakes piled up: after three, count is 3 and the eventfd
// is empty.
void Drain(int fd) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = read(fd, &count, sizeof count);
}

}  // namespace

// Runs on whichever thread frees the packet. Relaxed order is enough, since the count guards no
// other data.
void GiveBackQueued(ENetPacket* packet) {
    if (packet->userData)
        static_cast<std::atomic<std::size_t>*>(packet->userData)->fetch_sub(packet->dataLength, std::memory_order_relaxed);
}

std::unique_ptr<EnetWorker> EnetWorker::Bind(const ENetAddress& address, std::size_t peers, ConnId firstId, ConnId step,
                                             int coreWake, std::string& error) {
    // Made unbound, so the socket can share its port before it binds.
    ENetHost* h = enet_host_create(nullptr, peers, proto::kChannelCount, 0, 0);
    if (!h) {
        error = "ENet could not make a host";
        return nullptr;
    }
    const int on = 1;
    ENetAddress bound{};
    // SO_REUSEPORT must be set before the bind, and || keeps that order while stopping at the
    // first failure.
    if (setsockopt(h->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 || enet_socket_bind(h->socket, &address) != 0 ||
        enet_socket_get_address(h->socket, &bound) != 0) {
        error = "cannot listen on port " + std::to_string(address.port) + " (in use?)";
        enet_host_destroy(h);
        return nullptr;
    }
    h->address = bound;
    ConfigureServerHost(h);
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        error = "no eventfd";
        enet_host_destroy(h);
        return nullptr;
    }
    return std::unique_ptr<EnetWorker>(new EnetWorker(h, bound.port, firstId, step, coreWake, wake));
}

EnetWorker::EnetWorker(ENetHost* host, std::uint16_t port, ConnId firstId, ConnId step, int coreWake, int wake)
    : host_(host), port_(port), nextId_(firstId), step_(step), coreWake_(coreWake), wake_(wake),
      queued_(std::make_unique<std::atomic<std::size_t>[]>(host->peerCount)) {}

// The thread must be joined before anything is freed, as it uses the host and both queues; after
// the join the queues need no lock.
EnetWorker::~EnetWorker() {
    stop_ = true;
    Wake(wake_);
    if (thread_.joinable()) thread_.join();
    for (auto& c : inbox_)
        if (c.packet) enet_packet_destroy(c.packet);
    for (auto& e : outbox_)
        if (e.packet) enet_packet_destroy(e.packet);
    enet_host_flush(host_);
    // Frees the packets still queued, whose callbacks count down queued_ (destroyed after).
    enet_host_destroy(host_);
    close(wake_);
}

void EnetWorker::start() { thread_ = std::thread([this] { run(); }); }

void EnetWorker::post(std::vector<EnetCommand>& commands) {
    if (commands.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Swapping into an empty inbox moves the whole batch without copying under the lock.
        // Otherwise the batch goes behind the older one, so a connection's commands keep their
        // order.
        if (inbox_.empty()) inbox_.swap(commands);
        else inbox_.insert(inbox_.end(), commands.begin(), commands.end());
    }
    commands.clear();
    Wake(wake_);
}

void EnetWorker::take(std::vector<EnetEvent>& into) {
    std::lock_guard<std::mutex> hold(lock_);
    if (into.empty()) into.swap(outbox_);
    else {
        into.insert(into.end(), std::make_move_iterator(outbox_.begin()), std::make_move_iterator(outbox_.end()));
        outbox_.clear();
    }
}

void EnetWorker::run() {
    std::vector<EnetCommand> commands;
    std::vector<EnetEvent> events;
    pollfd fds[2] = {{static_cast<int>(host_->socket), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stop_.load(std::memory_order_relaxed)) {
        // ENet's timers (resends, pings, timeouts) want a turn every few milliseconds.
        poll(fds, 2, 2);
        // Drained before the inbox is taken, so a post() landing in between leaves its wake
        // standing for the next poll.
        if (fds[1].revents & POLLIN) Drain(wake_);
        {
            std::lock_guard<std::mutex> hold(lock_);
            commands.swap(inbox_);
        }
        for (auto& c : commands) apply(c);
        commands.clear();
        SkipBandwidthRecalculation(host_);
        ENetEvent event;
        int got = enet_host_service(host_, &event, 0);
        SkipBandwidthRecalculation(host_);
        for (int i = 0; got > 0 && i < 10000; ++i) {
            handle(event, events);
            got = enet_host_check_events(host_, &event);
        }
        enet_host_flush(host_);
        publish(events);
        expire(Clock());
        // The core's thread may not read the two maps, so it gets their sum.
        live_.store(peers_.size() + closing_.size(), std::memory_order_release);
    }
}

void EnetWorker::publish(std::vector<EnetEvent>& events) {
    if (events.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (outbox_.empty()) outbox_.swap(events);
        else outbox_.insert(outbox_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    }
    events.clear();
    // Sent after the lock is released, so the woken core does not run straight into it.
    Wake(coreWake_);
}

void EnetWorker::apply(EnetCommand& command) {
    auto it = peers_.find(command.conn);
    if (!command.packet) {
        if (it == peers_.end()) return;
        // Later: what is queued (the Goodbye) goes out first.
        enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(command.cause));
        // Moving the id out of peers_ makes later packets for it end in enet_packet_destroy below,
        // while closing_ keeps it counted in live_.
        closing_[command.conn] = ClosingPeer{it->second, -1};
        peers_.erase(it);
        return;
    }
    // A packet for a peer that is gone goes nowhere (its bytes go back to the count).
    if (it == peers_.end() || enet_peer_send(it->second, static_cast<enet_uint8>(command.channel), command.packet) != 0)
        enet_packet_destroy(command.packet);
}

void EnetWorker::handle(const ENetEvent& event, std::vector<EnetEvent>& out) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const ConnId id = nextId_;
            // With first id 2 and step 4 the ids run 2, 6, 10, so four workers starting at 1 to 4
            // do not collide.
            nextId_ += step_;
            SetConn(event.peer, id);
            ConfigureServerPeer(event.peer, id);
            peers_[id] = event.peer;
            char ip[64] = "?";
            enet_address_get_host_ip(&event.peer->address, ip, sizeof ip);
            // The counter's address travels with the event, so the core can count bytes for the
            // slot without touching the ENet peer.
            out.push_back({EnetEvent::Type::Connect, id, proto::Channel::Reliable, nullptr,
                           &queued_[static_cast<std::size_t>(event.peer - host_->peers)], ip});
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const ConnId id = ConnOf(event.peer);
            if (peers_.count(id)) {
                const auto channel = event.channelID == 1 ? proto::Channel::Sequenced : proto::Channel::Reliable;
                out.push_back({EnetEvent::Type::Receive, id, channel, event.packet, nullptr, {}});
            } else {
                enet_packet_destroy(event.packet);
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const ConnId id = ConnOf(event.peer);
            // No event when the core asked for the closing, as apply() already took the id out.
            if (peers_.erase(id)) out.push_back({EnetEvent::Type::Disconnect, id, proto::Channel::Reliable, nullptr, nullptr, {}});
            closing_.erase(id);
            SetConn(event.peer, 0);
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetWorker::expire(double nowSeconds) {
    if (!closing_.empty()) ExpireClosingPeers(closing_, nowSeconds);
}

}  // namespace rl::server
