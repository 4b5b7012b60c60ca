/*
 * Turns transport events and clock ticks into calls on the rooms, lobby, chat, relay and ranked
 * play. A message passes from onReceive through decoding, the Hello gate and the rate limits to
 * dispatch; a Hello goes through hello and admit instead, with a detour over the cluster when one
 * is reachable. The parts share the connection table, the stats and now_, which tick moves
 * forward. A refused client ends in cutOff, after which its Connection is gone, so code that
 * continues looks it up again by id.
 */
#include "server/ServerCore.h"

#include <algorithm>
#include <vector>

namespace rl::server {

using proto::Cause;
using proto::Kind;

// Members are built in the order the header declares them, not in the order listed here. stats_
// must stay before out_, ownBindings_ before identities_, and rooms_ before lobby_, or a
// constructor would use something not built yet. The rules are moved into rules_ first, so later
// members read rules_ and not the emptied parameter.
ServerCore::ServerCore(Transport& transport, ServerConfig config, RoomRules rules)
    : config_(config),
      rules_(std::move(rules)),
      out_(transport, stats_),
      connections_(rules_.limits, config.address),
      ownBindings_(config.bindings ? nullptr : std::make_unique<MemoryBindings>()),
      identities_(config.bindings ? *config.bindings : *ownBindings_, config.identity),
      rooms_(out_, config.maxRooms),
      lobby_(out_, connections_, rooms_, identities_),
      properties_(out_, rooms_, rules_),
      relay_(out_, rooms_, rules_),
      chat_(out_, rules_),
      ranked_(out_, connections_, rooms_, rules_) {
    // rooms_ is built before lobby_ and ranked_, which take it in their constructors, so it can
    // learn of them only now.
    rooms_.setLobby(lobby_);
    rooms_.setRaceWatcher(&ranked_);
    ranked_.setLadder(config.ladder);
    ranked_.setWallClock(config.wallClock);
}

void ServerCore::log(const std::string& line) const {
    if (log_) log_(line);
}

void ServerCore::onConnect(ConnId conn, const std::string& address) {
    // Counts refused connections too; the ones that got as far as a Welcome are counted in admit.
    ++stats_.connectionsOpened;
    Connection* c = connections_.open(conn, address, now_);
    // A refused address has no Connection, so cutOff cannot be used and its steps are done here by
    // hand: count, log, Goodbye, disconnect.
    if (!c) {
        ++stats_.cutOffByCause[std::string(proto::CauseName(Cause::AddressLimit))];
        log("refused " + address + " #" + std::to_string(conn) + ": AddressLimit");
        out_.send(conn, proto::Goodbye{Cause::AddressLimit});
        out_.disconnect(conn, Cause::AddressLimit);
        return;
    }
    stats_.connectionsPeak = std::max<std::uint64_t>(stats_.connectionsPeak, connections_.size());
    log("connected " + address + " #" + std::to_string(conn));
}

void ServerCore::onDisconnect(ConnId conn) {
    Connection* c = connections_.find(conn);
    if (!c) return;  // already cut off by us
    log("disconnected #" + std::to_string(conn) + (c->userId.empty() ? "" : " (" + c->userId + ")"));
    forget(*c);
}

// Undoes what the other parts hold about a client. They still read c, so closing the table entry
// comes last.
void ServerCore::forget(Connection& c) {
    rooms_.leave(c, Cause::ClientLeft, false);
    ranked_.leaveQueue(c, false);
    chat_.drop(c);
    if (c.inLobby) lobby_.leave(c);
    // userId is set in hello before the id is claimed, so it proves nothing here. greeted is set
    // after a successful claim, which keeps claims and releases in pairs: a client refused as
    // IdentityTaken releases nothing.
    if (c.greeted) identities_.release(c.userId);
    connections_.close(c.id, now_);
}

void ServerCore::leaveEarlierRoomOf(const Connection& c) {
    // A client already in a room gets nothing moved; its create or join request is judged with
    // that room still held.
    if (c.room || c.userId.empty()) return;
    // Ids are collected first because leaving a room while walking the table could change what is
    // being walked. Each is looked up again below, as one leave may have ended another's stay.
    std::vector<ConnId> earlier;
    connections_.forEach([&](Connection& other) {
        if (other.id != c.id && other.room && other.userId == c.userId) earlier.push_back(other.id);
    });
    for (ConnId id : earlier) {
        Connection* other = connections_.find(id);
        if (!other || !other->room) continue;
        log("#" + std::to_string(id) + " (" + other->userId + ") leaves " + other->room->name() + ": the same player is back on #" +
            std::to_string(c.id));
        rooms_.leave(*other, Cause::ClientLeft, true);
    }
}

void ServerCore::cutOff(Connection& c, Cause cause) {
    // The id is copied because c is gone after forget, while disconnect still needs it.
    const ConnId id = c.id;
    ++stats_.cutOffByCause[std::string(proto::CauseName(cause))];
    log("cut off " + c.address() + " #" + std::to_string(id) + ": " + std::string(proto::CauseName(cause)));
    out_.send(id, proto::Goodbye{cause});
    // Forgetting before the disconnect means that a later onDisconnect for this id finds no entry
    // and returns, so nothing is released twice.
    forget(c);
    out_.disconnect(id, cause);
}

void ServerCore::malformed(Connection& c, const std::string& what) {
    ++stats_.droppedByKind["malformed:" + what];
    // Before Hello nothing is tolerated: an honest client's first message is always a Hello.
    if (!c.greeted || !c.tolerateMalformed(now_)) cutOff(c, Cause::Malformed);
}

void ServerCore::onReceive(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
    Connection* c = connections_.find(conn);
    if (!c) return;
    // While the cluster checks the identity, messages are kept undecoded and uncounted. With a
    // limit of 16, the 17th one cuts the client off.
    if (c->verifying()) {
        // An honest client says little before its Welcome (a redirected one: its join).
        if (c->pending->early.size() >= kMaxEarlyMessages) return cutOff(*c, Cause::Flooding);
        // The span only borrows the caller's memory, so the bytes are copied to outlive this call.
        c->pending->early.emplace_back(channel, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        return;
    }
    // Held messages come through here again when identityChecked replays them, so each is counted
    // once, at that time.
    ++stats_.messagesReceived;
    proto::DecodeError error{};
    std::optional<proto::Message> m = proto::Decode(bytes, &error);
    if (!m) return malformed(*c, proto::DecodeErrorName(error));
    const Kind kind = proto::KindOf(*m);
    if (!proto::IsClientKind(kind)) return malformed(*c, "server-kind");
    if (!c->greeted) {
        // A Hello must come first and only once: another kind before it and a second Hello after
        // it end with the same cause.
        if (kind != Kind::Hello) return cutOff(*c, Cause::HelloExpected);
        return hello(*c, std::get<proto::Hello>(*m));
    }
    if (kind == Kind::Hello) return cutOff(*c, Cause::HelloExpected);
    // False means the message is dropped, and c may already be gone, so nothing may touch it
    // afterwards.
    if (!withinRate(*c, kind)) return;
    dispatch(*c, *m);
}

// True lets the message through to dispatch. A kind without a rate class is not limited at all.
bool ServerCore::withinRate(Connection& c, Kind kind) {
    const auto rateClass = RateClassOf(kind);
    if (!rateClass) return true;
    // The connection's own allowance is asked first, and a refusal there takes nothing from the
    // one shared by its address. The other way round it does: a message refused by the shared
    // allowance has already spent the connection's own.
    if (c.rates.take(*rateClass, now_) && (!CountsPerAddress(*rateClass) || c.site->rates.take(*rateClass, now_)))
        return true;
    ++stats_.droppedByKind[std::string(proto::KindName(kind))];
    ++stats_.deniedByCause[std::string(proto::CauseName(Cause::RateLimited))];
    // Past its tolerance the client is cut off, so this must return before the answers below read
    // c.id.
    if (!c.tolerateFlood(now_)) {
        cutOff(c, Cause::Flooding);
        return false;
    }
    // Streams are unreliable anyway; everything else hears why it went nowhere.
    if (kind == Kind::CreateRoom) out_.send(c.id, proto::CreateFailed{Cause::RateLimited});
    else if (kind == Kind::JoinRoom || kind == Kind::JoinWithTicket) out_.send(c.id, proto::JoinFailed{Cause::RateLimited});
    else if (kind != Kind::StreamState && kind != Kind::SyncTransform) out_.send(c.id, proto::Denied{kind, Cause::RateLimited});
    return false;
}

namespace {

// Identities and client labels end up in log lines; a line break there could forge one.
bool Printable(const std::string& s) {
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, fall below
    // 0x20 and make accented names unprintable.
    return std::none_of(s.begin(), s.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace

void ServerCore::hello(Connection& c, const proto::Hello& m) {
    // The first failed check names the cause. The capacity check spares ids already online, since
    // another connection of theirs does not raise the number of players: with maxCcu 10000 and
    // 10000 online, a new id is refused but a returning one passes.
    Cause cause = Cause::None;
    if (!proto::IsServedVersion(m.protocolVersion)) cause = Cause::ProtocolVersion;
    else if (m.applicationId != rules_.applicationId) cause = Cause::ApplicationId;
    else if (m.userId.empty() || m.token.size() < 16 || !Printable(m.userId) || !Printable(m.applicationVersion) ||
             !Printable(m.region))
        cause = Cause::HelloExpected;
    else if (!identities_.isOnline(m.userId) && identities_.online() >= config_.maxCcu) cause = Cause::ServerFull;
    if (cause != Cause::None) return cutOff(c, cause);

    c.userId = m.userId;
    c.protocolVersion = m.protocolVersion;
    log("hello #" + std::to_string(c.id) + " " + m.userId + " (" + m.applicationVersion + ", " + m.region + ")");
    // Without a cluster, or with one that cannot be reached, the bindings of this node alone
    // decide.
    if (cluster_ && cluster_->reachable()) {
        // Bound on another node to another install? Nothing it says counts, and nothing is bound
        // here, until we know.
        c.pending = std::make_unique<PendingHello>();
        // Filled in before asking, because identityChecked takes the token from here and ignores a
        // connection that has nothing pending.
        c.pending->token = m.token;
        return cluster_->checkIdentity(c.id, c.userId, m.token);
    }
    admit(c, m.token);
}

void ServerCore::admit(Connection& c, const std::string& token) {
    switch (identities_.claim(c.userId, token, c.address(), now_)) {
        case Identities::Claim::Bound: break;
        case Identities::Claim::Taken: return cutOff(c, Cause::IdentityTaken);
        // No room for another user id, or the store cannot write: refused, nobody's id given away.
        case Identities::Claim::Full:
        case Identities::Claim::Failed: return cutOff(c, Cause::ServerFull);
        case Identities::Claim::TooMany: return cutOff(c, Cause::AddressLimit);
    }
    // Comes after the claim and before anything is sent: from here on forget will release the id.
    connections_.markGreeted(c);
    ++stats_.connectionsAccepted;
    const proto::Counts counts = lobby_.counts();
    // Welcome goes out before ranked play is told, so whatever that sends reaches the outbox after
    // it.
    out_.send(c.id, proto::Welcome{c.userId, counts.playersOnline, counts.roomCount});
    ranked_.welcomed(c);
}

void ServerCore::identityChecked(ConnId conn, bool free) {
    Connection* c = connections_.find(conn);
    if (!c || !c->verifying()) return;
    // Taking pending out of the connection ends the verifying state, so the replay below is
    // handled and not queued again. Holding it here also keeps the token and the messages alive if
    // the connection is cut off midway.
    const std::unique_ptr<PendingHello> pending = std::move(c->pending);
    const std::string& token = pending->token;
    if (!free) return cutOff(*c, Cause::IdentityTaken);
    admit(*c, token);
    if (!connections_.find(conn)) return;
    for (const auto& [channel, bytes] : pending->early) {
        if (!connections_.find(conn)) return;  // cut off by one of them
        onReceive(conn, channel, bytes);
    }
}

// Rooms, lobby and chat keep pointers of their own, so all of them must change together with this
// one.
void ServerCore::setCluster(ClusterPort* cluster) {
    cluster_ = cluster;
    rooms_.setCluster(cluster);
    lobby_.setCluster(cluster);
    chat_.setCluster(cluster);
}

void ServerCore::redirect(ConnId conn, const proto::JoinRedirect& to) {
    Connection* c = connections_.find(conn);
    // The client may have entered a room while the cluster was deciding; the redirect is then out
    // of date and dropped.
    if (!c || c->room) return;
    log("redirect #" + std::to_string(conn) + " to " + to.address);
    out_.send(conn, to);
}

void ServerCore::joinFailed(ConnId conn, Cause cause, bool countGuess) {
    if (Connection* c = connections_.find(conn)) rooms_.joinFailed(*c, cause, now_, countGuess);
}

void ServerCore::createClaimed(ConnId conn, const proto::CreateRoom& request, bool nameTaken) {
    Connection* c = connections_.find(conn);
    if (!c) return;
    // The extra argument tells a request whose name has been claimed from a fresh one, which
    // dispatch passes without it.
    if (!nameTaken) return rooms_.create(*c, request, true);
    out_.refused(conn, Kind::CreateRoom, Cause::NameTaken);
    out_.send(conn, proto::CreateFailed{Cause::NameTaken});
}

void ServerCore::joinWithTicket(ConnId conn, const std::string& name) {
    if (Connection* c = connections_.find(conn)) rooms_.joinChecked(*c, name, now_);
}



void ServerCore::dispatch(Connection& c, proto::Message& m) {
    // The branch is chosen at compile time by message type. A type without a branch does nothing,
    // so a new client kind needs one here. Messages are passed as non-const, so handlers may move
    // from them.
    std::visit(
        [&](auto& msg) {
            using T = std::decay_t<decltype(msg)>;
            if constexpr (std::is_same_v<T, proto::Ping>) out_.send(c.id, proto::Pong{msg.token});
            else if constexpr (std::is_same_v<T, proto::JoinLobby>) lobby_.join(c);
            else if constexpr (std::is_same_v<T, proto::LeaveLobby>) lobby_.leave(c);
            else if constexpr (std::is_same_v<T, proto::CreateRoom>) {
                leaveEarlierRoomOf(c);
                rooms_.create(c, msg);
            } else if constexpr (std::is_same_v<T, proto::JoinRoom>) {
                leaveEarlierRoomOf(c);
                rooms_.join(c, msg, now_);
            } else if constexpr (std::is_same_v<T, proto::JoinWithTicket>) {
                leaveEarlierRoomOf(c);
                rooms_.joinWithTicket(c, msg, now_);
            }
            else if constexpr (std::is_same_v<T, proto::LeaveRoom>) {
                if (c.room) rooms_.leave(c, Cause::None, true);
                else out_.deny(c.id, Kind::LeaveRoom, Cause::NotInRoom);
            }
            else if constexpr (std::is_same_v<T, proto::SetProperties>) properties_.write(c, msg);
            else if constexpr (std::is_same_v<T, proto::CallRpc>) relay_.call(c, msg, now_);
            else if constexpr (std::is_same_v<T, proto::Instantiate>) relay_.instantiate(c, msg);
            else if constexpr (std::is_same_v<T, proto::Destroy>) relay_.destroy(c, msg);
            else if constexpr (std::is_same_v<T, proto::StreamState>) relay_.stream(c, msg);
            else if constexpr (std::is_same_v<T, proto::SyncTransform>) relay_.transform(c, msg);
            else if constexpr (std::is_same_v<T, proto::ChatSubscribe>) chat_.subscribe(c, msg);
            else if constexpr (std::is_same_v<T, proto::ChatUnsubscribe>) chat_.unsubscribe(c, msg);
            else if constexpr (std::is_same_v<T, proto::ChatPublish>) chat_.publish(c, msg);
            else if constexpr (std::is_same_v<T, proto::QueueQuickMatch>) ranked_.queue(c, msg, now_);
            else if constexpr (std::is_same_v<T, proto::LeaveQuickMatch>) ranked_.leaveQueue(c, true);
            else if constexpr (std::is_same_v<T, proto::GetBoard>) ranked_.board(c, msg);
            else if constexpr (std::is_same_v<T, proto::GetLeague>) ranked_.league(c);
            else if constexpr (std::is_same_v<T, proto::GrantPaid>) ranked_.grantPaid(c, msg);
        },
        m);
}

void ServerCore::tick(double nowSeconds) {
    // Time never runs backwards: after 12.0, a tick with 11.5 leaves now_ at 12.0, so timeouts and
    // rates see no negative spans.
    now_ = std::max(now_, nowSeconds);
    // Looking for silent connections every tick would walk every client a few hundred times a
    // second; a few times a second is plenty for a timeout of seconds.
    if (now_ - lastSilenceCheck_ >= 0.25) {
        lastSilenceCheck_ = now_;
        std::vector<ConnId> silent;
        // Clients waiting for the cluster's identity answer are not greeted either, so they time
        // out here too if it never comes. With a timeout of 5, one opened at 10.0 goes at the
        // first check after 15.0. Ids are collected because cutOff removes table entries.
        connections_.forEach([&](Connection& c) {
            if (!c.greeted && now_ - c.openedAt > config_.helloTimeout) silent.push_back(c.id);
        });
        for (ConnId id : silent)
            if (Connection* c = connections_.find(id)) cutOff(*c, Cause::HelloTimeout);
    }
    // Kicked players leave first, so the lobby and ranked ticks below already see the rooms
    // without them.
    removeKicked();
    lobby_.tick(now_);
    ranked_.tick(now_);
    chat_.pump();
    if (now_ - lastPrune_ > 10) {
        lastPrune_ = now_;
        connections_.prune(now_);
    }
}

void ServerCore::removeKicked() {
    for (ConnId id : rooms_.overdueKicks(now_)) {
        Connection* c = connections_.find(id);
        // The player may have left or disconnected within the grace period.
        if (!c || !c->room) continue;
        log("kicked #" + std::to_string(id) + " (" + c->userId + ") from " + c->room->name());
        rooms_.leave(*c, Cause::Kicked, true);
    }
}

void ServerCore::shutdown() {
    // The ids are copied first because each cutOff removes an entry from the table.
    std::vector<ConnId> all;
    connections_.forEach([&](Connection& c) { all.push_back(c.id); });
    for (ConnId id : all)
        if (Connection* c = connections_.find(id)) cutOff(*c, Cause::Shutdown);
}

}  // namespace rl::server
