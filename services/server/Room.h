#pragma once
// One two-player room: its members and their actors, the property store, the networked objects
// and the state of the current round.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/Messages.h"
#include "server/PropertyStore.h"
#include "server/Transport.h"

namespace rl::server {

struct Member {
    ConnId conn = 0;
    std::int32_t actor = 0;
    std::string userId;
};

// One race of a room, from the accepted start until the master is back on the room screen.
struct Round {
    bool racing = false;
    bool fought = false;
    double fightAt = 0;
    std::set<std::int32_t> reported;  // actors whose result was accepted
    std::map<std::int32_t, double> times;  // their accepted race times, seconds
    bool counted = false;  // a ranked room's race went to the ladder
};

class Room {
public:
    Room(std::string name, bool visible, std::uint8_t maxPlayers, std::uint64_t order)
        : name_(std::move(name)), visible_(visible), maxPlayers_(maxPlayers), order_(order) {}

    const std::string& name() const { return name_; }
    bool visible() const { return visible_; }
    std::uint8_t maxPlayers() const { return maxPlayers_; }
    std::uint64_t order() const { return order_; }  // creation order, for the room list
    // Open to joins: its master is still there and no race runs.
    bool open() const { return !masterLeft_ && !round.racing; }
    bool full() const { return members_.size() >= maxPlayers_; }
    bool empty() const { return members_.empty(); }
    bool joinable() const { return nextActor_ < proto::kMaxActor; }

    const Member& add(ConnId conn, const std::string& userId);
    void remove(std::int32_t actor);
    const std::vector<Member>& members() const { return members_; }
    const Member* member(std::int32_t actor) const;
    std::int32_t masterActor() const { return masterActor_; }
    bool isMaster(std::int32_t actor) const { return actor == masterActor_ && !masterLeft_; }

    // View ids: the scene's shared views, and each actor's own range.
    static bool IsSceneView(std::int32_t viewId) { return viewId >= 1 && viewId < proto::kViewsPerActor; }
    static std::int32_t OwnerOfRange(std::int32_t viewId) { return viewId / proto::kViewsPerActor; }

    std::map<std::int32_t, proto::NetObject>& objects() { return objects_; }
    const std::map<std::int32_t, proto::NetObject>& objects() const { return objects_; }
    std::size_t objectsOf(std::int32_t actor) const;
    // Removes the actor's objects and returns their view ids.
    std::vector<std::int32_t> removeObjectsOf(std::int32_t actor);

    // A player the master sent away may not come back until the bar runs out.
    void bar(const std::string& userId, double now, double seconds);
    bool barred(const std::string& userId, double now) const;

    proto::RoomJoined joinedMessage(std::int32_t localActor, bool created) const;
    proto::RoomInfo info() const;

    PropertyStore properties;
    Round round;
    // A room the quick match opened: its races count for the ladder, and the values the server
    // chose (distance, stake) stay whatever a client writes.
    bool ranked = false;
    std::map<std::string, proto::Value> pinned;

private:
    std::string name_;
    bool visible_;
    std::uint8_t maxPlayers_;
    std::uint64_t order_;
    std::vector<Member> members_;
    std::int32_t nextActor_ = 1;
    std::int32_t masterActor_ = 1;
    bool masterLeft_ = false;
    std::map<std::int32_t, proto::NetObject> objects_;
    std::map<std::string, double> barredUntil_;  // user id -> end of its bar
};

}  // namespace rl::server
