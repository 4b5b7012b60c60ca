/*
 * Converts between one Message and the bytes of one packet. Encode writes the kind byte and then
 * runs the Fields overload of the held type with Out; Decode reads the kind, lets DecodeKind find
 * the matching type and runs the same overload with In. Each overload is therefore the wire layout
 * of its message, and moving a line in one changes the format for both directions. Read errors are
 * not returned field by field: they are recorded in the WireReader that In wraps, and DecodeKind
 * looks at them once after the last field.
 */
#include "protocol/Codec.h"

#include <utility>

#include "protocol/Limits.h"
#include "protocol/Wire.h"

namespace rl::proto {
namespace {

// Both directions walk the same field lists (Fields below), so the encoder and the decoder can
// never disagree about the order.
struct Out {
    WireWriter& w;
    void u8(std::uint8_t& v) { w.u8(v); }
    void u16(std::uint16_t& v) { w.u16(v); }
    void u32(std::uint32_t& v) { w.u32(v); }
    void i32(std::int32_t& v) { w.i32(v); }
    void f32(float& v) { w.f32(v); }
    void boolean(bool& v) { w.u8(v ? 1 : 0); }
    // The bound goes unused when writing. The parameter is there so that a Fields template can
    // make the same call on Out and In.
    void str(std::string& s, std::size_t) { w.str(s); }
    template <class E>
    void enumeration(E& e, bool (*)(std::uint8_t)) {
        w.u8(static_cast<std::uint8_t>(e));
    }
    template <class T, class F>
    void list(std::vector<T>& items, std::size_t, F each) {
        w.u16(static_cast<std::uint16_t>(items.size()));
        for (T& item : items) each(*this, item);
    }
    void value(Value& v) {
        // The type tag goes ahead of the payload because In::value has to know the type before it
        // can read the rest. The tag must agree with the branch taken in the visit below.
        w.u8(static_cast<std::uint8_t>(TypeOf(v)));
        std::visit(
            [this](auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The last branch takes whatever is not bool, int32 or float, which today means
                // the string. A new alternative in Value needs its own branch here and its own
                // case in In::value.
                if constexpr (std::is_same_v<T, bool>) w.u8(x ? 1 : 0);
                else if constexpr (std::is_same_v<T, std::int32_t>) w.i32(x);
                else if constexpr (std::is_same_v<T, float>) w.f32(x);
                else w.str(x);
            },
            v);
    }
    bool ok() const { return true; }
};

// The reading counterpart of Out: each method overwrites the field it is given. A bad value only
// marks the reader as failed, so the Fields templates carry on without checks and the half-filled
// message is dropped in DecodeKind.
struct In {
    WireReader& r;
    void u8(std::uint8_t& v) { v = r.u8(); }
    void u16(std::uint16_t& v) { v = r.u16(); }
    void u32(std::uint32_t& v) { v = r.u32(); }
    void i32(std::int32_t& v) { v = r.i32(); }
    void f32(float& v) { v = r.f32(); }
    void boolean(bool& v) { v = r.boolean(); }
    void str(std::string& s, std::size_t maxBytes) { s = r.str(maxBytes); }
    template <class E>
    void enumeration(E& e, bool (*valid)(std::uint8_t)) {
        const std::uint8_t raw = r.u8();
        // An unlisted value is still stored by the cast below, but the failure recorded here keeps
        // the message from reaching the caller.
        if (!valid(raw)) r.fail();
        e = static_cast<E>(raw);
    }
    template <class T, class F>
    void list(std::vector<T>& items, std::size_t maxCount, F each) {
        const std::size_t n = r.u16();
        // The count comes from the peer, so it is compared with the limit before anything is
        // allocated. A SetProperties claiming 17 changes fails against kMaxBatch (16) and leaves
        // the vector empty.
        if (n > maxCount) {
            r.fail();
            return;
        }
        items.resize(n);
        for (T& item : items) {
            // Stops at the first bad item, so a count of 100 followed by too few bytes does not
            // run through all the remaining items.
            if (r.failed()) return;
            each(*this, item);
        }
    }
    void value(Value& v) {
        // The tag read here decides which alternative the variant ends up holding. Tags run from 1
        // to 4, so 0 or 5 falls to the default and fails the message.
        switch (static_cast<ValueType>(r.u8())) {
            case ValueType::Bool: v = r.boolean(); break;
            case ValueType::Int: v = r.i32(); break;
            case ValueType::Float: v = r.f32(); break;
            case ValueType::String: v = r.str(kMaxValueBytes); break;
            default: r.fail();
        }
    }
    bool ok() const { return !r.failed(); }
};

// The bound is the highest RpcTarget value, AllLocalFirst = 2. A new target has to raise it, or
// Decode will refuse calls that use it.
bool ValidTarget(std::uint8_t v) { return v <= 2; }
bool ValidCause(std::uint8_t v) { return IsKnownCause(v); }
bool ValidKind(std::uint8_t v) { return IsKnownKind(v); }

// Seven floats, three for position and four for rotation. Both arrays have a fixed size, so no
// count is written.
template <class Io> void PoseFields(Io& io, Pose& p) {
    for (float& f : p.position) io.f32(f);
    for (float& f : p.rotation) io.f32(f);
}
template <class Io> void PropertyFields(Io& io, Property& p) {
    io.str(p.key, kMaxKeyBytes);
    io.value(p.value);
}
// Gives Io::value the (io, item) form that list calls for each element.
template <class Io> void ValueFields(Io& io, Value& v) { io.value(v); }
template <class Io> void PlayerFields(Io& io, Player& p) {
    io.i32(p.actor);
    io.str(p.userId, kMaxUserIdBytes);
}
template <class Io> void ObjectFields(Io& io, NetObject& o) {
    io.i32(o.viewId);
    io.i32(o.owner);
    io.str(o.templatePath, kMaxTemplateBytes);
    PoseFields(io, o.pose);
    io.u8(o.group);
}
template <class Io> void RoomInfoFields(Io& io, RoomInfo& r) {
    io.str(r.name, kMaxRoomNameBytes);
    io.u8(r.playerCount);
    io.u8(r.maxPlayers);
}
template <class Io> void ChatLineFields(Io& io, ChatLine& l) {
    io.str(l.senderUserId, kMaxUserIdBytes);
    io.str(l.text, kMaxChatTextBytes);
}
// A function template's name cannot be passed as a plain argument, so this wraps it in a generic
// lambda. The same lambda then works whether list is called on Out or on In.
#define RL_EACH(fn) [](auto& io, auto& item) { fn(io, item); }

template <class Io> void Fields(Io& io, Hello& m) {
    // The version has to stay first, since both directions use it to decide whether the rest
    // follows. With versions 2 to 4 served, a Hello of version 5 is encoded as just its kind and
    // version.
    io.u16(m.protocolVersion);
    // A client of another protocol version may lay out the rest differently; the server reads the
    // version alone from such a Hello and refuses it with a version cause.
    if (!IsServedVersion(m.protocolVersion)) return;
    io.str(m.applicationId, kMaxShortText);
    io.str(m.applicationVersion, kMaxShortText);
    io.str(m.region, kMaxShortText);
    io.str(m.userId, kMaxUserIdBytes);
    io.str(m.token, kMaxTokenBytes);
}
template <class Io> void Fields(Io& io, Ping& m) { io.u32(m.token); }
// With no fields, the whole message is its kind byte, and any byte after that makes Decode report
// TrailingBytes.
template <class Io> void Fields(Io&, JoinLobby&) {}
template <class Io> void Fields(Io&, LeaveLobby&) {}
template <class Io> void Fields(Io& io, CreateRoom& m) {
    io.str(m.name, kMaxRoomNameBytes);
    io.boolean(m.visible);
    io.u8(m.maxPlayers);
}
template <class Io> void Fields(Io& io, JoinRoom& m) { io.str(m.name, kMaxRoomNameBytes); }
template <class Io> void Fields(Io& io, JoinWithTicket& m) {
    io.str(m.name, kMaxRoomNameBytes);
    io.str(m.ticket, kMaxTicketBytes);
}
template <class Io> void Fields(Io&, LeaveRoom&) {}
template <class Io> void Fields(Io& io, SetProperties& m) { io.list(m.changes, kMaxBatch, RL_EACH(PropertyFields)); }
template <class Io> void Fields(Io& io, CallRpc& m) {
    io.i32(m.viewId);
    io.str(m.method, kMaxKeyBytes);
    io.enumeration(m.target, ValidTarget);
    io.list(m.args, kMaxArgs, RL_EACH(ValueFields));
}
// Close to ObjectFields but without the owner, so the two layouts are not interchangeable.
template <class Io> void Fields(Io& io, Instantiate& m) {
    io.i32(m.viewId);
    io.str(m.templatePath, kMaxTemplateBytes);
    PoseFields(io, m.pose);
    io.u8(m.group);
}
template <class Io> void Fields(Io& io, Destroy& m) { io.i32(m.viewId); }
template <class Io> void Fields(Io& io, StreamState& m) {
    io.i32(m.viewId);
    io.list(m.values, kMaxStreamValues, RL_EACH(ValueFields));
}
template <class Io> void Fields(Io& io, SyncTransform& m) {
    io.i32(m.viewId);
    PoseFields(io, m.pose);
}
template <class Io> void Fields(Io& io, ChatSubscribe& m) {
    io.str(m.channel, kMaxChannelBytes);
    // Any 16-bit number decodes here; kMaxChatHistory is applied to the history list in
    // ChatSubscribed, not to this request.
    io.u16(m.historyCount);
}
template <class Io> void Fields(Io& io, ChatUnsubscribe& m) { io.str(m.channel, kMaxChannelBytes); }
template <class Io> void Fields(Io& io, ChatPublish& m) {
    io.str(m.channel, kMaxChannelBytes);
    io.str(m.text, kMaxChatTextBytes);
}
template <class Io> void Fields(Io& io, Welcome& m) {
    io.str(m.userId, kMaxUserIdBytes);
    io.u32(m.playersOnline);
    io.u32(m.roomCount);
}
template <class Io> void Fields(Io& io, Pong& m) { io.u32(m.token); }
template <class Io> void Fields(Io& io, Goodbye& m) { io.enumeration(m.cause, ValidCause); }
template <class Io> void Fields(Io& io, Denied& m) {
    io.enumeration(m.request, ValidKind);
    io.enumeration(m.cause, ValidCause);
}
template <class Io> void Fields(Io& io, Counts& m) {
    io.u32(m.playersOnline);
    io.u32(m.roomCount);
}
template <class Io> void Fields(Io&, LobbyJoined&) {}
template <class Io> void Fields(Io& io, RoomList& m) {
    io.list(m.rooms, kMaxRoomListEntries, RL_EACH(RoomInfoFields));
}
template <class Io> void Fields(Io& io, CreateFailed& m) { io.enumeration(m.cause, ValidCause); }
template <class Io> void Fields(Io& io, JoinFailed& m) { io.enumeration(m.cause, ValidCause); }
template <class Io> void Fields(Io& io, RoomJoined& m) {
    io.str(m.name, kMaxRoomNameBytes);
    io.boolean(m.visible);
    io.boolean(m.created);
    io.u8(m.maxPlayers);
    io.i32(m.localActor);
    io.i32(m.masterActor);
    io.u32(m.revision);
    io.list(m.players, kMaxPlayersPerRoom, RL_EACH(PlayerFields));
    io.list(m.properties, kMaxRoomProperties, RL_EACH(PropertyFields));
    // The bound is kMaxPlayersPerRoom * kMaxObjectsPerActor, so 2 * 16 = 32 objects. Raising
    // either limit raises this one as well.
    io.list(m.objects, kMaxJoinedObjects, RL_EACH(ObjectFields));
}
template <class Io> void Fields(Io& io, LeftRoom& m) { io.enumeration(m.cause, ValidCause); }
template <class Io> void Fields(Io& io, PlayerEntered& m) { PlayerFields(io, m.player); }
template <class Io> void Fields(Io& io, PlayerLeft& m) { io.i32(m.actor); }
template <class Io> void Fields(Io& io, PropertiesChanged& m) {
    io.u32(m.revision);
    io.i32(m.writer);
    io.list(m.changes, kMaxBatch, RL_EACH(PropertyFields));
}
// CallRpc's fields in the same order, with the sender's actor number put in front.
template <class Io> void Fields(Io& io, RpcCalled& m) {
    io.i32(m.sender);
    io.i32(m.viewId);
    io.str(m.method, kMaxKeyBytes);
    io.enumeration(m.target, ValidTarget);
    io.list(m.args, kMaxArgs, RL_EACH(ValueFields));
}
template <class Io> void Fields(Io& io, Instantiated& m) { ObjectFields(io, m.object); }
template <class Io> void Fields(Io& io, Destroyed& m) { io.i32(m.viewId); }
template <class Io> void Fields(Io& io, StreamUpdate& m) {
    io.i32(m.sender);
    io.i32(m.viewId);
    io.list(m.values, kMaxStreamValues, RL_EACH(ValueFields));
}
template <class Io> void Fields(Io& io, TransformUpdate& m) {
    io.i32(m.sender);
    io.i32(m.viewId);
    PoseFields(io, m.pose);
}
template <class Io> void Fields(Io& io, ChatSubscribed& m) {
    io.str(m.channel, kMaxChannelBytes);
    io.list(m.history, kMaxChatHistory, RL_EACH(ChatLineFields));
}
template <class Io> void Fields(Io& io, ChatUnsubscribed& m) { io.str(m.channel, kMaxChannelBytes); }
template <class Io> void Fields(Io& io, ChatMessage& m) {
    io.str(m.channel, kMaxChannelBytes);
    ChatLineFields(io, m.line);
}
template <class Io> void Fields(Io& io, ChatMessages& m) {
    io.str(m.channel, kMaxChannelBytes);
    io.list(m.lines, kMaxChatBatch, RL_EACH(ChatLineFields));
}
template <class Io> void Fields(Io& io, ChatUserSubscribed& m) {
    io.str(m.channel, kMaxChannelBytes);
    io.str(m.userId, kMaxUserIdBytes);
}
template <class Io> void Fields(Io& io, ChatUserUnsubscribed& m) {
    io.str(m.channel, kMaxChannelBytes);
    io.str(m.userId, kMaxUserIdBytes);
}
template <class Io> void Fields(Io& io, JoinRedirect& m) {
    io.str(m.address, kMaxAddressBytes);
    io.str(m.name, kMaxRoomNameBytes);
    io.str(m.ticket, kMaxTicketBytes);
}
// Highest BoardKind value, Time = 1; ValidOutcome below does the same for RaceOutcome, where Tie =
// 2. Both must grow along with their enums.
bool ValidBoard(std::uint8_t v) { return v <= 1; }
bool ValidOutcome(std::uint8_t v) { return v <= 2; }
template <class Io> void BoardEntryFields(Io& io, BoardEntry& e) {
    io.u32(e.rank);
    io.str(e.userId, kMaxUserIdBytes);
    io.str(e.name, kMaxUserIdBytes);
    io.i32(e.nation);
    io.f32(e.value);
}
template <class Io> void Fields(Io& io, QueueQuickMatch& m) {
    io.i32(m.balance);
    io.str(m.name, kMaxUserIdBytes);
    io.i32(m.nation);
}
template <class Io> void Fields(Io&, LeaveQuickMatch&) {}
// Board starts with these same five fields in the same order, followed by its rows.
template <class Io> void Fields(Io& io, GetBoard& m) {
    io.enumeration(m.board, ValidBoard);
    io.u8(m.distanceIndex);
    io.u8(m.bikeClass);
    io.i32(m.nation);
    io.boolean(m.thisWeek);
}
template <class Io> void Fields(Io&, GetLeague&) {}
template <class Io> void Fields(Io& io, GrantPaid& m) { io.str(m.grantId, kMaxGrantIdBytes); }
template <class Io> void Fields(Io& io, QuickMatchStatus& m) {
    io.boolean(m.queued);
    io.i32(m.rating);
    io.enumeration(m.cause, ValidCause);
}
template <class Io> void Fields(Io& io, RatingChanged& m) {
    io.enumeration(m.outcome, ValidOutcome);
    io.i32(m.ratingBefore);
    io.i32(m.ratingAfter);
    io.i32(m.leaguePoints);
}
template <class Io> void Fields(Io& io, Board& m) {
    io.enumeration(m.board, ValidBoard);
    io.u8(m.distanceIndex);
    io.u8(m.bikeClass);
    io.i32(m.nation);
    io.boolean(m.thisWeek);
    io.list(m.rows, kMaxBoardRows, RL_EACH(BoardEntryFields));
    io.boolean(m.hasOwn);
    // The own row is on the wire even when hasOwn is false, normally as a default entry with rank
    // 0 and empty strings. Leaving it out would need the same condition in both directions; as it
    // is, the receiver must test hasOwn before using it. League ends the same way.
    BoardEntryFields(io, m.own);
}
template <class Io> void Fields(Io& io, League& m) {
    io.u8(m.tier);
    io.i32(m.division);
    io.u32(m.secondsToReset);
    io.list(m.rows, kMaxLeagueRows, RL_EACH(BoardEntryFields));
    io.boolean(m.hasOwn);
    BoardEntryFields(io, m.own);
}
template <class Io> void Fields(Io& io, GrantOffered& m) {
    io.str(m.grantId, kMaxGrantIdBytes);
    io.str(m.userId, kMaxUserIdBytes);
    io.i32(m.week);
    io.u8(m.tier);
    io.u16(m.place);
    io.i32(m.coins);
    io.i32(m.medals);
}
#undef RL_EACH

// Walks the alternatives of Message at compile time until one has the wanted kind. For kind 2,
// index 0 (Hello, 1) does not match and index 1 (Ping, 2) does, so the order in the variant need
// not follow the kind numbers. Returns false only if no alternative matches; true with out still
// empty means the kind was found but a field was bad.
template <std::size_t I = 0>
bool DecodeKind(std::uint8_t kind, WireReader& reader, std::optional<Message>& out) {
    // Ends the recursion. It must be if constexpr, because variant_alternative_t with an index
    // equal to the variant's size does not compile.
    if constexpr (I == std::variant_size_v<Message>) {
        return false;
    } else {
        using T = std::variant_alternative_t<I, Message>;
        if (static_cast<std::uint8_t>(T::kKind) != kind) return DecodeKind<I + 1>(kind, reader, out);
        T message;
        In in{reader};
        Fields(in, message);
        // The message is handed over only if every read succeeded, so a partly filled one never
        // leaves this function.
        if (in.ok()) out = std::move(message);
        return true;
    }
}

}  // namespace

const char* DecodeErrorName(DecodeError e) {
    switch (e) {
        case DecodeError::None: return "none";
        case DecodeError::Empty: return "empty";
        case DecodeError::TooLarge: return "too-large";
        case DecodeError::UnknownKind: return "unknown-kind";
        case DecodeError::BadField: return "bad-field";
        case DecodeError::TrailingBytes: return "trailing-bytes";
    }
    // Reached only by a number that is not one of the enumerators, such as one cast from an
    // integer.
    return "?";
}

std::vector<std::uint8_t> Encode(const Message& message) {
    WireWriter writer;
    std::visit(
        [&writer](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            writer.u8(static_cast<std::uint8_t>(T::kKind));
            Out out{writer};
            // Fields takes non-const references because In writes through them, hence the cast.
            Fields(out, const_cast<T&>(m));  // Out only reads through the references
        },
        message);
    return writer.take();
}

// Checks run from cheapest to most specific: empty, size, kind, fields, leftover bytes. The first
// that fails sets the error and returns nullopt.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, DecodeError* error) {
    DecodeError local = DecodeError::None;
    // Callers may pass no error pointer; the local then takes the writes, so the code below needs
    // no null checks.
    DecodeError& e = error ? *error : local;
    e = DecodeError::None;
    if (bytes.empty()) {
        e = DecodeError::Empty;
        return std::nullopt;
    }
    const std::uint8_t kind = bytes[0];
    // The same split as IsClientKind: client kinds lie below 64, server kinds from 64 up. A
    // 5000-byte packet is thus TooLarge as SetProperties (8) but within bounds as RoomJoined (73).
    // The size counts the kind byte and is checked before the kind is looked up, so an oversized
    // packet of an unknown kind also reports TooLarge.
    const bool fromClient = kind < 64;
    if (bytes.size() > (fromClient ? kMaxMessageBytes : kMaxServerMessageBytes)) {
        e = DecodeError::TooLarge;
        return std::nullopt;
    }
    // Skips the kind byte. A one-byte packet leaves the reader empty, which is all that JoinLobby
    // or GetLeague needs.
    WireReader reader(bytes.subspan(1));
    std::optional<Message> out;
    if (!DecodeKind(kind, reader, out)) {
        e = DecodeError::UnknownKind;
        return std::nullopt;
    }
    if (!out) {
        e = DecodeError::BadField;
        return std::nullopt;
    }
    // For an unserved version, Fields stopped right after the version and the rest of the packet
    // is still unread, which must not count as trailing bytes. Such a Hello is returned with its
    // strings empty, so the caller has to look at protocolVersion before the other fields.
    const auto* hello = std::get_if<Hello>(&*out);
    const bool otherVersion = hello && !IsServedVersion(hello->protocolVersion);
    if (!reader.atEnd() && !otherVersion) {
        e = DecodeError::TrailingBytes;
        return std::nullopt;
    }
    return out;
}

}  // namespace rl::proto
