/*
 * Holds one ENet connection to a server and keeps every message it can decode, so a test can send
 * something and then wait for the answer. No thread runs behind it: packets and connection changes
 * are taken in only while pump runs, and the constructor, hello and waitFor all reach it through
 * waitUntil. pump appends to `received` and sets the connected and closed flags, and the waits
 * look at that state again after each round. Messages stay in `received` once found, with `taken_`
 * marking those waitFor has handed out.
 */
#pragma once
// A bare ENet client speaking the protocol, for tests against the real server.
#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Codec.h"

namespace rl::server::test {

class WireClient {
public:
    explicit WireClient(std::uint16_t port, const std::string& serverIp = "127.0.0.1") {
        enet_initialize();
        host_ = enet_host_create(nullptr, 1, proto::kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, serverIp.c_str());
        address.port = port;
        peer_ = host_ ? enet_host_connect(host_, &address, proto::kChannelCount, 0) : nullptr;
        // Failure does not throw: without a host, pump sets closed_ and this returns at once,
        // otherwise it gives up after 10 s. Callers check connected().
        waitUntil([this] { return connected_ || closed_; });
    }
    ~WireClient() {
        if (host_) {
            // Notifies the server without waiting for an acknowledgement, so it need not wait for
            // the link to time out.
            if (peer_ && connected_ && !closed_) enet_peer_disconnect_now(peer_, 0);
            enet_host_destroy(host_);
        }
        enet_deinitialize();
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool connected() const { return connected_ && !closed_; }
    // ENet's own state of the link to the server (what the server configured on it).
    const ENetPeer* peer() const { return peer_; }
    bool closed() const { return closed_; }
    proto::Cause closeCause() const { return static_cast<proto::Cause>(closeData_); }

    void send(const proto::Message& m) { sendRaw(proto::ChannelOf(m), proto::Encode(m)); }
    void sendRaw(proto::Channel channel, const std::vector<std::uint8_t>& bytes) {
        if (!connected()) return;
        const bool reliable = channel == proto::Channel::Reliable;
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer_, static_cast<enet_uint8>(channel), p);
        // Without the flush the packet would sit queued until the next pump.
        enet_host_flush(host_);
    }
    // Hello with an identity of its own; true once welcomed.
    bool hello(const std::string& userId, const std::string& token = "",
               std::uint16_t version = proto::kProtocolVersion) {
        send(proto::Hello{version, "revline", "test", "local", userId,
                          token.empty() ? "install-token-" + userId : token});
        return waitFor<proto::Welcome>().has_value();
    }

    // Pumps until the condition holds (or 10 s pass, or the server closes); the result of the test.
    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            // Checked after `done`, so even a wait of 0 s tests the condition once. Only the
            // condition or the deadline ends this loop, so a wait that should stop on a lost
            // connection has to test closed_ itself, as waitFor does.
            if (std::chrono::steady_clock::now() > end) return false;
            pump(5);
        }
        return true;
    }
    // The first message of kind T that no earlier waitFor has taken.
    template <class T> std::optional<T> waitFor(double seconds = 10) {
        std::optional<T> found;
        waitUntil([&] {
            // Flags go by index, so `received` may only grow. With Welcome, ChatMessage, Welcome
            // received, two waitFor<Welcome> calls take entries 0 and 2, and the ChatMessage stays
            // for a later call.
            taken_.resize(received.size(), false);
            for (std::size_t i = 0; i < received.size(); ++i)
                if (!taken_[i] && std::holds_alternative<T>(received[i])) {
                    taken_[i] = true;
                    found = std::get<T>(received[i]);
                    return true;
                }
            // The list is searched first, so a message that arrived ahead of the close is still
            // found.
            return closed_;
        }, seconds);
        return found;
    }
    template <class T> std::size_t count() const {
        std::size_t n = 0;
        for (const auto& m : received) n += std::holds_alternative<T>(m);
        return n;
    }
    // Every chat line received, single or batched, in arrival order.
    std::vector<proto::ChatLine> chatLines() const {
        std::vector<proto::ChatLine> lines;
        for (const auto& m : received) {
            if (const auto* one = std::get_if<proto::ChatMessage>(&m)) lines.push_back(one->line);
            if (const auto* batch = std::get_if<proto::ChatMessages>(&m))
                lines.insert(lines.end(), batch->lines.begin(), batch->lines.end());
        }
        return lines;
    }
    void pump(std::uint32_t ms) {
        if (!host_) {
            closed_ = true;
            return;
        }
        ENetEvent e;
        // Blocks up to `ms` for the first event; enet_host_check_events below then drains what is
        // already queued without waiting.
        int r = enet_host_service(host_, &e, ms);
        while (r > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed_ = true, closeData_ = e.data;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto m = proto::Decode({e.packet->data, e.packet->dataLength})) received.push_back(std::move(*m));
                else ++undecodable;
                enet_packet_destroy(e.packet);
            }
            r = enet_host_check_events(host_, &e);
        }
    }

    std::vector<proto::Message> received;
    std::size_t undecodable = 0;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false, closed_ = false;
    std::uint32_t closeData_ = 0;
    std::vector<bool> taken_;
};

}  // namespace rl::server::test
