#pragma once
// One message <-> the bytes of one ENet packet: a kind byte, then the kind's fields in order.
// Decode refuses anything malformed (unknown kind, short, over a limit, a bad enum or bool, a NaN,
// bytes left over) and never reads outside its input.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/Messages.h"

namespace rl::proto {

enum class DecodeError : std::uint8_t {
    None = 0,
    Empty,          // no bytes at all
    TooLarge,       // over the size bound of the message's direction
    UnknownKind,
    BadField,       // short, over a limit, an invalid enum, bool or float
    TrailingBytes,  // a valid message with bytes after it
};
inline constexpr std::size_t kDecodeErrorCount = 6;
const char* DecodeErrorName(DecodeError e);

// Messages from a server may carry a whole room; this is their bound.
inline constexpr std::size_t kMaxServerMessageBytes = 256 * 1024;

std::vector<std::uint8_t> Encode(const Message& message);
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, DecodeError* error = nullptr);

}  // namespace rl::proto
