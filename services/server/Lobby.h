#pragma once
// The default lobby: who is in it, the room-list snapshots it gets (whole list, public and open
// rooms only, at most once a second and only after a change) and the player and room counts.
#include <cstdint>
#include <set>

#include "server/Connections.h"
#include "server/Identities.h"
#include "server/Outbox.h"

namespace rl::server {

class RoomDirectory;

class Lobby {
public:
    Lobby(Outbox& out, Connections& connections, const RoomDirectory& rooms, const Identities& identities)
        : out_(out), connections_(connections), rooms_(rooms), identities_(identities) {}

    void join(Connection& c);
    void leave(Connection& c);
    // Something in the room list changed; the next tick sends it.
    void listChanged() { listDirty_ = true; }
    void tick(double now);
    proto::Counts counts() const;

private:
    proto::RoomList snapshot() const;
    Outbox& out_;
    Connections& connections_;
    const RoomDirectory& rooms_;
    const Identities& identities_;
    std::set<ConnId> members_;
    bool listDirty_ = false;
    double lastList_ = -1e9, lastCounts_ = -1e9;
    proto::Counts sentCounts_{};
};

}  // namespace rl::server
