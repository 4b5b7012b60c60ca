#include "server/RaceReferee.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace rl::server {

using proto::Cause;

namespace {

// A number field of a JSON record, when it is a finite number.
std::optional<double> FiniteNumber(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    // A missing field and one of another type, such as the string "12", both give nullopt, which
    // the caller treats as an implausible result.
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

Cause RaceReferee::checkCall(const Room& room, std::int32_t actor, const proto::CallRpc& call, double /*now*/) const {
    const Round& round = room.round;
    if (call.method == kStartCall) {
        if (!room.isMaster(actor)) return Cause::NotAllowed;
        if (round.racing) return Cause::AlreadyDone;
        if (room.members().size() < 2 || !room.properties.isTrue(kRoomReadyKey)) return Cause::NotReady;
    } else if (call.method == kFightCall) {
        if (!room.isMaster(actor)) return Cause::NotAllowed;
        if (!round.racing) return Cause::NotRacing;
        if (round.fought) return Cause::AlreadyDone;
        if (!room.properties.isTrue(kRaceReadyKey)) return Cause::NotReady;
    } else if (call.method == kKickCall) {
        if (!room.isMaster(actor)) return Cause::NotAllowed;
        // The game only kicks from the room screen; mid-race a kick would be a forfeit the
        // master forces on the opponent after both paid the stake.
        if (round.racing) return Cause::NotAllowed;
    } else if (call.method == kDoneCall) {
        if (!round.racing) return Cause::NotRacing;
        if (!round.fought) return Cause::NotReady;
        if (round.reported.count(actor)) return Cause::AlreadyDone;
        const auto* text = call.args.empty() ? nullptr : std::get_if<std::string>(&call.args[0]);
        if (!text) return Cause::BadArguments;
        return checkResult(room, actor, *text);
    }
    return Cause::None;
}

void RaceReferee::commitCall(Room& room, std::int32_t actor, const proto::CallRpc& call, double now) const {
    Round& round = room.round;
    if (call.method == kStartCall) {
        round = Round{};
        round.racing = true;
    } else if (call.method == kFightCall) {
        round.fought = true;
        round.fightAt = now;
    } else if (call.method == kDoneCall) {
        round.reported.insert(actor);
        // Checked before it was committed: a finite time is there.
        const auto* text = std::get_if<std::string>(&call.args[0]);
        const nlohmann::json result = nlohmann::json::parse(*text, nullptr, false);
        if (const auto time = FiniteNumber(result, "time")) round.times[actor] = *time;
    }
}

bool RaceReferee::EndsRace(const Room& room, std::int32_t actor, const std::vector<proto::Property>& batch) {
    // The snapshot key ends a race only when the master writes it while one is running; from
    // another actor it has no such effect.
    if (!room.round.racing || !room.isMaster(actor)) return false;
    return std::any_of(batch.begin(), batch.end(), [](const proto::Property& p) { return p.key == kMasterSnapshotKey; });
}

Cause RaceReferee::checkResult(const Room& room, std::int32_t actor, const std::string& text) const {
    const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
    if (result.is_discarded() || !result.is_object()) return Cause::Implausible;
    const auto speed = FiniteNumber(result, "speed");
    const auto time = FiniteNumber(result, "time");
    const auto points = FiniteNumber(result, "RacePoint");
    if (!speed || !time || !points) return Cause::Implausible;

    const double top = topSpeedOf(room, actor) * rules_.race.speedHeadroom;  // km/h
    const double fastestTime = distanceOf(room) / (top / 3.6);
    if (*speed < 0 || *speed > top) return Cause::Implausible;
    // The time is the sender's own race clock, counted in its frames: held against this
    // server's clock it would refuse an honest rider whose device ran its frames at another
    // pace. Only too fast a time can gain anything.
    if (*time < fastestTime) return Cause::Implausible;
    if (*points < 0 || *points > rules_.race.maxRacePoint) return Cause::Implausible;
    return Cause::None;
}

double RaceReferee::topSpeedOf(const Room& room, std::int32_t actor) const {
    const auto& speeds = rules_.race.bikeTopSpeeds;
    // The snapshot is chosen by the actor's present role, since master and opponent publish under
    // different keys.
    const proto::Value* snapshot = room.properties.find(room.isMaster(actor) ? kMasterSnapshotKey : kOpponentSnapshotKey);
    if (const auto* text = snapshot ? std::get_if<std::string>(snapshot) : nullptr) {
        const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) {
            auto it = j.find("xeIndex");
            if (it != j.end() && it->is_number_integer()) {
                const auto index = it->get<std::int64_t>();
                // The bound is tested on the 64-bit value before indexing, so a negative or huge
                // index from the client falls through to the fastest bike.
                if (index >= 0 && index < static_cast<std::int64_t>(speeds.size())) return speeds[index];
            }
        }
    }
    return rules_.race.fastestBike();  // no snapshot to go by: the benefit of the doubt
}

double RaceReferee::distanceOf(const Room& room) const {
    const auto& distances = rules_.race.distances;
    const proto::Value* v = room.properties.find("DistanceIndex");
    if (const auto* index = v ? std::get_if<std::int32_t>(v) : nullptr)
        if (*index >= 0 && *index < static_cast<std::int32_t>(distances.size())) return distances[*index];
    // Without a usable index the shortest distance is taken, which gives the lowest minimum time
    // and so the mildest test. The list must not be empty, as the iterator is dereferenced.
    return *std::min_element(distances.begin(), distances.end());
}

}  // namespace rl::server
