/*
 * Keeps the server's rooms in a map by name and moves connections in and out of them. create and
 * join answer the first check that fails; what this node cannot settle alone goes to the cluster,
 * whose answer comes back through create, joinChecked or joinFailed. Entries pass through enter
 * and leave undoes them, and both must change the connection's room and actor together with the
 * room's member list. A kick is only noted here until overdueKicks hands it out.
 */
#include "server/RoomDirectory.h"

#include <algorithm>

#include "server/ClusterPort.h"
#include "server/Lobby.h"

namespace rl::server {

using proto::Cause;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there, fall
// below 0x20 and be taken for a control character.
bool RoomDirectory::ValidName(const std::string& name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u < 0x20 || u == 0x7F;
    });
}

void RoomDirectory::create(Connection& c, const proto::CreateRoom& request, bool nameClaimed) {
    auto fail = [&](Cause cause) {
        out_.refused(c.id, proto::Kind::CreateRoom, cause);
        out_.send(c.id, proto::CreateFailed{cause});
    };
    if (c.room) return fail(Cause::AlreadyInRoom);
    if (!ValidName(request.name)) return fail(Cause::BadName);
    if (request.maxPlayers < 1 || request.maxPlayers > proto::kMaxPlayersPerRoom) return fail(Cause::OutOfRange);
    if (rooms_.count(request.name)) return fail(Cause::NameTaken);
    if (rooms_.size() >= maxRooms_) return fail(Cause::ServerRoomLimit);
    // A granted claim comes back as a second create with nameClaimed set, which runs the checks
    // above again, since the connection or the rooms may have changed meanwhile. With the cluster
    // out of reach the room is made here without a claim.
    if (!nameClaimed && cluster_ && cluster_->reachable()) return cluster_->claimRoomName(c.id, request);
    auto room = std::make_unique<Room>(request.name, request.visible, request.maxPlayers, ++created_);
    // The room lives on the heap, so this reference stays good after its owning pointer moves into
    // the map.
    Room& r = *room;
    rooms_.emplace(request.name, std::move(room));
    auto& stats = out_.stats();
    ++stats.roomsCreated;
    stats.roomsPeak = std::max<std::uint64_t>(stats.roomsPeak, rooms_.size());
    ++version_;
    enter(c, r, true);
}

void RoomDirectory::join(Connection& c, const proto::JoinRoom& request, double now) {
    auto fail = [&](Cause cause) {
        out_.refused(c.id, proto::Kind::JoinRoom, cause);
        out_.send(c.id, proto::JoinFailed{cause});
    };
    if (c.room) return fail(Cause::AlreadyInRoom);
    // Friend rooms are hidden behind six digits: an address that keeps missing stops being
    // answered for a while, whether or not its next guess would hit.
    if (!c.mayGuess(now)) return fail(Cause::TooManyGuesses);
    auto it = rooms_.find(request.name);
    if (it == rooms_.end()) {
        // A miss on this node is not yet a wrong guess, as another node may have the room;
        // joinFailed counts it later when countGuess is set.
        if (cluster_) {
            if (!cluster_->reachable()) return fail(Cause::Unavailable);
            return cluster_->findRoom(c.id, c.userId, request.name);
        }
        c.countGuess(now);
        return fail(Cause::NotFound);
    }
    joinChecked(c, request.name, now);
}

void RoomDirectory::joinWithTicket(Connection& c, const proto::JoinWithTicket& request, double now) {
    auto fail = [&](Cause cause) {
        out_.refused(c.id, proto::Kind::JoinRoom, cause);
        out_.send(c.id, proto::JoinFailed{cause});
    };
    if (c.room) return fail(Cause::AlreadyInRoom);
    if (!c.mayGuess(now)) return fail(Cause::TooManyGuesses);
    // Alone, no node can have issued a ticket; with the others away it cannot be checked.
    if (!cluster_) {
        c.countGuess(now);
        return fail(Cause::NotFound);
    }
    if (!cluster_->reachable()) return fail(Cause::Unavailable);
    cluster_->checkTicket(c.id, c.userId, request.name, request.ticket);
}

