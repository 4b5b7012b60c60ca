/*
 * Builds a RoomRules from the rules file and the settings assets below the content directory. Load
 * wraps LoadOrThrow, so that a JSON value of the wrong type ends as an error text like other
 * failures. The settings are read before the property keys, because named ranges take their ends
 * from them. The helpers report failure by their return value and put the reason in error; the
 * first failure stops the load, and half-filled rules are not handed out. Optional figures that
 * are absent keep the defaults of their structs.
 */
#include "server/RoomRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "files/RegularFile.h"

namespace rl::server {
namespace {

using nlohmann::json;

// The rules and the settings assets are small; anything larger is not one of them.
constexpr std::size_t kMaxJsonBytes = 4u << 20;

// Only an object is accepted at the top, since the callers look their entries up by name.
std::optional<json> ReadJson(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!files::ReadRegularFile(file.string(), kMaxJsonBytes, text, error)) {
        error = "cannot read " + error;
        return std::nullopt;
    }
    // With exceptions off, bad syntax comes back as a discarded value, which the next check turns
    // into a plain message.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// The path is given without its extension: "Matchs/InMatchInformationSO" reads
// resources/Matchs/InMatchInformationSO.json below contentDir.
std::optional<json> ReadResource(const std::string& contentDir, const std::string& path, std::string& error) {
    return ReadJson(std::filesystem::path(contentDir) / "resources" / (path + ".json"), error);
}

// A missing type reaches this as a JSON null and fails like an unknown word, so the callers need
// only one check for both.
std::optional<proto::ValueType> ParseType(const json& j) {
    if (!j.is_string()) return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s == "bool") return proto::ValueType::Bool;
    if (s == "int") return proto::ValueType::Int;
    if (s == "float") return proto::ValueType::Float;
    if (s == "string") return proto::ValueType::String;
    return std::nullopt;
}

// Matches the exact lower-case words. An empty string gives nullopt, which is how ReadKeys notices
// an entry without a writer.
std::optional<Writer> ParseWriter(const std::string& s) {
    if (s == "master") return Writer::Master;
    if (s == "opponent") return Writer::Opponent;
    if (s == "any") return Writer::Any;
    return std::nullopt;
}

// One unknown type fails the whole list, because a shortened list would put the later types in the
// wrong positions. An empty list is valid: a call without arguments.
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
    // A count, so the highest track index is one less.
    std::int32_t tracks = 0;
    std::int32_t maxBet = 0;
};

// Fills facts for ReadKeys and, directly in rules, the distances, the bikes' top speeds and the
// chat channels. It must run before ReadKeys, which also uses the number of distances.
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

    // This channel exists even when the settings list no nations. Nations without a label add
    // none, and a repeated label counts once because the channels are a set.
    rules.chatChannels.insert("WORLD");
    for (const json& n : nations->value("nationItems", json::array())) {
        const std::string label = n.value("NationLabel", "");
        if (!label.empty()) rules.chatChannels.insert(label);
    }

    // The library holds only the paths of the bikes, each a resource of its own; one that cannot
    // be read fails the load.
    for (const json& bikePath : library->value("xeInforationSOs", json::array())) {
        if (!bikePath.is_string()) continue;
        auto bike = ReadResource(dir, bikePath.get<std::string>(), error);
        if (!bike) return false;
        const json ability = bike->value("_varibleOnAbility", json::object());
        // A bike without this figure gets 0, which the check for positive numbers below refuses
        // with a message.
        rules.race.bikeTopSpeeds.push_back(ability.value("maxMaxspeed", 0.0));
    }
    // Without tracks or distances their index ranges would run from 0 to -1, and without bikes
    // there would be no top speed to judge a result by.
    if (facts.tracks == 0 || rules.race.distances.empty() || rules.race.bikeTopSpeeds.empty()) {
        error = "the track, distance or bike list in " + dir + " is empty";
        return false;
    }
    // A race result is judged by these: a distance or top speed of zero would refuse every one.
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!std::all_of(rules.race.distances.begin(), rules.race.distances.end(), positive)) {
        error = "a \"distanceValue\" in GAME SETTINGS/DISTANCE SO is not a positive number";
        return false;
    }
    if (!std::all_of(rules.race.bikeTopSpeeds.begin(), rules.race.bikeTopSpeeds.end(), positive)) {
        error = "a bike's \"maxMaxspeed\" in the bike library is not a positive number";
        return false;
    }
    // Zero is allowed and leaves 0 as the only stake. A negative value would put the top of the
    // stake range below its bottom, so it is refused here, where the message can name the asset.
    if (facts.maxBet < 0) {
        error = "\"_maxBet\" in Matchs/InMatchInformationSO is negative";
        return false;
    }
    return true;
}

