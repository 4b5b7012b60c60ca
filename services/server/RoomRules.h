#pragma once
// What a room accepts: its property keys with their types and writers, the remote calls, the
// networked templates with their stream types, the chat channels, and the limits of a race
// result, the kick, and the limits on every client. Loaded from content/server/room-rules.json and the game's own settings assets, so the
// ranges follow the content (track and distance lists, the highest stake, the bikes' top speeds).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/Messages.h"
#include "server/RateLimits.h"

namespace rl::server {

enum class Writer { Master, Opponent, Any };
enum class ViewKind { Scene, Owned };

struct KeyRule {
    proto::ValueType type = proto::ValueType::String;
    Writer writer = Writer::Any;
    std::int32_t min = INT32_MIN, max = INT32_MAX;  // for ints
    bool snapshot = false;                          // a player snapshot: its AuthValues is stamped
};

struct CallRule {
    ViewKind view = ViewKind::Scene;
    Writer caller = Writer::Any;
    std::vector<proto::ValueType> args;
};

struct RaceLimits {
    double speedHeadroom = 1.6;  // over the catalogue's top speed: engine parts and the dash
    double maxRacePoint = 1e7;
    std::vector<double> distances;     // metres, by distance index
    std::vector<double> bikeTopSpeeds; // km/h at full abilities, by bike index
    double fastestBike() const;
};

// The master's kick: how long the kicked player has to leave by itself before the server
// removes it, and how long it may not come back to that room.
struct KickRules {
    double leaveGraceSeconds = 2;
    double rejoinBarSeconds = 60;
};

struct RoomRules {
    std::string applicationId = "revline";
    std::map<std::string, KeyRule> keys;
    std::map<std::string, CallRule> calls;
    std::map<std::string, std::vector<proto::ValueType>> templates;  // path -> stream types
    std::set<std::string> chatChannels;
    RaceLimits race;
    KickRules kick;
    ClientLimits limits;

    // Reads the rules and the settings they refer to below contentDir; nullopt and a reason in
    // error when something is missing or malformed.
    static std::optional<RoomRules> Load(const std::string& contentDir, std::string& error);

private:
    static std::optional<RoomRules> LoadOrThrow(const std::string& contentDir, std::string& error);
};

}  // namespace rl::server
