#include "server/RoomRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace rl::server {
namespace {

using nlohmann::json;

std::optional<json> ReadJson(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    return j;
}

std::optional<json> ReadResource(const std::string& contentDir, const std::string& path, std::string& error) {
    return ReadJson(std::filesystem::path(contentDir) / "resources" / (path + ".json"), error);
}

std::optional<proto::ValueType> ParseType(const json& j) {
    if (!j.is_string()) return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s == "bool") return proto::ValueType::Bool;
    if (s == "int") return proto::ValueType::Int;
    if (s == "float") return proto::ValueType::Float;
    if (s == "string") return proto::ValueType::String;
    return std::nullopt;
}

std::optional<Writer> ParseWriter(const std::string& s) {
    if (s == "master") return Writer::Master;
    if (s == "opponent") return Writer::Opponent;
    if (s == "any") return Writer::Any;
    return std::nullopt;
}

std::optional<std::vector<proto::ValueType>> ParseTypes(const json& list) {
    if (!list.is_array()) return std::nullopt;
    std::vector<proto::ValueType> types;
    for (const json& t : list) {
        auto type = ParseType(t);
        if (!type) return std::nullopt;
        types.push_back(*type);
    }
    return types;
}

// The counts and values the key ranges refer to, from the game's own settings.
struct ContentFacts {
    std::int32_t tracks = 0;
    std::int32_t maxBet = 0;
};

bool ReadFacts(const std::string& dir, RoomRules& rules, ContentFacts& facts, std::string& error) {
    auto tracks = ReadResource(dir, "GAME SETTINGS/TRACK SO", error);
    auto distances = ReadResource(dir, "GAME SETTINGS/DISTANCE SO", error);
    auto nations = ReadResource(dir, "GAME SETTINGS/NATION LIST SO", error);
    auto match = ReadResource(dir, "Matchs/InMatchInformationSO", error);
    auto library = ReadResource(dir, "Xe Library/XeLibrarySO", error);
    if (!tracks || !distances || !nations || !match || !library) return false;

    facts.tracks = static_cast<std::int32_t>(tracks->value("TrackItems", json::array()).size());
    facts.maxBet = match->value("_maxBet", 0);
    for (const json& d : distances->value("distanceItems", json::array()))
        rules.race.distances.push_back(d.value("distanceValue", 0.0));

    rules.chatChannels.insert("WORLD");
    for (const json& n : nations->value("nationItems", json::array())) {
        const std::string label = n.value("NationLabel", "");
        if (!label.empty()) rules.chatChannels.insert(label);
    }

    for (const json& bikePath : library->value("xeInforationSOs", json::array())) {
        if (!bikePath.is_string()) continue;
        auto bike = ReadResource(dir, bikePath.get<std::string>(), error);
        if (!bike) return false;
        const json ability = bike->value("_varibleOnAbility", json::object());
        rules.race.bikeTopSpeeds.push_back(ability.value("maxMaxspeed", 0.0));
    }
    if (facts.tracks == 0 || rules.race.distances.empty() || rules.race.bikeTopSpeeds.empty()) {
        error = "the track, distance or bike list in " + dir + " is empty";
        return false;
    }
    return true;
}

bool ReadKeys(const json& list, const ContentFacts& facts, RoomRules& rules, std::string& error) {
    for (const json& k : list) {
        KeyRule rule;
        const std::string key = k.value("key", "");
        auto type = ParseType(k.value("type", json()));
        auto writer = ParseWriter(k.value("writer", ""));
        if (key.empty() || !type || !writer) {
            error = "room rules: property entry " + k.dump() + " needs a key, a type and a writer";
            return false;
        }
        rule.type = *type;
        rule.writer = *writer;
        rule.snapshot = k.value("snapshot", false);
        rule.min = k.value("min", rule.min);
        rule.max = k.value("max", rule.max);
        const std::string range = k.value("range", "");
        if (range == "tracks") rule.min = 0, rule.max = facts.tracks - 1;
        else if (range == "distances") rule.min = 0, rule.max = static_cast<std::int32_t>(rules.race.distances.size()) - 1;
        else if (range == "stake") rule.min = 0, rule.max = facts.maxBet;
        else if (!range.empty()) {
            error = "room rules: unknown range \"" + range + "\"";
            return false;
        }
        rules.keys[key] = rule;
    }
    return true;
}

bool ReadCalls(const json& list, RoomRules& rules, std::string& error) {
    for (const json& c : list) {
        CallRule rule;
        const std::string method = c.value("method", "");
        const std::string view = c.value("view", "");
        auto caller = ParseWriter(c.value("caller", "any"));
        auto args = ParseTypes(c.value("args", json::array()));
        if (method.empty() || (view != "scene" && view != "owned") || !caller || !args) {
            error = "room rules: call entry " + c.dump() + " is incomplete";
            return false;
        }
        rule.view = view == "scene" ? ViewKind::Scene : ViewKind::Owned;
        rule.caller = *caller;
        rule.args = *args;
        rules.calls[method] = rule;
    }
    return true;
}

