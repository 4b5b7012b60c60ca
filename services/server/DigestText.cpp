// Digests as text, the same for the server and the browser's in-process service.
#include "server/Crypto.h"

namespace rl::server {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// -1 marks a character outside 0-9 and a-f, upper-case letters included.
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string HexOf(const Digest& d) {
    std::string out;
    out.reserve(d.size() * 2);
    for (std::uint8_t b : d) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

bool DigestFromHex(std::string_view hex, Digest& into) {
    if (hex.size() != into.size() * 2) return false;
    for (std::size_t i = 0; i < into.size(); ++i) {
        const int hi = Nibble(hex[2 * i]), lo = Nibble(hex[2 * i + 1]);
        // Bytes before the bad digit are already written, so after false the contents of into are
        // not a digest.
        if (hi < 0 || lo < 0) return false;
        // The high digit comes first: "af" gives 10 * 16 + 15 = 175.
        into[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

}  // namespace rl::server
