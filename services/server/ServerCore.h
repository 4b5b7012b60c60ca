#pragma once
// The whole service behind one small interface: the transport reports connections, messages and
// disconnects and calls tick with its clock; the core answers through the Transport. It knows no
// sockets and no threads, so the same inputs and clock always give the same outputs.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "server/Chat.h"
#include "server/ClusterPort.h"
#include "server/Connections.h"
#include "server/Identities.h"
#include "server/Lobby.h"
#include "server/MemoryBindings.h"
#include "server/Outbox.h"
#include "server/PropertyGate.h"
#include "server/RankedPlay.h"
#include "server/Relay.h"
#include "server/RoomDirectory.h"
#include "server/RoomRules.h"
#include "server/Stats.h"

namespace rl::server {

struct ServerConfig {
    std::size_t maxCcu = 10000;     // players (user ids) online
    std::size_t maxRooms = 10000;
    AddressLimits address;
    double helloTimeout = 5.0;      // seconds to say Hello
    // Where the user id bindings last (the server's database); nullptr: in memory, for a service
    // that lives only as long as its process.
    BindingStore* bindings = nullptr;
    IdentityLimits identity;
    // The ranked ladder (the server's database, or Redis in a cluster); nullptr: no ranked play.
    LadderClient* ladder = nullptr;
    // Unix seconds for the weekly leagues; empty: the system clock.
    std::function<std::int64_t()> wallClock;
};

class ServerCore {
public:
    ServerCore(Transport& transport, ServerConfig config, RoomRules rules);

    void onConnect(ConnId conn, const std::string& address);
    void onReceive(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes);
    // What a client may send before its Welcome while its identity is being checked.
    static constexpr std::size_t kMaxEarlyMessages = 16;
    void onDisconnect(ConnId conn);
    void tick(double nowSeconds);
    // Says goodbye to every client and closes its connection.
    void shutdown();

    const Stats& stats() const { return stats_; }
    Identities& identities() { return identities_; }
    std::size_t playersOnline() const { return identities_.online(); }
    std::size_t roomCount() const { return rooms_.size(); }
    std::size_t connectionCount() const { return connections_.size(); }
    // Runs the core as one node of a cluster (nullptr: alone, the default).
    void setCluster(ClusterPort* cluster);
    // The cluster's answers (the connection may be gone by then; these check).
    void redirect(ConnId conn, const proto::JoinRedirect& to);
    void joinFailed(ConnId conn, proto::Cause cause, bool countGuess);
    void createClaimed(ConnId conn, const proto::CreateRoom& request, bool nameTaken);
    void joinWithTicket(ConnId conn, const std::string& name);
    void identityChecked(ConnId conn, bool free);
    void remoteListChanged() { lobby_.listChanged(); }
    const RoomDirectory& rooms() const { return rooms_; }
    Chat& chat() { return chat_; }
    RankedPlay& ranked() { return ranked_; }
    double now() const { return now_; }
    // Sends are waiting that the next pass can make at once (the loop should not sleep first).
    bool behind() const { return chat_.backlog().behind(); }

    // One line per connection and per refusal goes here (the executable prints it).
    void setLog(std::function<void(const std::string&)> log) {
        log_ = log;
        ranked_.setLog(log);
        out_.setLog(std::move(log));
    }

private:
    void hello(Connection& c, const proto::Hello& m);
    // Binds the user id here and welcomes the client (or cuts it off when the id is taken).
    void admit(Connection& c, const std::string& token);
    void dispatch(Connection& c, proto::Message& m);
    bool withinRate(Connection& c, proto::Kind kind);
    void malformed(Connection& c, const std::string& what);
    // Closes the connection with a cause; c is gone afterwards.
    void cutOff(Connection& c, proto::Cause cause);
    void forget(Connection& c);
    // One install plays in one room at a time: a room this player's earlier connection still
    // holds (a game that died without its goodbye, not yet given up on by the transport) is left
    // before the new one asks for a room, so the room and its name come free at once.
    void leaveEarlierRoomOf(const Connection& c);
    // Takes out the kicked players that stayed past their grace.
    void removeKicked();
    void log(const std::string& line) const;

    ServerConfig config_;
    RoomRules rules_;
    Stats stats_;
    Outbox out_;
    Connections connections_;
    std::unique_ptr<MemoryBindings> ownBindings_;  // when the config names no store
    Identities identities_;
    RoomDirectory rooms_;
    Lobby lobby_;
    PropertyGate properties_;
    Relay relay_;
    Chat chat_;
    RankedPlay ranked_;
    ClusterPort* cluster_ = nullptr;
    double now_ = 0;
    double lastPrune_ = 0;
    double lastSilenceCheck_ = -1e9;
    std::function<void(const std::string&)> log_;
};

}  // namespace rl::server
