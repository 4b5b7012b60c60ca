/*
 * Turns room requests into wire messages and wire messages into room events, and moves the client
 * to another server when a join is redirected. Send writes to the current connection; Poll passes
 * each arrived message through Translate, then follows a noted redirect, then reports the end of
 * the connection. Following a redirect replaces the connection object, so Translate only notes it
 * and Poll acts once the connection's own Poll has returned. The Connect request is kept because
 * the new server needs the same hello, so a redirect that comes before any Connect is refused.
 */
#include "platform/net/ProtocolRoomLink.h"

#include <algorithm>
#include <climits>

#include "platform/net/EnetRoomLink.h"
#include "platform/net/Transports.h"

namespace rl {

// On the wire a rotation is stored x, y, z, w, so no rotation at all travels as 0, 0, 0, 1.
proto::Pose ToPose(Vec3 p, Quat q) { return proto::Pose{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}}; }
Vec3 PositionOf(const proto::Pose& pose) { return Vec3(pose.position[0], pose.position[1], pose.position[2]); }
// The constructor takes its arguments in another order than the wire, so index 3 leads: 0, 0, 0, 1
// becomes Quat(1, 0, 0, 0). Keep this the exact reverse of ToPose, or objects turn up wrongly
// rotated on other clients.
Quat RotationOf(const proto::Pose& pose) {
    return Quat(pose.rotation[3], pose.rotation[0], pose.rotation[1], pose.rotation[2]);  // w first
}

RoomErrorCode RoomErrorOf(proto::Cause cause) {
    switch (cause) {
        case proto::Cause::None: return RoomErrorCode::None;
        case proto::Cause::NameTaken: return RoomErrorCode::NameTaken;
        case proto::Cause::NotFound: return RoomErrorCode::NotFound;
        case proto::Cause::RoomFull: return RoomErrorCode::Full;
        case proto::Cause::RoomClosed: return RoomErrorCode::Closed;
        // Both causes end in the same code, so the caller cannot tell a bad name from a value out
        // of range.
        case proto::Cause::BadName:
        case proto::Cause::OutOfRange: return RoomErrorCode::InvalidName;
        case proto::Cause::ServerRoomLimit: return RoomErrorCode::LimitReached;
        case proto::Cause::TooManyGuesses: return RoomErrorCode::TooManyGuesses;
        case proto::Cause::Kicked: return RoomErrorCode::Kicked;
        case proto::Cause::RateLimited: return RoomErrorCode::RateLimited;
        case proto::Cause::AlreadyInRoom: return RoomErrorCode::AlreadyInRoom;
        // A cause without a case of its own ends up here, so one added to the protocol still
        // builds and is shown as Busy until it gets a case.
        default: return RoomErrorCode::Busy;
    }
}

namespace {

// Each alternative must be able to construct a proto::Value; a type added to PropertyValue that
// cannot will stop the build here.
proto::Value ToValue(const PropertyValue& v) {
    return std::visit([](const auto& x) { return proto::Value(x); }, v);
}

proto::RpcTarget ToTarget(RpcTarget t) {
    switch (t) {
        case RpcTarget::All: return proto::RpcTarget::AllLocalFirst;
        case RpcTarget::Others: return proto::RpcTarget::Others;
        case RpcTarget::AllViaServer: return proto::RpcTarget::AllViaServer;
    }
    // Reached only by a value outside the enum. With no default in the switch, the compiler can
    // warn when a new target is left out.
    return proto::RpcTarget::Others;
}

NetObjectInfo ObjectOf(const proto::NetObject& o) {
    return NetObjectInfo{o.viewId, o.owner, o.templatePath, PositionOf(o.pose), RotationOf(o.pose)};
}

// Property values are bools, ints and strings; a float in a property is not ours and is
// reported as a change nobody can use (the client drops the batch).
bool ToPropertyBatch(const std::vector<proto::Property>& in, PropertyBatch& out) {
    // On failure the entries converted so far stay in the output: an int, a float and a bool give
    // false with one entry left. Each caller has to deal with that remainder.
    for (const proto::Property& p : in) {
        // The tests look at the pointer, not the value, so a property holding false or 0 is still
        // matched by its type.
        if (const bool* b = std::get_if<bool>(&p.value)) out.emplace_back(p.key, *b);
        else if (const int32_t* i = std::get_if<int32_t>(&p.value)) out.emplace_back(p.key, *i);
        else if (const std::string* s = std::get_if<std::string>(&p.value)) out.emplace_back(p.key, *s);
        else return false;
    }
    return true;
}

RankedRow RowOf(const proto::BoardEntry& e) { return RankedRow{e.rank, e.userId, e.name, e.nation, e.value}; }

}  // namespace

