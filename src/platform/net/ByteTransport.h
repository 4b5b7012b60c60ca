#pragma once
// A client's connection to one server, as bytes: reliable ordered packets and unreliable
// sequenced ones (the latest wins, older ones are dropped). ENet carries them to a real
// server; the loopback carries them to the server's core inside this process.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

enum class Delivery { Reliable, UnreliableSequenced };

struct TransportEvent {
    enum class Kind { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    std::vector<uint8_t> bytes;  // Received only
    uint32_t reason = 0;         // Disconnected: what the server said, 0 for a timeout or a refused connect
};

class ByteTransport {
public:
    virtual ~ByteTransport() = default;
    virtual bool Connect() = 0;  // false when the attempt cannot even start
    virtual void Send(std::span<const uint8_t> bytes, Delivery delivery) = 0;
    // Delivers what arrived and flushes what was sent; never blocks.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    // Sends what is queued without reading anything.
    virtual void Flush() = 0;
    // Tells the server and lets go; nothing more is reported.
    virtual void Disconnect() = 0;
    // The measured time to the server and back, in seconds; 0 when the transport does not know.
    virtual double RoundTripSeconds() const { return 0.0; }
};

// `localHost` picks the address we send from (tools spread many clients over 127.0.0.x); empty: any.
std::unique_ptr<ByteTransport> MakeEnetTransport(const ServerAddress& server, const std::string& localHost = {});

}  // namespace rl
