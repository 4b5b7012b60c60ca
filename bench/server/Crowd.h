#pragma once
// Many ENet peers on one client host, for load benchmarks: connects them all, sends on their
// behalf and hands every received packet to a callback with the peer's index.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

namespace rl::bench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Pumps any crowd until done() or the time runs out.
template <class AnyCrowd, class Receive>
bool PumpUntil(AnyCrowd& crowd, const std::function<bool()>& done, const Receive& receive, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
        if (Now() > end) return false;
        crowd.pump(1, receive);
    }
    return true;
}

class Crowd {
public:
    using Receive = std::function<void(std::size_t peer, std::span<const std::uint8_t> bytes)>;

    // peersPerHost: clients sharing one socket (REVLINE_BENCH_PEERS_PER_SOCKET, default 1024). A
    // server with several ENet hosts on one port gets each client socket's peers on one host, so
    // it wants more, smaller sockets, as real clients (one each) are.
    Crowd(std::uint16_t port, std::size_t count, std::size_t peersPerHost = DefaultPeersPerSocket())
        : perHost_(peersPerHost), pingSpreadMs_(PingSpreadMs()) {
        enet_initialize();
        // Many client sockets, as many real clients have, each with room for a busy moment.
        for (std::size_t i = 0; i < count; i += perHost_) {
            ENetHost* h = enet_host_create(nullptr, perHost_, 2, 0, 0);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
            hosts_.push_back(h);
        }
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        // In waves, so the handshakes do not overflow the sockets' buffers and time out.
        constexpr std::size_t kWave = 100;
        for (std::size_t i = 0; i < count; ++i) {
            ENetPeer* p = enet_host_connect(hosts_[i / perHost_], &address, 2, 0);
            if (!p) break;
            p->data = reinterpret_cast<void*>(i);
            // Real clients connect at all times, so their keep-alive pings (every 500 ms when nothing
            // reliable is in flight) arrive spread out; a crowd that connected in one go pings in
            // bursts. REVLINE_BENCH_PING_SPREAD_MS gives each peer its own interval within that
            // much above ENet's, so the beats drift apart.
            if (pingSpreadMs_ > 0)
                enet_peer_ping_interval(p, ENET_PEER_PING_INTERVAL + static_cast<enet_uint32>(i * 7919 % pingSpreadMs_));
            peers_.push_back(p);
            if (i % kWave == kWave - 1 || i + 1 == count) {
                const double waveEnd = Now() + 5;
                while (connected_ < peers_.size() && Now() < waveEnd) pump(1, nullptr);
            }
        }
    }
    ~Crowd() {
        for (ENetPeer* p : peers_) enet_peer_disconnect_now(p, 0);
        for (ENetHost* h : hosts_) {
            enet_host_flush(h);
            enet_host_destroy(h);
        }
        enet_deinitialize();
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    std::size_t connected() const { return connected_; }
    std::size_t size() const { return peers_.size(); }
    void send(std::size_t peer, std::span<const std::uint8_t> bytes, bool reliable) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peers_[peer], reliable ? 0 : 1, packet);
    }
    void flush() {
        for (ENetHost* h : hosts_) enet_host_flush(h);
    }
    // Services every host; only the last one waits up to ms.
    void pump(std::uint32_t ms, const Receive& receive) {
        for (std::size_t i = 0; i < hosts_.size(); ++i) service(hosts_[i], i + 1 == hosts_.size() ? ms : 0, receive);
    }
    void service(ENetHost* host, std::uint32_t ms, const Receive& receive) {
        ENetEvent e;
        // A real client has one peer, so the bandwidth-limit commands ENet sends after a connect
        // come one per client, spread out; a crowd host of a thousand peers would send a thousand
        // at once. Neither side limits bandwidth, so they carry nothing new.
        host->recalculateBandwidthLimits = 0;
        int r = enet_host_service(host, &e, ms);
        host->recalculateBandwidthLimits = 0;
        while (r > 0) {
            const auto index = reinterpret_cast<std::size_t>(e.peer->data);
            if (e.type == ENET_EVENT_TYPE_CONNECT) ++connected_;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                if (receive) receive(index, {e.packet->data, e.packet->dataLength});
                enet_packet_destroy(e.packet);
            }
            r = enet_host_check_events(host, &e);
        }
    }
    bool pumpUntil(const std::function<bool()>& done, const Receive& receive, double seconds = 60) {
        return PumpUntil(*this, done, receive, seconds);
    }

    static std::size_t DefaultPeersPerSocket() {
        const char* v = std::getenv("REVLINE_BENCH_PEERS_PER_SOCKET");
        return v && *v && std::atol(v) > 0 ? static_cast<std::size_t>(std::atol(v)) : 1024;
    }

private:
    static std::size_t PingSpreadMs() {
        const char* v = std::getenv("REVLINE_BENCH_PING_SPREAD_MS");
        return v && *v ? static_cast<std::size_t>(std::atol(v)) : 0;
    }
    std::size_t perHost_;
    std::size_t pingSpreadMs_;
    std::vector<ENetHost*> hosts_;
    std::vector<ENetPeer*> peers_;
    std::size_t connected_ = 0;
};

// Nearest-rank percentile of a sample, in place.
inline double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

}  // namespace rl::bench