// The connection sits behind a pointer because a redirect swaps it for a new one, and
// ProtocolConnection cannot be copied. The factory may be empty; redirects are then answered as
// failed joins.
ProtocolRoomLink::ProtocolRoomLink(std::unique_ptr<ByteTransport> transport, TransportFactory redirects)
    : connection_(std::make_unique<ProtocolConnection>(std::move(transport))), redirects_(std::move(redirects)) {}

void ProtocolRoomLink::Open() { connection_->Open(); }

void ProtocolRoomLink::Send(const RoomRequest& request) {
    std::visit(
        [this](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            namespace rq = room_request;
            if constexpr (std::is_same_v<T, rq::Connect>) {
                // Kept for FollowRedirect, which repeats the same identity and app details to the
                // new server.
                hello_ = r;
                connection_->Send(proto::Hello{proto::kProtocolVersion, r.appId, r.appVersion, r.region, r.userId,
                                              r.identityToken});
            } else if constexpr (std::is_same_v<T, rq::JoinLobby>) {
                connection_->Send(proto::JoinLobby{});
            } else if constexpr (std::is_same_v<T, rq::CreateRoom>) {
                // Clamped before narrowing to 8 bits: 300 is sent as 255 and -5 as 0, where a bare
                // cast would give 44 and 251.
                connection_->Send(proto::CreateRoom{r.name, r.options.isVisible,
                                                   static_cast<uint8_t>(std::clamp(r.options.maxPlayers, 0, 255))});
            } else if constexpr (std::is_same_v<T, rq::JoinRoom>) {
                // Every join the game asks for may follow one redirect of its own. The ticket join
                // in FollowRedirect does not pass through here, so the flag stays set while that
                // one is pending.
                followedRedirect_ = false;
                connection_->Send(proto::JoinRoom{r.name});
            } else if constexpr (std::is_same_v<T, rq::LeaveRoom>) {
                connection_->Send(proto::LeaveRoom{});
            } else if constexpr (std::is_same_v<T, rq::SetProperties>) {
                proto::SetProperties m;
                // The whole batch goes into one message in its own order, which keeps the change
                // atomic; a message for each key would let others see it half applied.
                for (const auto& [key, value] : r.batch) m.changes.push_back({key, ToValue(value)});
                connection_->Send(m);
            } else if constexpr (std::is_same_v<T, rq::Rpc>) {
                connection_->Send(proto::CallRpc{r.viewId, r.method, ToTarget(r.target), r.args});
            } else if constexpr (std::is_same_v<T, rq::Instantiate>) {
                connection_->Send(proto::Instantiate{r.viewId, r.templatePath, ToPose(r.position, r.rotation), 0});
            } else if constexpr (std::is_same_v<T, rq::Destroy>) {
                connection_->Send(proto::Destroy{r.viewId});
            } else if constexpr (std::is_same_v<T, rq::Stream>) {
                connection_->Send(proto::StreamState{r.viewId, r.values});
            } else if constexpr (std::is_same_v<T, rq::TransformSync>) {
                connection_->Send(proto::SyncTransform{r.viewId, ToPose(r.position, r.rotation)});
            } else if constexpr (std::is_same_v<T, rq::Ping>) {
                connection_->Send(proto::Ping{r.token});
            } else if constexpr (std::is_same_v<T, rq::Disconnect>) {
                // Closing pushes no event; Poll reports Disconnected once the connection has
                // ended.
                connection_->Close();
            } else if constexpr (std::is_same_v<T, rq::QueueQuickMatch>) {
                connection_->Send(proto::QueueQuickMatch{r.balance, r.name, r.nation});
            } else if constexpr (std::is_same_v<T, rq::LeaveQuickMatch>) {
                connection_->Send(proto::LeaveQuickMatch{});
            } else if constexpr (std::is_same_v<T, rq::GetBoard>) {
                const BoardRequest& b = r.board;
                // Any kind other than Time is asked for as Rating. Both indexes are held to 0..255
                // before the cast, so an index out of range cannot wrap round to another board.
                connection_->Send(proto::GetBoard{b.kind == BoardKind::Time ? proto::BoardKind::Time : proto::BoardKind::Rating,
                                                  static_cast<uint8_t>(std::clamp(b.distanceIndex, 0, 255)),
                                                  static_cast<uint8_t>(std::clamp(b.bikeClass, 0, 255)), b.nation, b.thisWeek});
            } else if constexpr (std::is_same_v<T, rq::GetLeague>) {
                connection_->Send(proto::GetLeague{});
            } else if constexpr (std::is_same_v<T, rq::GrantPaid>) {
                connection_->Send(proto::GrantPaid{r.grantId});
            }
        },
        request);
}