// A whole number for a key's range; absent keeps `into`.
bool ReadBound(const json& entry, const std::string& key, const char* name, std::int32_t& into, std::string& error) {
    auto it = entry.find(name);
    if (it == entry.end()) return true;
    // The type is tested first because get would throw on a string. The comparison is made in 64
    // bits before narrowing, so 3000000000 is refused instead of turning into a negative bound.
    // 5.0 is refused too, being stored as a floating-point number.
    if (!it->is_number_integer() || it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX) {
        error = "room rules: property \"" + key + "\": \"" + name + "\" must be a whole number";
        return false;
    }
    into = static_cast<std::int32_t>(it->get<std::int64_t>());
    return true;
}

// Each entry needs a key, a type and a writer; the rest is optional. An entry that is not an
// object makes value() throw, which Load turns into an error.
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
        // Either bound may stand alone: with only "max": 10 the lower one stays at INT32_MIN.
        if (!ReadBound(k, key, "min", rule.min, error) || !ReadBound(k, key, "max", rule.max, error)) return false;
        const std::string range = k.value("range", "");
        // A named range replaces both bounds, even those just read. With 12 tracks it is 0 to 11,
        // as these are indexes, while a stake may reach maxBet itself.
        if (range == "tracks") rule.min = 0, rule.max = facts.tracks - 1;
        else if (range == "distances") rule.min = 0, rule.max = static_cast<std::int32_t>(rules.race.distances.size()) - 1;
        else if (range == "stake") rule.min = 0, rule.max = facts.maxBet;
        else if (!range.empty()) {
            error = "room rules: unknown range \"" + range + "\"";
            return false;
        }
        // Equal bounds pass and allow a single value. Only crossed ones are refused, since no
        // value could satisfy them.
        if (rule.min > rule.max) {
            error = "room rules: property \"" + key + "\": \"min\" " + std::to_string(rule.min) + " is above \"max\" " +
                    std::to_string(rule.max);
            return false;
        }
        // A key listed twice keeps its last entry.
        rules.keys[key] = rule;
    }
    return true;
}

// The view has to be named, but a missing caller means any and missing args mean none. As with the
// keys, a method listed twice keeps its last entry.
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

// to_string writes six decimals, so 3600 becomes "3600.000000", then "3600." and at last "3600".
// The point stops the trimming before it reaches the zeros of the number itself, and 0.5 comes out
// as "0.5".
std::string Figure(double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// A figure the rules may set: a finite number from `least` to `most` (a whole one when `whole`);
// absent keeps the default. `path` names the section for the message.
bool ReadFigure(const json& section, const std::string& path, const char* key, double least, double most,
                double& into, std::string& error, bool whole = false) {
    auto it = section.find(key);
    if (it == section.end()) return true;
    const bool number = it->is_number() && std::isfinite(it->get<double>());
    // The 0 only stands in for something that is not a number, which `number` refuses below
    // whatever the limits are; calling get on a string would throw instead.
    const double v = number ? it->get<double>() : 0;
    // Both limits are included. `into` is written only after this check, so a refused figure
    // leaves it untouched.
    if (!number || v < least || v > most || (whole && v != std::floor(v))) {
        error = "room rules: \"" + path + key + "\" must be a " + (whole ? "whole number" : "number") + " from " +
                Figure(least) + " to " + Figure(most) + ", not " + it->dump();
        return false;
    }
    into = v;
    return true;
}

// A misspelt key would silently keep its default.
bool OnlyKeys(const json& section, const std::string& path, std::initializer_list<const char*> known, std::string& error) {
    for (const auto& item : section.items()) {
        const std::string& name = item.key();  // a plain name: the web build's compiler captures no bindings
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; })) {
            error = "room rules: unknown key \"" + path + name + "\"";
            return false;
        }
    }
    return true;
}

