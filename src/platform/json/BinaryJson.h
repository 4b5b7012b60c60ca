#pragma once
// Parsed JSON written as bytes and read back far faster than the text: no number or string
// scanning, every list and object built at its final size, no duplicate-key search. Used for
// the content cache (ContentCache.h); what is read back is the same tree the text parse gave,
// kinds of number included (1 stays whole, 1.0 stays a float).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

namespace binary_json {

using Json = nlohmann::ordered_json;

// Appends `value` to `out`; false (out unusable) for what text never holds (binary values).
bool Encode(const Json& value, std::vector<std::uint8_t>& out);
// None when the bytes are not exactly one encoded value (cut short, a bad kind, too deep).
std::optional<Json> Decode(std::string_view bytes);

}  // namespace binary_json

}  // namespace rl
