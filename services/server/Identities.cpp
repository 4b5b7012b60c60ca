#include "server/Identities.h"

#include <cstdint>

namespace rl::server {
namespace {

// The server keeps a digest, not the token itself (FNV-1a over the bytes, twice with different
// seeds for 128 bits). Enough to tell installs apart in memory; the tokens never reach a file.
std::string Digest(const std::string& token) {
    auto fnv = [&token](std::uint64_t h) {
        for (unsigned char c : token) h = (h ^ c) * 0x100000001b3ULL;
        return h;
    };
    const std::uint64_t a = fnv(0xcbf29ce484222325ULL), b = fnv(0x84222325cbf29ce4ULL);
    return std::string(reinterpret_cast<const char*>(&a), 8) + std::string(reinterpret_cast<const char*>(&b), 8);
}

}  // namespace

bool Identities::claim(const std::string& userId, const std::string& token, double now) {
    const std::string digest = Digest(token);
    auto it = bindings_.find(userId);
    if (it == bindings_.end()) {
        if (bindings_.size() >= capacity_) evictOne();
        it = bindings_.emplace(userId, Binding{digest, 0, now}).first;
    } else if (it->second.tokenDigest != digest) {
        return false;
    }
    ++it->second.online;
    it->second.lastSeen = now;
    return true;
}

void Identities::release(const std::string& userId, double now) {
    auto it = bindings_.find(userId);
    if (it == bindings_.end()) return;
    if (it->second.online > 0) --it->second.online;
    it->second.lastSeen = now;
}

void Identities::evictOne() {
    auto oldest = bindings_.end();
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it)
        if (it->second.online == 0 && (oldest == bindings_.end() || it->second.lastSeen < oldest->second.lastSeen))
            oldest = it;
    if (oldest != bindings_.end()) bindings_.erase(oldest);
}

}  // namespace rl::server
