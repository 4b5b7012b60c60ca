#pragma once
// The user id bindings in the server's database: written when made, so a restart or a crash
// keeps every one.
#include "server/BindingStore.h"
#include "server/Database.h"

#include <utility>
#include <vector>

namespace rl::server {

class SqliteBindings final : public BindingStore {
public:
    SqliteBindings(Database& db, std::size_t capacity) : db_(db), capacity_(capacity) {}
    std::optional<Digest> find(const std::string& userId) override;
    Added add(const std::string& userId, const Digest& digest, const std::string& address) override;
    std::size_t size() override;
    // Takes the bindings of an identity file of an older server; a user id already bound here
    // keeps its binding. How many were added, or nullopt when the database could not write.
    std::optional<std::size_t> import(const std::vector<std::pair<std::string, Digest>>& bindings);

private:
    Database& db_;
    std::size_t capacity_;
    std::optional<std::size_t> count_;  // counted once, then kept up to date
};

}  // namespace rl::server
