#pragma once
// Remote calls, networked objects and state streams inside a room: checked against the rules,
// stamped with the sender's actor and passed on to the members the target names.
#include "server/Connections.h"
#include "server/Outbox.h"
#include "server/RaceReferee.h"
#include "server/RoomDirectory.h"
#include "server/RoomRules.h"

namespace rl::server {

class Relay {
public:
    Relay(Outbox& out, RoomDirectory& rooms, const RoomRules& rules)
        : out_(out), rooms_(rooms), rules_(rules), referee_(rules) {}

    void call(Connection& c, proto::CallRpc& request, double now);
    void instantiate(Connection& c, const proto::Instantiate& request);
    void destroy(Connection& c, const proto::Destroy& request);
    void stream(Connection& c, proto::StreamState& request);
    void transform(Connection& c, const proto::SyncTransform& request);

private:
    proto::Cause checkCall(const Room& room, std::int32_t actor, const proto::CallRpc& call) const;
    // The sender's own object with this view id, or the cause it is not.
    proto::Cause ownedObject(const Room& room, std::int32_t actor, std::int32_t viewId) const;
    Outbox& out_;
    RoomDirectory& rooms_;
    const RoomRules& rules_;
    RaceReferee referee_;
};

}  // namespace rl::server