// Each half may be left out: {"burst": 5} changes the burst and keeps the default perSecond. The
// path grows with each level, so a message can name clientLimits.failedJoinsPerAddress.burst.
bool ReadRate(const json& section, const std::string& path, const char* key, RateLimit& into, std::string& error) {
    auto it = section.find(key);
    if (it == section.end()) return true;
    const std::string at = path + key + ".";
    if (!it->is_object()) {
        error = "room rules: \"" + path + key + "\" must be an object with perSecond and burst";
        return false;
    }
    // A burst below one token would let nothing through at all.
    return OnlyKeys(*it, at, {"perSecond", "burst"}, error) &&
           ReadFigure(*it, at, "perSecond", 0, 1e6, into.perSecond, error) &&
           ReadFigure(*it, at, "burst", 1, 1e6, into.burst, error);
}

// An absent section arrives as the empty object its caller passes as default, so it gets through
// here and keeps the defaults.
bool IsSection(const json& section, const char* name, std::string& error) {
    if (section.is_object()) return true;
    error = std::string("room rules: \"") + name + "\" must be an object";
    return false;
}

// The chain stops at the first part that fails, so that part's message is the one left in error.
bool ReadRace(const json& section, RaceLimits& race, std::string& error) {
    // Below the catalogue's own top speed every honest finish would be refused.
    return IsSection(section, "raceResult", error) &&
           OnlyKeys(section, "raceResult.", {"speedHeadroom", "maxRacePoint"}, error) &&
           ReadFigure(section, "raceResult.", "speedHeadroom", 1, 100, race.speedHeadroom, error) &&
           ReadFigure(section, "raceResult.", "maxRacePoint", 1, 1e15, race.maxRacePoint, error);
}

// A grace of 0 makes a kick due at the very moment it is made, as overdueKicks holds back only
// what lies in the future. The bar may last up to seven days, 604800 seconds.
bool ReadKick(const json& section, KickRules& kick, std::string& error) {
    return IsSection(section, "kick", error) &&
           OnlyKeys(section, "kick.", {"leaveGraceSeconds", "rejoinBarSeconds"}, error) &&
           ReadFigure(section, "kick.", "leaveGraceSeconds", 0, 3600, kick.leaveGraceSeconds, error) &&
           ReadFigure(section, "kick.", "rejoinBarSeconds", 0, 7 * 86400, kick.rejoinBarSeconds, error);
}

bool ReadLimits(const json& section, ClientLimits& limits, std::string& error) {
    if (!IsSection(section, "clientLimits", error)) return false;
    if (!OnlyKeys(section, "clientLimits.",
                  {"perConnection", "sharedAddressFactor", "maxConnectionsPerAddress", "newConnectionsPerAddress",
                   "failedJoinsPerConnection", "failedJoinsPerAddress", "malformedMessagesTolerated",
                   "rateLimitedMessagesTolerated"},
                  error))
        return false;
    const json perConnection = section.value("perConnection", json::object());
    if (!IsSection(perConnection, "perConnection", error)) return false;
    // The entries are matched by the name of their rate class, and the index found also picks the
    // slot in limits.perConnection. Classes the file does not mention keep their defaults, while
    // an unknown name fails the load.
    for (const auto& [name, value] : perConnection.items()) {
        std::size_t i = 0;
        while (i < kRateClassCount && name != RateClassName(static_cast<RateClass>(i))) ++i;
        if (i == kRateClassCount) {
            error = "room rules: no rate class \"" + name + "\" in perConnection";
            return false;
        }
        if (!ReadRate(perConnection, "clientLimits.perConnection.", name.c_str(), limits.perConnection[i], error))
            return false;
    }
    // ReadFigure writes doubles, so the count makes a detour through one. The whole-number flag
    // refuses 2.5, and the limit of 1e9 fits a 32-bit int, so the cast back loses nothing.
    double maxConnections = limits.maxConnectionsPerAddress;
    if (!ReadFigure(section, "clientLimits.", "maxConnectionsPerAddress", 0, 1e9, maxConnections, error, true))
        return false;
    limits.maxConnectionsPerAddress = static_cast<int>(maxConnections);
    const std::string at = "clientLimits.";
    return ReadFigure(section, at, "sharedAddressFactor", 1, 1e6, limits.sharedAddressFactor, error) &&
           ReadRate(section, at, "newConnectionsPerAddress", limits.newConnectionsPerAddress, error) &&
           ReadRate(section, at, "failedJoinsPerConnection", limits.failedJoinsPerConnection, error) &&
           ReadRate(section, at, "failedJoinsPerAddress", limits.failedJoinsPerAddress, error) &&
           ReadRate(section, at, "malformedMessagesTolerated", limits.malformedMessagesTolerated, error) &&
           ReadRate(section, at, "rateLimitedMessagesTolerated", limits.rateLimitedMessagesTolerated, error);
}

