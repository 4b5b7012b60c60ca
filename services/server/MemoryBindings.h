#pragma once
// Bindings kept in memory only, for a service that lives as long as the game that runs it.
#include <unordered_map>

#include "server/BindingStore.h"

namespace rl::server {

class MemoryBindings final : public BindingStore {
public:
    explicit MemoryBindings(std::size_t capacity = 200000) : capacity_(capacity) {}
    std::optional<Digest> find(const std::string& userId) override;
    Added add(const std::string& userId, const Digest& digest, const std::string& address) override;
    std::size_t size() override { return bindings_.size(); }

private:
    std::size_t capacity_;
    std::unordered_map<std::string, Digest> bindings_;
};

}  // namespace rl::server
