/*
 * Handles what a client asks of the others in its room. Each handler finds the sender's room,
 * checks the request and only then changes the room or broadcasts, so a refused request leaves no
 * trace in it. Calls, creations and removals are refused with a deny to the sender's connection,
 * while stream and transform requests go to out_.drop() without one. The room's object map links
 * the handlers: instantiate() fills it, destroy() empties it, and the others look up ownership
 * there.
 */
#include "server/Relay.h"

namespace rl::server {

using proto::Cause;
using proto::Kind;

namespace {

// The sizes are compared first, which keeps the index into types valid. Order counts as well.
bool TypesMatch(const std::vector<proto::Value>& values, const std::vector<proto::ValueType>& types) {
    if (values.size() != types.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (proto::TypeOf(values[i]) != types[i]) return false;
    return true;
}

}  // namespace

// Cause::None also promises that the object exists, which stream() relies on.
Cause Relay::ownedObject(const Room& room, std::int32_t actor, std::int32_t viewId) const {
    auto it = room.objects().find(viewId);
    if (it == room.objects().end()) return Cause::UnknownView;
    return it->second.owner == actor ? Cause::None : Cause::NotOwner;
}

// The first failing test picks the cause. A method without an entry in rules_.calls is refused, so
// a new call needs a rule before it can pass.
Cause Relay::checkCall(const Room& room, std::int32_t actor, const proto::CallRpc& call) const {
    auto rule = rules_.calls.find(call.method);
    if (rule == rules_.calls.end()) return Cause::UnknownMethod;
    const CallRule& r = rule->second;
    if (!TypesMatch(call.args, r.args)) return Cause::BadArguments;
    if (r.view == ViewKind::Scene && !Room::IsSceneView(call.viewId)) return Cause::UnknownView;
    if (r.view == ViewKind::Owned)
        if (Cause c = ownedObject(room, actor, call.viewId); c != Cause::None) return c;
    // Once the master has left, isMaster() is false for every actor: master calls are then
    // refused, and opponent calls pass this test for whoever remains.
    if (r.caller == Writer::Master && !room.isMaster(actor)) return Cause::NotAllowed;
    if (r.caller == Writer::Opponent && room.isMaster(actor)) return Cause::NotAllowed;
    return Cause::None;
}

void Relay::call(Connection& c, proto::CallRpc& request, double now) {
    Room* room = c.room;
    if (!room) return out_.deny(c.id, Kind::CallRpc, Cause::NotInRoom);
    Cause cause = checkCall(*room, c.actor, request);
    // The referee sees only calls whose method, arguments, view and caller already fit the table.
    if (cause == Cause::None) cause = referee_.checkCall(*room, c.actor, request, now);
    if (cause != Cause::None) return out_.deny(c.id, Kind::CallRpc, cause);

    // Read before the commit, because open() depends on whether a race is running and the commit
    // may change that.
    const bool wasOpen = room->open();
    referee_.commitCall(*room, c.actor, request, now);
    if (wasOpen != room->open()) rooms_.listChanged();
    // With AllViaServer the sender is not left out and receives its own call through the
    // broadcast.
    const ConnId except = request.target == proto::RpcTarget::AllViaServer ? 0 : c.id;
    // Both comparisons must come before the broadcast, which moves the method name out of the
    // request.
    const bool kick = request.method == kKickCall;
    const bool result = request.method == kDoneCall;
    rooms_.broadcast(*room, proto::RpcCalled{c.actor, request.viewId, std::move(request.method), request.target,
                                             std::move(request.args)},
                     except);
    // The kicked client leaves by itself; one that ignores the call is removed after the grace.
    if (kick) rooms_.kick(*room, c.actor, now, rules_.kick);
    if (result && room->ranked && rooms_.raceWatcher()) rooms_.raceWatcher()->resultAccepted(*room);
}

void Relay::instantiate(Connection& c, const proto::Instantiate& request) {
    Room* room = c.room;
    if (!room) return out_.deny(c.id, Kind::Instantiate, Cause::NotInRoom);
    if (!rules_.templates.count(request.templatePath)) return out_.deny(c.id, Kind::Instantiate, Cause::UnknownTemplate);
    // An id belongs to the actor that results from dividing it by kViewsPerActor: if that were
    // 1000, actor 2 would own 2000 to 2999. Ids below 1 are refused separately, as the division
    // rounds toward zero.
    if (request.viewId <= 0 || Room::OwnerOfRange(request.viewId) != c.actor)
        return out_.deny(c.id, Kind::Instantiate, Cause::NotOwner);
    if (room->objects().count(request.viewId)) return out_.deny(c.id, Kind::Instantiate, Cause::ViewTaken);
    // The limit is inclusive: an actor already holding kMaxObjectsPerActor objects gets no more.
    if (room->objectsOf(c.actor) >= proto::kMaxObjectsPerActor)
        return out_.deny(c.id, Kind::Instantiate, Cause::TooManyProperties);
    proto::NetObject object{request.viewId, c.actor, request.templatePath, request.pose, request.group};
    // The room keeps a copy; the local object is then moved into the message.
    room->objects()[request.viewId] = object;
    rooms_.broadcast(*room, proto::Instantiated{std::move(object)}, c.id);
}

void Relay::destroy(Connection& c, const proto::Destroy& request) {
    Room* room = c.room;
    if (!room) return out_.deny(c.id, Kind::Destroy, Cause::NotInRoom);
    if (Cause cause = ownedObject(*room, c.actor, request.viewId); cause != Cause::None)
        return out_.deny(c.id, Kind::Destroy, cause);
    // Frees the view id, so its owner can instantiate under it again.
    room->objects().erase(request.viewId);
    rooms_.broadcast(*room, proto::Destroyed{request.viewId}, c.id);
}

void Relay::stream(Connection& c, proto::StreamState& request) {
    Room* room = c.room;
    if (!room) return out_.drop(Kind::StreamState, Cause::NotInRoom);
    if (Cause cause = ownedObject(*room, c.actor, request.viewId); cause != Cause::None)
        return out_.drop(Kind::StreamState, cause);
    // Neither at() throws as long as ownedObject() has passed and the object's template is listed
    // in the rules, which instantiate() checks. Other code that adds objects must keep to that.
    const auto& types = rules_.templates.at(room->objects().at(request.viewId).templatePath);
    if (!TypesMatch(request.values, types)) return out_.drop(Kind::StreamState, Cause::BadArguments);
    rooms_.broadcast(*room, proto::StreamUpdate{c.actor, request.viewId, std::move(request.values)}, c.id);
}

void Relay::transform(Connection& c, const proto::SyncTransform& request) {
    Room* room = c.room;
    if (!room) return out_.drop(Kind::SyncTransform, Cause::NotInRoom);
    if (Cause cause = ownedObject(*room, c.actor, request.viewId); cause != Cause::None)
        return out_.drop(Kind::SyncTransform, cause);
    // The pose is only passed on; the one stored with the object stays as it was.
    rooms_.broadcast(*room, proto::TransformUpdate{c.actor, request.viewId, request.pose}, c.id);
}

}  // namespace rl::server
