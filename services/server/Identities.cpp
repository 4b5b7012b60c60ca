/*
 * Keeps one entry per user id with a token digest, a count of open claims and a last-seen time. A
 * claim finds or makes the entry, compares digests and raises the count; a release takes back one
 * such claim. online_ follows the number of entries whose count is above zero, so it moves only
 * when a count leaves or reaches zero. Save and Load carry ids and digests as text, without counts
 * or times.
 */
#include "server/Identities.h"

#include <cstdint>
#include <sstream>

#include "server/Sha256.h"

namespace rl::server {
namespace {

// Only a digest of the token is kept, in memory and in the identity file.
std::string Digest(const std::string& token) {
    const auto d = Sha256(token);
    return std::string(d.begin(), d.end());
}

}  // namespace

bool Identities::claim(const std::string& userId, const std::string& token, double now) {
    const std::string digest = Digest(token);
    auto it = bindings_.find(userId);
    if (it == bindings_.end()) {
        // Room is made before the insert: the new entry would still have a count of zero and could
        // otherwise be considered for eviction itself.
        if (bindings_.size() >= capacity_) evictOne();
        it = bindings_.emplace(userId, Binding{digest, 0, now}).first;
        changed_ = true;
    } else if (it->second.tokenDigest != digest) {
        return false;
    }
    // Only the step from 0 to 1 adds a player. A second connection of the same user takes the
    // count from 1 to 2 and leaves online_ alone.
    if (it->second.online++ == 0) ++online_;
    it->second.lastSeen = now;
    return true;
}

void Identities::release(const std::string& userId, double now) {
    auto it = bindings_.find(userId);
    if (it == bindings_.end()) return;
    // The test for a positive count keeps a surplus release from driving the count below zero or
    // lowering online_ twice.
    if (it->second.online > 0 && --it->second.online == 0) --online_;
    it->second.lastSeen = now;
}

bool Identities::isOnline(const std::string& userId) const {
    auto it = bindings_.find(userId);
    return it != bindings_.end() && it->second.online > 0;
}

std::string Identities::Save() const {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (const auto& [user, binding] : bindings_) {
        out += user;
        out += '\t';
        // The bytes are read as unsigned so that a digest byte of 128 or more cannot shift to a
        // negative index into the digits.
        for (unsigned char c : binding.tokenDigest) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        out += '\n';
    }
    changed_ = false;
    return out;
}

std::size_t Identities::Load(const std::string& text) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::istringstream in(text);
    std::string line;
    std::size_t read = 0;
    while (std::getline(in, line) && bindings_.size() < capacity_) {
        const auto tab = line.find('\t');
        // A SHA-256 digest has 32 bytes, so exactly 64 hex digits must follow the tab.
        if (tab == 0 || tab == std::string::npos || line.size() - tab - 1 != 64) continue;
        std::string digest;
        bool ok = true;
        for (std::size_t i = tab + 1; i + 1 < line.size() && ok; i += 2) {
            const int hi = nibble(line[i]), lo = nibble(line[i + 1]);
            ok = hi >= 0 && lo >= 0;
            // The digits 'a' and '7' give 10 * 16 + 7 = 167. A bad digit adds a junk byte here,
            // but ok is then false and the line is dropped below.
            digest += static_cast<char>(hi * 16 + lo);
        }
        if (!ok) continue;
        // A last-seen time of zero puts loaded bindings first in line for eviction until their
        // user claims them again.
        bindings_[line.substr(0, tab)] = Binding{digest, 0, 0};
        ++read;
    }
    return read;
}

void Identities::evictOne() {
    auto oldest = bindings_.end();
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it)
        if (it->second.online == 0 && (oldest == bindings_.end() || it->second.lastSeen < oldest->second.lastSeen))
            oldest = it;
    if (oldest != bindings_.end()) bindings_.erase(oldest);
}

}  // namespace rl::server
