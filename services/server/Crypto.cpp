#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace rl::server {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Digest Sha256(std::string_view bytes) {
    Digest out{};
    unsigned int length = 0;
    // Only fails when the library cannot allocate; a server that cannot hash cannot check anyone.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != out.size())
        std::abort();
    return out;
}

bool SameDigest(const Digest& a, const Digest& b) { return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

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
        if (hi < 0 || lo < 0) return false;
        into[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    // A ticket anyone could guess would let them into someone else's room: no weak fallback.
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) std::abort();
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace rl::server