// A figure the rules may set: a finite number, at least `least`; absent keeps the default.
bool ReadFigure(const json& section, const char* key, double least, double& into, std::string& error) {
    auto it = section.find(key);
    if (it == section.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < least) {
        error = std::string("room rules: \"") + key + "\" must be a number of at least " + std::to_string(least);
        return false;
    }
    into = it->get<double>();
    return true;
}

bool ReadRate(const json& section, const char* key, RateLimit& into, std::string& error) {
    auto it = section.find(key);
    if (it == section.end()) return true;
    if (!it->is_object()) {
        error = std::string("room rules: \"") + key + "\" must be an object with perSecond and burst";
        return false;
    }
    // A burst below one token would let nothing through at all.
    return ReadFigure(*it, "perSecond", 0, into.perSecond, error) && ReadFigure(*it, "burst", 1, into.burst, error);
}

bool IsSection(const json& section, const char* name, std::string& error) {
    if (section.is_object()) return true;
    error = std::string("room rules: \"") + name + "\" must be an object";
    return false;
}

bool ReadKick(const json& section, KickRules& kick, std::string& error) {
    return IsSection(section, "kick", error) && ReadFigure(section, "leaveGraceSeconds", 0, kick.leaveGraceSeconds, error) &&
           ReadFigure(section, "rejoinBarSeconds", 0, kick.rejoinBarSeconds, error);
}

bool ReadLimits(const json& section, ClientLimits& limits, std::string& error) {
    if (!IsSection(section, "clientLimits", error)) return false;
    const json perConnection = section.value("perConnection", json::object());
    if (!IsSection(perConnection, "perConnection", error)) return false;
    for (const auto& [name, value] : perConnection.items()) {
        std::size_t i = 0;
        while (i < kRateClassCount && name != RateClassName(static_cast<RateClass>(i))) ++i;
        if (i == kRateClassCount) {
            error = "room rules: no rate class \"" + name + "\" in perConnection";
            return false;
        }
        if (!ReadRate(perConnection, name.c_str(), limits.perConnection[i], error)) return false;
    }
    double maxConnections = limits.maxConnectionsPerAddress;
    if (!ReadFigure(section, "maxConnectionsPerAddress", 0, maxConnections, error)) return false;
    limits.maxConnectionsPerAddress = static_cast<int>(std::min(maxConnections, 1e9));
    return ReadFigure(section, "sharedAddressFactor", 1, limits.sharedAddressFactor, error) &&
           ReadRate(section, "newConnectionsPerAddress", limits.newConnectionsPerAddress, error) &&
           ReadRate(section, "failedJoinsPerConnection", limits.failedJoinsPerConnection, error) &&
           ReadRate(section, "failedJoinsPerAddress", limits.failedJoinsPerAddress, error) &&
           ReadRate(section, "malformedMessagesTolerated", limits.malformedMessagesTolerated, error) &&
           ReadRate(section, "rateLimitedMessagesTolerated", limits.rateLimitedMessagesTolerated, error);
}

}  // namespace

double RaceLimits::fastestBike() const {
    return bikeTopSpeeds.empty() ? 0.0 : *std::max_element(bikeTopSpeeds.begin(), bikeTopSpeeds.end());
}

std::optional<RoomRules> RoomRules::Load(const std::string& contentDir, std::string& error) {
    try {
        return LoadOrThrow(contentDir, error);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("room rules: a value has the wrong type: ") + e.what();
        return std::nullopt;
    }
}

std::optional<RoomRules> RoomRules::LoadOrThrow(const std::string& contentDir, std::string& error) {
    auto file = ReadJson(std::filesystem::path(contentDir) / "server" / "room-rules.json", error);
    if (!file) return std::nullopt;
    RoomRules rules;
    ContentFacts facts;
    if (!ReadFacts(contentDir, rules, facts, error)) return std::nullopt;
    rules.applicationId = file->value("applicationId", rules.applicationId);
    if (!ReadKeys(file->value("properties", json::array()), facts, rules, error)) return std::nullopt;
    if (!ReadCalls(file->value("calls", json::array()), rules, error)) return std::nullopt;
    for (const json& t : file->value("templates", json::array())) {
        auto stream = ParseTypes(t.value("stream", json::array()));
        const std::string path = t.value("path", "");
        if (path.empty() || !stream) {
            error = "room rules: template entry " + t.dump() + " is incomplete";
            return std::nullopt;
        }
        rules.templates[path] = *stream;
    }
    const json race = file->value("raceResult", json::object());
    rules.race.speedHeadroom = race.value("speedHeadroom", rules.race.speedHeadroom);
    rules.race.maxRacePoint = race.value("maxRacePoint", rules.race.maxRacePoint);
    if (!ReadKick(file->value("kick", json::object()), rules.kick, error)) return std::nullopt;
    if (!ReadLimits(file->value("clientLimits", json::object()), rules.limits, error)) return std::nullopt;
    return rules;
}

}  // namespace rl::server
