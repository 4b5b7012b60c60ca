#pragma once
// SHA-256 of a byte string, for keeping install tokens only as digests.
#include <array>
#include <cstdint>
#include <string_view>

namespace rl::server {

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

}  // namespace rl::server