void ProtocolRoomLink::Poll(std::vector<RoomEvent>& out) {
    connection_->Poll([&](const proto::Message& m) { Translate(m, out); });
    // This must wait until the connection's Poll has returned: following a redirect from inside
    // the callback would destroy the connection while it is still running.
    if (redirect_) FollowRedirect(out);
    // After a redirect this looks at the new connection, so closing the old one on purpose is not
    // reported as a disconnect. The flag is never cleared, so the event goes out once in the life
    // of the link.
    if (connection_->ended() && !reportedEnd_) {
        reportedEnd_ = true;
        out.push_back(room_event::Disconnected{connection_->endCause()});
    }
}

// Expects redirect_, hello_ and redirects_ to be set and the address to parse. Translate checks
// all four before it notes a redirect, and the dereferences below rely on that.
void ProtocolRoomLink::FollowRedirect(std::vector<RoomEvent>& out) {
    const proto::JoinRedirect to = std::move(*redirect_);
    // Cleared before anything else happens, so the next poll does not follow the same redirect
    // again.
    redirect_.reset();
    followedRedirect_ = true;
    // The game already knows it is connected, so the new server's Welcome must not raise a second
    // ConnectedToMaster.
    quietWelcome_ = true;
    connection_->Close();
    // The assignment destroys the old connection, so no pointer or reference to it may be kept
    // across a Poll.
    connection_ = std::make_unique<ProtocolConnection>(redirects_(*ParseServerAddress(to.address)));
    // The game is still waiting for the answer to its join, so the failure is told as a failed
    // join before the disconnect follows.
    if (!connection_->Open()) {
        out.push_back(room_event::JoinRoomFailed{RoomErrorCode::Busy});
        return;  // the next poll reports the lost connection
    }
    // The new connection starts with a hello like the first one, and the ticket then stands in for
    // a plain JoinRoom. Both can be sent at once, because the connection holds messages back until
    // its transport is connected.
    const room_request::Connect& r = *hello_;
    connection_->Send(proto::Hello{proto::kProtocolVersion, r.appId, r.appVersion, r.region, r.userId, r.identityToken});
    connection_->Send(proto::JoinWithTicket{to.name, to.ticket});
}

void ProtocolRoomLink::Flush() { connection_->Flush(); }

void ProtocolRoomLink::Close() { connection_->Close(); }

