#pragma once
// One typed value of a networked object's state stream. The owner writes a short list of
// these per serialisation tick; the other side reads them back in the same order.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rl {

using StreamValue = std::variant<bool, int32_t, float, std::string>;
using StreamValues = std::vector<StreamValue>;

}  // namespace rl
