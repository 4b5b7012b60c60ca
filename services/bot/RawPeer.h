#pragma once
// A bare ENet connection for the abuse probe: it sends whatever bytes it is given, from the
// loopback address it is told, and records how the server ended it.
#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/RoomServiceSettingsSO.h"
#include "protocol/Messages.h"

namespace rl::bot {

class RawPeer {
public:
    RawPeer(const ServerAddress& server, const std::string& localHost);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool ok() const { return peer_ != nullptr || ended_; }
    void SendBytes(const std::vector<uint8_t>& bytes, bool reliable = true);
    void Send(const proto::Message& message);
    void Service();
    void Drop();  // lets go without a word

    bool connected = false, ended = false;
    bool toldGoodbye = false;
    proto::Cause goodbye = proto::Cause::None;  // what the server said before closing
    int received = 0;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool ended_ = false;
};

// A plain UDP socket that throws datagrams at the server: no ENet, no protocol.
class GarbageSender {
public:
    GarbageSender(const ServerAddress& server, const std::string& localHost);
    ~GarbageSender();
    GarbageSender(const GarbageSender&) = delete;
    GarbageSender& operator=(const GarbageSender&) = delete;
    void Send(const std::vector<uint8_t>& bytes);
    int sent = 0;

private:
    int fd_ = -1;
    ENetAddress to_{};
};

}  // namespace rl::bot
