/*
 * Tracks lobby members and pushes two kinds of update from tick: the room list to members, and the
 * counts to greeted connections outside a room. A joining client gets a snapshot at once, so it
 * need not wait for the next change. Both updates are held back by a minimum interval and encoded
 * once for all receivers.
 */
#include "server/Lobby.h"

#include "server/RoomDirectory.h"

namespace rl::server {
namespace {
constexpr double kListInterval = 1.0;
constexpr double kCountsInterval = 2.0;
}  // namespace

void Lobby::join(Connection& c) {
    c.inLobby = true;
    members_.insert(c.id);
    out_.send(c.id, proto::LobbyJoined{});
    out_.send(c.id, snapshot());
}

void Lobby::leave(Connection& c) {
    c.inLobby = false;
    members_.erase(c.id);
}

proto::Counts Lobby::counts() const {
    return {static_cast<std::uint32_t>(identities_.online()), static_cast<std::uint32_t>(rooms_.size())};
}

proto::RoomList Lobby::snapshot() const {
    proto::RoomList list;
    rooms_.forEachListed([&list](const Room& room) {
        if (list.rooms.size() >= proto::kMaxRoomListEntries) return false;
        list.rooms.push_back(room.info());
        return true;
    });
    return list;
}

void Lobby::tick(double now) {
    // The dirty flag stays set while the interval runs, so changes in between are merged: after a
    // list at 10.0, changes at 10.2 and 10.7 go out together on the first tick from 11.0.
    if (listDirty_ && now - lastList_ >= kListInterval) {
        listDirty_ = false;
        lastList_ = now;
        if (!members_.empty()) {
            const auto bytes = proto::Encode(snapshot());
            for (ConnId id : members_) out_.sendBytes(id, proto::Channel::Reliable, bytes);
        }
    }
    const proto::Counts now_counts = counts();
    // lastCounts_ moves only on a send, so a change after a quiet spell goes out on the next tick.
    if (now - lastCounts_ >= kCountsInterval && !(now_counts == sentCounts_)) {
        lastCounts_ = now;
        sentCounts_ = now_counts;
        const auto bytes = proto::Encode(now_counts);
        connections_.forEach([&](Connection& c) {
            if (c.greeted && !c.room) out_.sendBytes(c.id, proto::Channel::Reliable, bytes);
        });
    }
}

}  // namespace rl::server
