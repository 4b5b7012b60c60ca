#pragma once
// The server's few cryptographic needs, all from OpenSSL's libcrypto: token digests, a
// comparison that takes the same time wherever two digests differ, and random bytes for
// tickets and grant ids.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rl::server {

using Digest = std::array<std::uint8_t, 32>;

// SHA-256 of a byte string: install tokens are kept only as digests.
Digest Sha256(std::string_view bytes);
// Constant time: how far two digests agree must not show in how long the answer takes.
bool SameDigest(const Digest& a, const Digest& b);
std::string HexOf(const Digest& d);
// Reads 64 lower-case hex digits; false for anything else.
bool DigestFromHex(std::string_view hex, Digest& into);
// `bytes` random bytes from OpenSSL's generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);

}  // namespace rl::server
