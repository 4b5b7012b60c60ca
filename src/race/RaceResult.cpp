/*
 * Turns a race result into JSON text and back, both ways through the list in Fields.
 */
#include "race/RaceResult.h"

#include "platform/json/FieldIO.h"

namespace rl {

std::string RaceResult::ToJson() const { return rl::ToJson(*this); }

std::optional<RaceResult> RaceResult::FromJson(std::string_view json) {
    RaceResult result;
    if (!rl::FromJson(json, result, "race result")) return std::nullopt;
    return result;
}

}  // namespace rl
