#pragma once
// One world or nation chat message as it travels: the JSON of this record is the published text.
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

struct PlayerData;

struct BasicMessengerType {
    int32_t nationIndex = 0;
    std::string AuthValues;
    std::string playerName;
    std::string messengerText;

    BasicMessengerType() = default;
    // The defaults, overwritten by the keys present; a text that is not a JSON object, or a key
    // of the wrong type, leaves the defaults.
    explicit BasicMessengerType(std::string_view json);
    BasicMessengerType(const PlayerData& profile, std::string text);

    // One object without white space, keys in declaration order.
    std::string ToJson() const;

    bool operator==(const BasicMessengerType&) const = default;
};

}  // namespace rl
