#include "server/MemoryBindings.h"

namespace rl::server {

std::optional<Digest> MemoryBindings::find(const std::string& userId) {
    auto it = bindings_.find(userId);
    if (it == bindings_.end()) return std::nullopt;
    return it->second;
}

BindingStore::Added MemoryBindings::add(const std::string& userId, const Digest& digest, const std::string&) {
    if (bindings_.size() >= capacity_) return Added::Full;
    bindings_.emplace(userId, digest);
    return Added::Bound;
}

}  // namespace rl::server