// Shared by join, for a room found here, and by the answer to a ticket. Time may have passed since
// the ticket was sent off, so the connection's room and the named room are both looked up afresh.
void RoomDirectory::joinChecked(Connection& c, const std::string& name, double now) {
    auto fail = [&](Cause cause) {
        out_.refused(c.id, proto::Kind::JoinRoom, cause);
        out_.send(c.id, proto::JoinFailed{cause});
    };
    if (c.room) return fail(Cause::AlreadyInRoom);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return fail(Cause::NotFound);
    Room& room = *it->second;
    if (!room.open() || !room.joinable()) return fail(Cause::RoomClosed);
    if (room.barred(c.userId, now)) return fail(Cause::Kicked);
    if (room.full()) return fail(Cause::RoomFull);
    enter(c, room, false);
}

void RoomDirectory::joinFailed(Connection& c, Cause cause, double now, bool countGuess) {
    if (countGuess) c.countGuess(now);
    out_.refused(c.id, proto::Kind::JoinRoom, cause);
    out_.send(c.id, proto::JoinFailed{cause});
}

// The newcomer learns of its entry from the joined message, so PlayerEntered skips its connection.
void RoomDirectory::enter(Connection& c, Room& room, bool created) {
    if (c.inLobby && lobby_) lobby_->leave(c);
    const Member& m = room.add(c.id, c.userId);
    c.room = &room;
    c.actor = m.actor;
    out_.send(c.id, room.joinedMessage(m.actor, created));
    if (!created) notify(room, proto::PlayerEntered{{m.actor, m.userId}}, c.id);
    ++version_;
    if (lobby_) lobby_->listChanged();
}

void RoomDirectory::leave(Connection& c, Cause cause, bool tellLeaver) {
    Room* room = c.room;
    if (!room) return;
    const std::int32_t actor = c.actor;
    // Told before the removal, while the leaver is still a member of the room.
    if (room->ranked && watcher_ && room->round.fought && !room->round.counted) watcher_->leavingRace(*room, actor);
    room->remove(actor);
    c.room = nullptr;
    c.actor = 0;
    // The leaver is off the member list by now, so these notices reach only those who stay, its
    // objects going before the player itself.
    for (std::int32_t viewId : room->removeObjectsOf(actor)) notify(*room, proto::Destroyed{viewId});
    notify(*room, proto::PlayerLeft{actor});
    if (tellLeaver) out_.send(c.id, proto::LeftRoom{cause});
    // The last one out ends the room. After the erase `room` points at nothing, so no line below
    // may use it.
    if (room->empty()) {
        const std::string name = room->name();  // the key must outlive the room it names
        rooms_.erase(name);
    }
    ++version_;
    if (lobby_) lobby_->listChanged();
}

Room* RoomDirectory::find(const std::string& name) {
    auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : it->second.get();
}

// Nobody is removed here. With the default rules a kick at second 100 bars the others for 60
// seconds and makes them due at 102.
void RoomDirectory::kick(Room& room, std::int32_t byActor, double now, const KickRules& rules) {
    for (const Member& m : room.members()) {
        if (m.actor == byActor) continue;
        room.bar(m.userId, now, rules.rejoinBarSeconds);
        kicks_.push_back({m.conn, room.name(), room.order(), m.actor, now + rules.leaveGraceSeconds});
    }
}

std::vector<ConnId> RoomDirectory::overdueKicks(double now) {
    std::vector<ConnId> overdue;
    // An entry is dropped once it is due, whether or not the player is still there, so a kick is
    // reported at most once and the caller has to act on it.
    std::erase_if(kicks_, [&](const PendingKick& k) {
        if (now < k.due) return false;
        auto it = rooms_.find(k.room);
        const bool same = it != rooms_.end() && it->second->order() == k.roomOrder;
        const Member* m = same ? it->second->member(k.actor) : nullptr;
        if (m && m->conn == k.conn) overdue.push_back(k.conn);
        return true;
    });
    return overdue;
}

void RoomDirectory::listChanged() {
    ++version_;
    if (lobby_) lobby_->listChanged();
}

void RoomDirectory::notify(const Room& room, const proto::Message& m, ConnId except) {
    const auto bytes = proto::Encode(m);
    for (const Member& member : room.members())
        if (member.conn != except) out_.sendBytes(member.conn, proto::ChannelOf(m), bytes);
}

void RoomDirectory::broadcast(const Room& room, proto::Channel channel, std::span<const std::uint8_t> bytes,
                              ConnId except) {
    for (const Member& m : room.members())
        if (m.conn != except) out_.relay(m.conn, channel, bytes);
}

}  // namespace rl::server