// The lists a room cannot work without: without them every write, call and object is refused.
bool HasList(const json& file, const char* name, std::string& error) {
    auto it = file.find(name);
    // A missing entry, one of another type and an empty list all end in the same message.
    if (it != file.end() && it->is_array() && !it->empty()) return true;
    error = std::string("room rules: \"") + name + "\" must be a list with at least one entry";
    return false;
}

}  // namespace

// The largest element of an empty range would be its end, which must not be read, hence the 0.
// Speeds of 210, 245 and 230 give 245. Rules that came through Load have at least one bike.
double RaceLimits::fastestBike() const {
    return bikeTopSpeeds.empty() ? 0.0 : *std::max_element(bikeTopSpeeds.begin(), bikeTopSpeeds.end());
}

// value() falls back to its default only for a missing key; one that is present with the wrong
// type, such as "snapshot": "yes", throws. Catching that here spares the readers a type check on
// each value.
std::optional<RoomRules> RoomRules::Load(const std::string& contentDir, std::string& error) {
    try {
        return LoadOrThrow(contentDir, error);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("room rules: a value has the wrong type: ") + e.what();
        return std::nullopt;
    }
}

// The rules file is checked for unknown keys and its required lists before the settings are
// opened.
std::optional<RoomRules> RoomRules::LoadOrThrow(const std::string& contentDir, std::string& error) {
    auto file = ReadJson(std::filesystem::path(contentDir) / "server" / "room-rules.json", error);
    if (!file) return std::nullopt;
    if (!OnlyKeys(*file, "", {"applicationId", "properties", "calls", "templates", "raceResult", "kick", "clientLimits"},
                  error) ||
        !HasList(*file, "properties", error) || !HasList(*file, "calls", error) || !HasList(*file, "templates", error))
        return std::nullopt;
    RoomRules rules;
    ContentFacts facts;
    // Has to come before ReadKeys, which turns these facts into the bounds of the named ranges.
    if (!ReadFacts(contentDir, rules, facts, error)) return std::nullopt;
    rules.applicationId = file->value("applicationId", rules.applicationId);
    if (!ReadKeys(file->value("properties", json::array()), facts, rules, error)) return std::nullopt;
    if (!ReadCalls(file->value("calls", json::array()), rules, error)) return std::nullopt;
    // A template needs a path, but its stream may be missing or empty and then has no types. An
    // unknown type name fails the load, and a repeated path keeps its last entry.
    for (const json& t : file->value("templates", json::array())) {
        auto stream = ParseTypes(t.value("stream", json::array()));
        const std::string path = t.value("path", "");
        if (path.empty() || !stream) {
            error = "room rules: template entry " + t.dump() + " is incomplete";
            return std::nullopt;
        }
        rules.templates[path] = *stream;
    }
    if (!ReadRace(file->value("raceResult", json::object()), rules.race, error)) return std::nullopt;
    if (!ReadKick(file->value("kick", json::object()), rules.kick, error)) return std::nullopt;
    if (!ReadLimits(file->value("clientLimits", json::object()), rules.limits, error)) return std::nullopt;
    return rules;
}

}  // namespace rl::server
