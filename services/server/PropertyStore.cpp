/*
 * Holds a room's properties in a plain vector searched by key, with one entry per key. fits()
 * works out the totals a batch would lead to without changing anything, and apply() does no bounds
 * test of its own, so callers ask fits() first.
 */
#include "server/PropertyStore.h"

#include "protocol/Limits.h"

namespace rl::server {

std::size_t PropertyStore::BytesOf(const proto::Property& p) {
    const auto* s = std::get_if<std::string>(&p.value);
    // A value that is not a string is charged a flat 4 bytes, so a five-letter key with an integer
    // costs 9.
    return p.key.size() + (s ? s->size() : 4);
}

const proto::Value* PropertyStore::find(const std::string& key) const {
    for (const auto& p : items_)
        if (p.key == key) return &p.value;
    return nullptr;
}

bool PropertyStore::isTrue(const std::string& key) const {
    const proto::Value* v = find(key);
    const bool* b = v ? std::get_if<bool>(v) : nullptr;
    return b && *b;
}

bool PropertyStore::fits(const std::vector<proto::Property>& batch) const {
    std::size_t count = items_.size();
    std::size_t bytes = 0;
    for (const auto& p : items_) bytes += BytesOf(p);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const auto& change = batch[i];
        bool seen = false;  // an earlier change of the same batch or a stored key
        for (std::size_t j = 0; j < i && !seen; ++j) seen = batch[j].key == change.key;
        for (const auto& p : items_) {
            if (p.key != change.key) continue;
            // The old size of a stored key is taken off once, at its first change in the batch. If
            // a batch names a key twice, both new sizes are added although only the last value
            // stays, so the total can come out too high but not too low.
            if (!seen) bytes -= BytesOf(p);
            seen = true;
        }
        if (!seen) ++count;
        bytes += BytesOf(change);
    }
    return count <= proto::kMaxRoomProperties && bytes <= kMaxRoomValueBytes;
}

std::uint32_t PropertyStore::apply(const std::vector<proto::Property>& batch) {
    for (const auto& change : batch) {
        bool replaced = false;
        for (auto& p : items_) {
            if (p.key != change.key) continue;
            p.value = change.value;
            replaced = true;
            break;
        }
        if (!replaced) items_.push_back(change);
    }
    // The revision grows once per batch, even if the values are the same as before.
    return ++revision_;
}

}  // namespace rl::server
