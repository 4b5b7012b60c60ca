#pragma once
// One core behind two listeners: each connection id belongs to the transport that made it
// (WebSocket ids carry WsTransport::kConnBit), so the core never asks which one a player used.
#include "server/Transport.h"
#include "server/WsTransport.h"

namespace rl::server {

class TransportPair final : public Transport {
public:
    TransportPair(Transport& enet, Transport* ws) : enet_(enet), ws_(ws) {}

    void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) override {
        at(conn).send(conn, channel, bytes);
    }
    void disconnect(ConnId conn, proto::Cause cause) override { at(conn).disconnect(conn, cause); }
    bool paced() const override { return enet_.paced() || (ws_ && ws_->paced()); }
    std::size_t room(ConnId conn) const override { return at(conn).room(conn); }

private:
    Transport& at(ConnId conn) const { return ws_ && WsTransport::Owns(conn) ? *ws_ : enet_; }
    Transport& enet_;
    Transport* ws_;
};

}  // namespace rl::server
