#pragma once
// A room's custom properties: the latest value of each key, a revision that grows by one with
// every accepted batch, and bounds on how much a room may hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Messages.h"

namespace rl::server {

inline constexpr std::size_t kMaxRoomValueBytes = 16 * 1024;

class PropertyStore {
public:
    const proto::Value* find(const std::string& key) const;
    bool isTrue(const std::string& key) const;
    // Whether applying the batch keeps the store within its key and byte bounds.
    bool fits(const std::vector<proto::Property>& batch) const;
    // Applies every change and returns the new revision.
    std::uint32_t apply(const std::vector<proto::Property>& batch);
    const std::vector<proto::Property>& all() const { return items_; }
    std::uint32_t revision() const { return revision_; }

private:
    static std::size_t BytesOf(const proto::Property& p);
    std::vector<proto::Property> items_;  // in first-write order
    std::uint32_t revision_ = 0;
};

}  // namespace rl::server
