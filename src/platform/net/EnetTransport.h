#pragma once
// ByteTransport over ENet: channel 0 reliable, channel 1 unreliable sequenced.
#include <enet/enet.h>

#include <chrono>

#include "platform/net/ByteTransport.h"

namespace rl {

// Once per process, before any ENet host is made; false when ENet cannot start.
bool InitialiseEnet();

class EnetTransport final : public ByteTransport {
public:
    static constexpr enet_uint8 kReliableChannel = 0, kUnreliableChannel = 1, kChannelCount = 2;
    // A server that does not answer by then is taken as not there (ENet alone retries far longer).
    static constexpr std::chrono::seconds kConnectTimeout{8};
    // How long a disconnect waits for the server to confirm the goodbye.
    static constexpr std::chrono::milliseconds kGoodbyeWait{300};

    explicit EnetTransport(ServerAddress server, std::string localHost = {});
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    bool Connect() override;
    void Send(std::span<const uint8_t> bytes, Delivery delivery) override;
    void Poll(std::vector<TransportEvent>& out) override;
    void Flush() override;
    void Disconnect() override;
    double RoundTripSeconds() const override;

private:
    ServerAddress server_;
    std::string localHost_;
    std::chrono::steady_clock::time_point connectStarted_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
};

}  // namespace rl
