#include "chat/BasicMessengerType.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "economy/PlayerData.h"

namespace rl {
namespace {

// Texts come from other players: one that is not JSON is no reason for a log line or a throw.
void ReadString(const nlohmann::json& j, const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

void ReadInt(const nlohmann::json& j, const char* key, int32_t& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return;
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v <= uint64_t(std::numeric_limits<int32_t>::max())) out = int32_t(v);
        return;
    }
    const auto v = it->get<int64_t>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) out = int32_t(v);
}

}  // namespace

BasicMessengerType::BasicMessengerType(std::string_view json) {
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return;
    ReadInt(j, "nationIndex", nationIndex);
    ReadString(j, "AuthValues", AuthValues);
    ReadString(j, "playerName", playerName);
    ReadString(j, "messengerText", messengerText);
}

BasicMessengerType::BasicMessengerType(const PlayerData& profile, std::string text)
    : nationIndex(profile.NationIndex),
      AuthValues(profile.AuthValues),
      playerName(profile.PlayerName),
      messengerText(std::move(text)) {}

std::string BasicMessengerType::ToJson() const {
    nlohmann::ordered_json j;
    j["nationIndex"] = nationIndex;
    j["AuthValues"] = AuthValues;
    j["playerName"] = playerName;
    j["messengerText"] = messengerText;
    // Broken UTF-8 typed into a field must not throw; it goes out replaced.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace rl
