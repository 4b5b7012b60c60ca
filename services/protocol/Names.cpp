/*
 * Turns message kinds and causes into names, tells whether a raw byte is a known kind or cause,
 * and maps a value or message to its type tag, kind and channel. The two name tables carry the
 * checks: a byte counts as known exactly when its name lookup returns text. A message's channel
 * follows from its kind, which in turn comes from the struct the variant holds.
 */
#include <type_traits>

#include "protocol/Kinds.h"
#include "protocol/Messages.h"

namespace rl::proto {

std::string_view KindName(Kind k) {
    switch (k) {
// The enumerator's spelling is the text, so RL_KIND(Ping) becomes a case for Kind::Ping that
// returns "Ping".
#define RL_KIND(name) \
    case Kind::name: return #name;
        RL_KIND(Hello) RL_KIND(Ping) RL_KIND(JoinLobby) RL_KIND(LeaveLobby) RL_KIND(CreateRoom) RL_KIND(JoinRoom)
        RL_KIND(LeaveRoom) RL_KIND(SetProperties) RL_KIND(CallRpc) RL_KIND(Instantiate) RL_KIND(Destroy)
        RL_KIND(StreamState) RL_KIND(SyncTransform) RL_KIND(ChatSubscribe) RL_KIND(ChatUnsubscribe)
        RL_KIND(ChatPublish) RL_KIND(JoinWithTicket) RL_KIND(Welcome) RL_KIND(Pong) RL_KIND(Goodbye) RL_KIND(Denied) RL_KIND(Counts)
        RL_KIND(LobbyJoined) RL_KIND(RoomList) RL_KIND(CreateFailed) RL_KIND(JoinFailed) RL_KIND(RoomJoined)
        RL_KIND(LeftRoom) RL_KIND(PlayerEntered) RL_KIND(PlayerLeft) RL_KIND(PropertiesChanged) RL_KIND(RpcCalled)
        RL_KIND(Instantiated) RL_KIND(Destroyed) RL_KIND(StreamUpdate) RL_KIND(TransformUpdate)
        RL_KIND(ChatSubscribed) RL_KIND(ChatUnsubscribed) RL_KIND(ChatMessage) RL_KIND(ChatUserSubscribed)
        RL_KIND(ChatUserUnsubscribed) RL_KIND(JoinRedirect) RL_KIND(ChatMessages) RL_KIND(QueueQuickMatch)
        RL_KIND(LeaveQuickMatch) RL_KIND(GetBoard) RL_KIND(GetLeague) RL_KIND(GrantPaid) RL_KIND(QuickMatchStatus)
        RL_KIND(RatingChanged) RL_KIND(Board) RL_KIND(League) RL_KIND(GrantOffered)
#undef RL_KIND
    }
    // A byte cast to Kind that matches no case ends here. IsKnownKind reads the empty view as
    // unknown, so a kind left out of the list above would be reported as unknown too.
    return {};
}

std::string_view CauseName(Cause c) {
    switch (c) {
#define RL_CAUSE(name) \
    case Cause::name: return #name;
        RL_CAUSE(None) RL_CAUSE(ProtocolVersion) RL_CAUSE(ApplicationId) RL_CAUSE(ServerFull) RL_CAUSE(IdentityTaken)
        RL_CAUSE(HelloExpected) RL_CAUSE(Malformed) RL_CAUSE(Flooding) RL_CAUSE(AddressLimit) RL_CAUSE(Shutdown)
        RL_CAUSE(HelloTimeout) RL_CAUSE(ClientLeft) RL_CAUSE(NameTaken) RL_CAUSE(NotFound) RL_CAUSE(RoomFull)
        RL_CAUSE(RoomClosed) RL_CAUSE(ServerRoomLimit) RL_CAUSE(BadName) RL_CAUSE(AlreadyInRoom) RL_CAUSE(NotInRoom)
        RL_CAUSE(NotInLobby) RL_CAUSE(NotAllowed) RL_CAUSE(UnknownKey) RL_CAUSE(WrongType) RL_CAUSE(OutOfRange)
        RL_CAUSE(TooManyProperties) RL_CAUSE(UnknownTemplate) RL_CAUSE(ViewTaken) RL_CAUSE(NotOwner)
        RL_CAUSE(UnknownView) RL_CAUSE(UnknownMethod) RL_CAUSE(BadArguments) RL_CAUSE(NotReady) RL_CAUSE(AlreadyDone)
        RL_CAUSE(NotRacing) RL_CAUSE(Implausible) RL_CAUSE(UnknownChannel) RL_CAUSE(NotSubscribed)
        RL_CAUSE(RateLimited) RL_CAUSE(TooManyGuesses) RL_CAUSE(Kicked) RL_CAUSE(UnexpectedKind) RL_CAUSE(Unavailable)
#undef RL_CAUSE
    }
    // As with kinds, the empty view is what IsKnownCause tests for.
    return {};
}

bool IsKnownKind(std::uint8_t k) { return !KindName(static_cast<Kind>(k)).empty(); }
bool IsKnownCause(std::uint8_t c) { return !CauseName(static_cast<Cause>(c)).empty(); }

ValueType TypeOf(const Value& v) {
    // Depends on the order of the alternatives in Value; reordering them would change the tags
    // with no error here.
    switch (v.index()) {
        case 0: return ValueType::Bool;
        case 1: return ValueType::Int;
        case 2: return ValueType::Float;
        default: return ValueType::String;
    }
}

Kind KindOf(const Message& m) {
    return std::visit([](const auto& x) { return std::decay_t<decltype(x)>::kKind; }, m);
}

Channel ChannelOf(const Message& m) {
    // Only the four stream and transform kinds are sequenced; a kind added without a case here
    // goes out reliable.
    switch (KindOf(m)) {
        case Kind::StreamState:
        case Kind::SyncTransform:
        case Kind::StreamUpdate:
        case Kind::TransformUpdate: return Channel::Sequenced;
        default: return Channel::Reliable;
    }
}

}  // namespace rl::proto