// Appends events in the order the messages came. One message may give two events, as Welcome and
// RoomJoined can, or none, as a noted redirect does.
void ProtocolRoomLink::Translate(const proto::Message& message, std::vector<RoomEvent>& out) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            namespace ev = room_event;
            if constexpr (std::is_same_v<T, proto::Welcome>) {
                if (!quietWelcome_) out.push_back(ev::ConnectedToMaster{m.userId});
                // Cleared after one Welcome, so the silence covers only the redirect that asked
                // for it. The counts below are passed on either way.
                quietWelcome_ = false;
                // The wire counts are unsigned: 3000000000 would turn negative in an int32_t, so
                // it is capped at 2147483647.
                out.push_back(ev::Counts{int32_t(std::min<uint32_t>(m.playersOnline, INT32_MAX)),
                                         int32_t(std::min<uint32_t>(m.roomCount, INT32_MAX))});
            } else if constexpr (std::is_same_v<T, proto::Pong>) {
                out.push_back(ev::Pong{m.token});
            } else if constexpr (std::is_same_v<T, proto::Denied>) {
                out.push_back(ev::Refused{std::string(proto::KindName(m.request)), std::string(proto::CauseName(m.cause))});
            } else if constexpr (std::is_same_v<T, proto::Counts>) {
                out.push_back(ev::Counts{int32_t(std::min<uint32_t>(m.playersOnline, INT32_MAX)),
                                         int32_t(std::min<uint32_t>(m.roomCount, INT32_MAX))});
            } else if constexpr (std::is_same_v<T, proto::LobbyJoined>) {
                out.push_back(ev::JoinedLobby{});
            } else if constexpr (std::is_same_v<T, proto::RoomList>) {
                ev::RoomList list;
                // The last field is the open flag, which is not taken from the message: each
                // listed room is entered as open.
                for (const proto::RoomInfo& r : m.rooms) list.rooms.push_back({r.name, r.playerCount, r.maxPlayers, true});
                out.push_back(std::move(list));
            } else if constexpr (std::is_same_v<T, proto::CreateFailed>) {
                out.push_back(ev::CreateRoomFailed{RoomErrorOf(m.cause)});
            } else if constexpr (std::is_same_v<T, proto::JoinFailed>) {
                out.push_back(ev::JoinRoomFailed{RoomErrorOf(m.cause)});
            } else if constexpr (std::is_same_v<T, proto::RoomJoined>) {
                // Whoever created the room gets CreatedRoom and then JoinedRoom; a player who
                // joins an existing one gets only the second.
                if (m.created) out.push_back(ev::CreatedRoom{});
                ev::JoinedRoom joined;
                joined.name = m.name;
                joined.localActor = m.localActor;
                joined.masterActor = m.masterActor;
                joined.options = RoomOptions{m.maxPlayers, m.visible, true};
                for (const proto::Player& p : m.players) joined.players.push_back({p.actor, p.userId});
                joined.revision = m.revision;
                PropertyBatch batch;
                // One value of an unsupported type empties the whole set, so the room does not
                // start with only the properties that preceded it. The join itself still goes
                // through.
                if (!ToPropertyBatch(m.properties, batch)) batch.clear();
                // If a key comes twice, the later value wins: 1 and then 2 under the same key
                // leaves 2.
                for (auto& [k, v] : batch) joined.properties[k] = v;
                for (const proto::NetObject& o : m.objects) joined.objects.push_back(ObjectOf(o));
                out.push_back(std::move(joined));
            } else if constexpr (std::is_same_v<T, proto::JoinRedirect>) {
                // Only one redirect is followed for each join: if server A sends the client to B
                // and B names C, the join fails as Busy, so servers pointing at each other cannot
                // keep it moving forever. A missing factory, a missing hello or an unreadable
                // address ends the same way.
                if (redirects_ && hello_ && !followedRedirect_ && ParseServerAddress(m.address)) redirect_ = m;
                else out.push_back(ev::JoinRoomFailed{RoomErrorCode::Busy});
            } else if constexpr (std::is_same_v<T, proto::LeftRoom>) {
                out.push_back(ev::LeftRoom{});
            } else if constexpr (std::is_same_v<T, proto::PlayerEntered>) {
                out.push_back(ev::PlayerEntered{{m.player.actor, m.player.userId}});
            } else if constexpr (std::is_same_v<T, proto::PlayerLeft>) {
                out.push_back(ev::PlayerLeft{m.actor});
            } else if constexpr (std::is_same_v<T, proto::PropertiesChanged>) {
                ev::PropertiesChanged changed{m.revision, m.writer, {}};
                // A batch that cannot be converted is not swallowed: the event still carries its
                // revision and writer, with an extra entry marking the change as unusable.
                if (!ToPropertyBatch(m.changes, changed.changes)) changed.changes.push_back({"", false});
                out.push_back(std::move(changed));
            } else if constexpr (std::is_same_v<T, proto::RpcCalled>) {
                out.push_back(ev::RpcReceived{m.sender, m.viewId, m.method, m.args});
            } else if constexpr (std::is_same_v<T, proto::Instantiated>) {
                out.push_back(ev::Instantiated{ObjectOf(m.object)});
            } else if constexpr (std::is_same_v<T, proto::Destroyed>) {
                out.push_back(ev::Destroyed{m.viewId});
            } else if constexpr (std::is_same_v<T, proto::StreamUpdate>) {
                out.push_back(ev::StreamReceived{m.sender, m.viewId, m.values});
            } else if constexpr (std::is_same_v<T, proto::TransformUpdate>) {
                out.push_back(ev::TransformReceived{m.sender, m.viewId, PositionOf(m.pose), RotationOf(m.pose)});
            } else if constexpr (std::is_same_v<T, proto::QuickMatchStatus>) {
                // The text is filled only when there is a cause; the queue state and the rating
                // are passed on in both cases.
                out.push_back(ev::QuickMatchStatus{m.queued, m.rating,
                                                   m.cause == proto::Cause::None ? "" : std::string(proto::CauseName(m.cause))});
            } else if constexpr (std::is_same_v<T, proto::RatingChanged>) {
                // Whatever is neither a win nor a loss counts as a tie, including an outcome added
                // to the protocol later.
                const auto outcome = m.outcome == proto::RaceOutcome::Win    ? RankedOutcome::Win
                                     : m.outcome == proto::RaceOutcome::Loss ? RankedOutcome::Loss
                                                                             : RankedOutcome::Tie;
                out.push_back(ev::RatingChanged{{outcome, m.ratingBefore, m.ratingAfter, m.leaguePoints}});
            } else if constexpr (std::is_same_v<T, proto::Board>) {
                ev::Board board;
                // The link keeps no list of boards asked for, so the event repeats which board
                // this is, taken from the reply, and the receiver can match it to its request.
                board.board.of = {m.board == proto::BoardKind::Time ? BoardKind::Time : BoardKind::Rating, m.distanceIndex,
                                  m.bikeClass, m.nation, m.thisWeek};
                for (const proto::BoardEntry& e : m.rows) board.board.rows.push_back(RowOf(e));
                // Without the flag the player's own row is left unset, so a player with no entry
                // does not appear as a row of default values.
                if (m.hasOwn) board.board.own = RowOf(m.own);
                out.push_back(std::move(board));
            } else if constexpr (std::is_same_v<T, proto::League>) {
                ev::League league;
                // The rows start empty and the own row unset; the next two lines fill them from
                // the message.
                league.standing = {m.tier, m.division, m.secondsToReset, {}, std::nullopt};
                for (const proto::BoardEntry& e : m.rows) league.standing.rows.push_back(RowOf(e));
                if (m.hasOwn) league.standing.own = RowOf(m.own);
                out.push_back(std::move(league));
            } else if constexpr (std::is_same_v<T, proto::GrantOffered>) {
                out.push_back(ev::GrantOffered{{m.grantId, m.userId, m.week, m.tier, m.place, m.coins, m.medals}});
            }
            // Chat kinds belong to the chat client's own connection; here they mean nothing.
        },
        message);
}

// The same transport maker serves the first connection and redirects, so links made here can
// follow one. The lambda captures nothing and stays valid after this call returns.
std::unique_ptr<RoomLink> MakeEnetRoomLink(const ServerAddress& server) {
    return std::make_unique<ProtocolRoomLink>(MakeTransport(server),
                                              [](const ServerAddress& to) { return MakeTransport(to); });
}

}  // namespace rl
