#pragma once
// Where the user id bindings last: the server's database on a node of its own, a plain table for
// the game's in-process service. A binding is never taken back to make room: a full store
// refuses new user ids instead, so an old id can never pass into someone else's hands.
#include <cstddef>
#include <optional>
#include <string>

#include "server/Crypto.h"

namespace rl::server {

class BindingStore {
public:
    enum class Added { Bound, Full, Failed };
    virtual ~BindingStore() = default;
    // The digest of the token the user id is bound to, if it is bound.
    virtual std::optional<Digest> find(const std::string& userId) = 0;
    // Binds a free user id (the caller checked that it is free). Failed: the store could not write.
    virtual Added add(const std::string& userId, const Digest& digest, const std::string& address) = 0;
    virtual std::size_t size() = 0;
};

}  // namespace rl::server
