/*
 * Hands out actor numbers, tracks which objects an actor owns and builds the messages that
 * describe the room. Members, objects and bars are separate stores linked by actor number or user
 * id, so remove leaves an actor's objects behind until removeObjectsOf is called too. Nothing here
 * sends or decides on a join: the caller tests that the room is open, has space and does not bar
 * the user before add.
 */
#include "server/Room.h"

#include <algorithm>

namespace rl::server {

const Member& Room::add(ConnId conn, const std::string& userId) {
    // Numbers rise from 1 and are not reused, so the first member added matches masterActor_. The
    // returned reference holds only until members_ next changes.
    members_.push_back(Member{conn, nextActor_++, userId});
    return members_.back();
}

void Room::remove(std::int32_t actor) {
    // The master is never handed on: the game's rooms close for good when their creator goes.
    if (actor == masterActor_) masterLeft_ = true;
    std::erase_if(members_, [actor](const Member& m) { return m.actor == actor; });
}

const Member* Room::member(std::int32_t actor) const {
    for (const Member& m : members_)
        if (m.actor == actor) return &m;
    return nullptr;
}

std::size_t Room::objectsOf(std::int32_t actor) const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [actor](const auto& o) { return o.second.owner == actor; }));
}

std::vector<std::int32_t> Room::removeObjectsOf(std::int32_t actor) {
    std::vector<std::int32_t> gone;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second.owner == actor) {
            gone.push_back(it->first);
            // erase returns the next entry, which keeps the walk valid while it removes.
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

void Room::bar(const std::string& userId, double now, double seconds) {
    // Spent bars go here, so a master kicking one joiner after another keeps a short list.
    std::erase_if(barredUntil_, [now](const auto& entry) { return entry.second <= now; });
    // A user without a bar starts at 0. A shorter bar cannot cut a longer one: with an end of 50,
    // 30 seconds from 10 leaves it at 50.
    double& end = barredUntil_[userId];
    end = std::max(end, now + seconds);
}

bool Room::barred(const std::string& userId, double now) const {
    auto it = barredUntil_.find(userId);
    return it != barredUntil_.end() && now < it->second;
}

proto::RoomJoined Room::joinedMessage(std::int32_t localActor, bool created) const {
    proto::RoomJoined m;
    m.name = name_;
    m.visible = visible_;
    m.created = created;
    m.maxPlayers = maxPlayers_;
    m.localActor = localActor;
    m.masterActor = masterActor_;
    m.revision = properties.revision();
    for (const Member& member : members_) m.players.push_back({member.actor, member.userId});
    m.properties = properties.all();
    for (const auto& [id, object] : objects_) m.objects.push_back(object);
    return m;
}

proto::RoomInfo Room::info() const {
    return {name_, static_cast<std::uint8_t>(members_.size()), maxPlayers_};
}

}  // namespace rl::server
