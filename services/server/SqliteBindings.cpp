/*
 * Stores user id bindings in the identities table and limits their number by a cached row count.
 * The count is read at the first size(), raised by add and dropped by import, so rows written past
 * this object would go unnoticed.
 */
#include "server/SqliteBindings.h"

#include <cstring>

namespace rl::server {

std::optional<Digest> SqliteBindings::find(const std::string& userId) {
    auto& q = db_.statement("SELECT digest FROM identities WHERE user_id = ?1");
    if (!q.bind(1, userId).step()) return std::nullopt;
    const std::string bytes = q.blob(0);
    Digest d{};
    // The copy below reads exactly one digest, so a blob of another length counts as no binding.
    if (bytes.size() != d.size()) return std::nullopt;
    std::memcpy(d.data(), bytes.data(), d.size());
    return d;
}

BindingStore::Added SqliteBindings::add(const std::string& userId, const Digest& digest, const std::string& address) {
    // size() also fills count_, which the increment below relies on.
    if (size() >= capacity_) return Added::Full;
    // One statement is one transaction of its own.
    auto& insert = db_.statement("INSERT INTO identities(user_id, digest, address) VALUES (?1, ?2, ?3)");
    if (!insert.bind(1, userId).bindBlob(2, digest.data(), digest.size()).bind(3, address).run()) return Added::Failed;
    ++*count_;
    return Added::Bound;
}

std::size_t SqliteBindings::size() {
    if (!count_) {
        auto& q = db_.statement("SELECT count(*) FROM identities");
        count_ = q.step() ? static_cast<std::size_t>(q.integer(0)) : 0;
    }
    return *count_;
}

std::optional<std::size_t> SqliteBindings::import(const std::vector<std::pair<std::string, Digest>>& bindings) {
    std::size_t added = 0;
    const bool ok = db_.transaction([&] {
        auto& insert =
            db_.statement("INSERT INTO identities(user_id, digest, address) VALUES (?1, ?2, 'import') ON CONFLICT DO NOTHING");
        for (const auto& [userId, digest] : bindings) {
            // One statement serves all rows, hence the reset each time. changes() is 0 for an id
            // already bound, so three bindings with one known add 2.
            if (!insert.reset().bind(1, userId).bindBlob(2, digest.data(), digest.size()).run()) return false;
            added += static_cast<std::size_t>(db_.changes());
        }
        return true;
    });
    // Dropped on failure too; the next size() counts the table afresh.
    count_.reset();
    if (!ok) return std::nullopt;
    return added;
}

}  // namespace rl::server
