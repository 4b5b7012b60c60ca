#include "server/PropertyGate.h"

#include "server/RaceReferee.h"
#include "server/Stamp.h"

namespace rl::server {

using proto::Cause;

namespace {

// The value that clears an opponent key ("" or false): the master may write only that.
bool IsResetValue(const proto::Value& v) {
    // The zero case lets integer keys be cleared too; a value of another type is never a reset.
    if (const auto* b = std::get_if<bool>(&v)) return !*b;
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty();
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i == 0;
    return false;
}

}  // namespace

Cause PropertyGate::check(const Room& room, std::int32_t actor, bool racing, proto::Property& change) const {
    auto rule = rules_.keys.find(change.key);
    if (rule == rules_.keys.end()) return Cause::UnknownKey;
    const KeyRule& k = rule->second;
    if (auto pin = room.pinned.find(change.key); pin != room.pinned.end()) change.value = pin->second;
    if (proto::TypeOf(change.value) != k.type) return Cause::WrongType;
    if (const auto* i = std::get_if<std::int32_t>(&change.value); i && (*i < k.min || *i > k.max))
        return Cause::OutOfRange;
    const bool master = room.isMaster(actor);
    if (k.writer == Writer::Master && !master) return Cause::NotAllowed;
    if (k.writer == Writer::Opponent && master && !IsResetValue(change.value)) return Cause::NotAllowed;
    const bool settingTrue = std::holds_alternative<bool>(change.value) && std::get<bool>(change.value);
    if (settingTrue && change.key == kRoomReadyKey && racing) return Cause::NotAllowed;
    if (settingTrue && change.key == kRaceReadyKey && !racing) return Cause::NotRacing;
    if (k.snapshot) {
        auto& text = std::get<std::string>(change.value);
        text = StampAuthValues(text, room.member(actor)->userId);
        if (text.size() > proto::kMaxValueBytes) return Cause::OutOfRange;
    }
    return Cause::None;
}

void PropertyGate::write(Connection& c, proto::SetProperties& request) {
    Room* room = c.room;
    if (!room) return out_.deny(c.id, proto::Kind::SetProperties, Cause::NotInRoom);
    if (request.changes.empty()) return out_.deny(c.id, proto::Kind::SetProperties, Cause::BadArguments);
    const bool endsRace = RaceReferee::EndsRace(*room, c.actor, request.changes);
    const bool racing = room->round.racing && !endsRace;
    for (proto::Property& change : request.changes) {
        const Cause cause = check(*room, c.actor, racing, change);
        if (cause != Cause::None) return out_.deny(c.id, proto::Kind::SetProperties, cause);
    }
    if (!room->properties.fits(request.changes))
        return out_.deny(c.id, proto::Kind::SetProperties, Cause::TooManyProperties);

    if (endsRace) {
        if (room->ranked && rooms_.raceWatcher()) rooms_.raceWatcher()->raceEnding(*room);
        room->round = Round{};
        rooms_.listChanged();
    }
    const std::uint32_t revision = room->properties.apply(request.changes);
    rooms_.broadcast(*room, proto::PropertiesChanged{revision, c.actor, std::move(request.changes)});
}

}  // namespace rl::server
