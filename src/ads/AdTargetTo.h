#pragma once
// The platform whose ad unit identifiers are used.
#include <cstdint>

namespace rl {

enum class AdTargetTo : int32_t { IOS = 0, Android = 1 };

}  // namespace rl
