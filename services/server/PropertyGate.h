#pragma once
// Room property writes: every change of a batch is checked against the key's type, range and
// writer role before any is applied; an accepted batch is reported to every member, the writer
// included, in one order.
#include "server/Connections.h"
#include "server/Outbox.h"
#include "server/RoomDirectory.h"
#include "server/RoomRules.h"

namespace rl::server {

class PropertyGate {
public:
    PropertyGate(Outbox& out, RoomDirectory& rooms, const RoomRules& rules) : out_(out), rooms_(rooms), rules_(rules) {}
    void write(Connection& c, proto::SetProperties& request);

private:
    proto::Cause check(const Room& room, std::int32_t actor, bool racing, proto::Property& change) const;
    Outbox& out_;
    RoomDirectory& rooms_;
    const RoomRules& rules_;
};

}  // namespace rl::server
