#pragma once
// What the core asks of the other nodes when it runs as one node of many. Every call returns at
// once; answers come back later through the core's cluster entry points. Without a cluster the
// core never calls any of this and behaves as the single process it always was.
#include <functional>
#include <optional>
#include <string>

#include "protocol/Messages.h"
#include "server/Transport.h"

namespace rl::server {

class ClusterPort {
public:
    virtual ~ClusterPort() = default;
    // Whether the other nodes can be reached now (Redis is up).
    virtual bool reachable() const = 0;
    // A room is about to be created here: its name must be free on every node. Answered through
    // ServerCore::createClaimed.
    virtual void claimRoomName(ConnId conn, const proto::CreateRoom& request) = 0;
    // The room is not here: find its node and answer with a redirect or a join failure.
    virtual void findRoom(ConnId conn, const std::string& userId, const std::string& name) = 0;
    // A join that came with a redirect's ticket: the core joins once the ticket checks out.
    virtual void checkTicket(ConnId conn, const std::string& userId, const std::string& name,
                             const std::string& ticket) = 0;
    // Hands a checked, stamped line to every node's subscribers (this one's included); false when
    // it cannot, and the core delivers it here alone.
    virtual bool publishChat(const std::string& channel, const proto::ChatLine& line) = 0;
    // The other nodes' visible, open rooms, while f returns true.
    virtual void forEachRemoteListed(const std::function<bool(const proto::RoomInfo&)>& f) const = 0;
    // Players and rooms of the whole cluster, when known.
    virtual std::optional<proto::Counts> counts() const = 0;
    // A user id said Hello here: is it free or bound to this token on every node? Answered
    // through ServerCore::identityChecked (true as well when Redis cannot say).
    virtual void checkIdentity(ConnId conn, const std::string& userId, const std::string& token) = 0;
};

}  // namespace rl::server
