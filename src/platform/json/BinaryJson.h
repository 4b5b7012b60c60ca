#pragma once
// Parsed JSON written as bytes and read back far faster than the text: no number or string
// scanning, every list and object built at its final size, no duplicate-key search. Used for
// the content cache (ContentCache.h); what is read back is the same tree the text parse gave,
// kinds of number included (1 stays whole, 1.0 stays a float).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

namespace binary_json {

using Json = nlohmann::ordered_json;

// Reads plain values and length-prefixed runs of bytes off a buffer, never past its end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    template <class T>
    bool Get(T& value) {
        if (left() < sizeof value) return false;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    // A 32-bit length, then that many bytes (viewed, not copied).
    bool Bytes(std::string_view& out) {
        std::uint32_t length = 0;
        if (!Get(length) || left() < length) return false;
        out = std::string_view(at_, length);
        at_ += length;
        return true;
    }
    std::size_t left() const { return std::size_t(end_ - at_); }
    bool done() const { return at_ == end_; }

private:
    const char* at_;
    const char* end_;
};

// Appends `value` to `out`; false (out unusable) for what text never holds (binary values).
bool Encode(const Json& value, std::vector<std::uint8_t>& out);
// None when the bytes are not exactly one encoded value (cut short, a bad kind, too deep).
std::optional<Json> Decode(std::string_view bytes);

}  // namespace binary_json

}  // namespace rl
