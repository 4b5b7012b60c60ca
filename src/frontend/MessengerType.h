#pragma once
// The kind of a message box or banner; each kind opens with its own sound.
#include <cstdint>

namespace rl {

enum class MessengerType : int32_t {
    Popup = 0,
    Notification = 1,
    Congratulations = 2,
    Question = 3,
    Error = 4,
    Warning = 5,
};

}  // namespace rl
