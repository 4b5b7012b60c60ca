#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace rl::server {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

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
