/*
 * Drives a bare ENet client connection and a plain UDP socket, both bound to a local address the
 * caller chooses. The RawPeer constructor merely starts the handshake; the connection advances
 * while Service() is called, which sets connected, notes a Goodbye and records the end.
 * SendBytes() drops its data until connected is set, so a caller has to service the peer first.
 */
#include "RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/EnetTransport.h"
#include "protocol/Codec.h"

namespace rl::bot {

RawPeer::RawPeer(const ServerAddress& server, const std::string& localHost) {
    if (!InitialiseEnet()) return;
    ENetAddress local{};
    enet_address_set_host_ip(&local, localHost.c_str());
    local.port = 0;
    host_ = enet_host_create(&local, 1, proto::kChannelCount, 0, 0);
    if (!host_) return;
    ENetAddress to{};
    enet_address_set_host(&to, server.host.c_str());
    to.port = server.port;
    peer_ = enet_host_connect(host_, &to, proto::kChannelCount, 0);
}

RawPeer::~RawPeer() {
    // The peer lives in memory owned by the host, so it is reset before the host is destroyed.
    if (peer_) enet_peer_reset(peer_);
    if (host_) enet_host_destroy(host_);
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, bool reliable) {
    if (!peer_ || !connected) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes ownership of the packet when the send succeeds, so a refused packet is destroyed
    // here.
    if (packet && enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
}

void RawPeer::Send(const proto::Message& message) { SendBytes(proto::Encode(message)); }

void RawPeer::Service() {
    if (!host_) return;
    ENetEvent event;
    while (host_ && enet_host_service(host_, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            connected = true;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            ++received;
            if (auto m = proto::Decode({event.packet->data, event.packet->dataLength}))
                if (const auto* bye = std::get_if<proto::Goodbye>(&*m)) {
                    toldGoodbye = true;
                    goodbye = bye->cause;
                }
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            ended = ended_ = true;
            connected = false;
            // ENet has already reset the peer when it reports this event, so the pointer is
            // dropped; ended_ keeps ok() true without it.
            peer_ = nullptr;
            // A Goodbye that was read earlier wins over the number carried by the disconnect.
            if (!toldGoodbye && event.data != 0) goodbye = static_cast<proto::Cause>(event.data);
        }
    }
    if (host_) enet_host_flush(host_);
}

void RawPeer::Drop() {
    // A reset tells the server nothing and raises no disconnect event here, so ended stays as it
    // was.
    if (peer_) enet_peer_reset(peer_);
    peer_ = nullptr;
    connected = false;
}

GarbageSender::GarbageSender(const ServerAddress& server, const std::string& localHost) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, localHost.c_str(), &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    enet_address_set_host(&to_, server.host.c_str());
    to_.port = server.port;
}

GarbageSender::~GarbageSender() {
    if (fd_ >= 0) ::close(fd_);
}

void GarbageSender::Send(const std::vector<uint8_t>& bytes) {
    if (fd_ < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = to_.host;  // ENet keeps it in network order
    // ENet keeps the port in host order, unlike the address, so it is converted.
    to.sin_port = htons(to_.port);
    if (::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0) ++sent;
}

}  // namespace rl::bot
