#pragma once
// Every room of the server by name (the join key): create, join, leave, and sending to a room.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/Connections.h"
#include "server/Outbox.h"
#include "server/RaceWatcher.h"
#include "server/Room.h"
#include "server/RoomRules.h"

namespace rl::server {

class ClusterPort;
class Lobby;

class RoomDirectory {
public:
    RoomDirectory(Outbox& out, std::size_t maxRooms) : out_(out), maxRooms_(maxRooms) {}
    void setLobby(Lobby& lobby) { lobby_ = &lobby; }
    // Running as one node of many: rooms not found here are looked for on the other nodes.
    void setCluster(ClusterPort* cluster) { cluster_ = cluster; }
    // Told of results and of players leaving races in ranked rooms.
    void setRaceWatcher(RaceWatcher* watcher) { watcher_ = watcher; }
    RaceWatcher* raceWatcher() const { return watcher_; }
    Room* find(const std::string& name);

    // With a cluster the name is first claimed on every node (nameClaimed: that was done).
    void create(Connection& c, const proto::CreateRoom& request, bool nameClaimed = false);
    void join(Connection& c, const proto::JoinRoom& request, double now);
    // Takes the client out of its room; the leaver hears LeftRoom{cause} when tellLeaver.
    void leave(Connection& c, proto::Cause cause, bool tellLeaver);
    // Sent here by another node: the ticket says which room and for whom, once.
    void joinWithTicket(Connection& c, const proto::JoinWithTicket& request, double now);
    // The cluster's answers to a join this node could not settle alone.
    void joinChecked(Connection& c, const std::string& name, double now);  // a redirect's ticket checked out
    void joinFailed(Connection& c, proto::Cause cause, double now, bool countGuess);

    // The master sent the other members away: each is barred from the room at once and has the
    // grace to leave by itself.
    void kick(Room& room, std::int32_t byActor, double now, const KickRules& rules);
    // The kicked members whose grace ran out while they stayed in the room; forgets them.
    std::vector<ConnId> overdueKicks(double now);

    std::size_t size() const { return rooms_.size(); }
    // Changes whenever a room is created, removed, joined, left, opened or closed.
    std::uint64_t version() const { return version_; }
    template <class F> void forEach(F f) const {
        for (const auto& [name, room] : rooms_) f(*room);
    }
    // A room opened or closed to joins: the lobby's list changes.
    void listChanged();
    // Visible, open rooms while f returns true.
    template <class F> void forEachListed(F f) const {
        for (const auto& [name, room] : rooms_)
            if (room->visible() && room->open() && !f(*room)) return;
    }
    // Sends bytes to every member but `except` (0: everyone), counted as relayed.
    void broadcast(const Room& room, proto::Channel channel, std::span<const std::uint8_t> bytes, ConnId except = 0);
    void broadcast(const Room& room, const proto::Message& m, ConnId except = 0) {
        broadcast(room, proto::ChannelOf(m), proto::Encode(m), except);
    }

    // The server's own notices to a room (joins, leaves): not counted as relayed.
    void notify(const Room& room, const proto::Message& m, ConnId except = 0);

private:
    static bool ValidName(const std::string& name);
    void enter(Connection& c, Room& room, bool created);
    Outbox& out_;
    std::size_t maxRooms_;
    Lobby* lobby_ = nullptr;
    ClusterPort* cluster_ = nullptr;
    RaceWatcher* watcher_ = nullptr;
    std::uint64_t version_ = 0;
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    std::uint64_t created_ = 0;
    // A kick's member, by its connection and where it was: a room of the same name made later,
    // or the same connection back in another room, is not the one that was kicked.
    struct PendingKick {
        ConnId conn;
        std::string room;
        std::uint64_t roomOrder;
        std::int32_t actor;
        double due;
    };
    std::vector<PendingKick> kicks_;
};

}  // namespace rl::server
