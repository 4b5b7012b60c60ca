#pragma once
// The time of day a race is lit for. Travels between clients as its integer value.
#include <cstdint>

namespace rl {

enum class Daytime : int32_t { Morning = 0, Noon = 1, AfterNoon = 2 };

}  // namespace rl
