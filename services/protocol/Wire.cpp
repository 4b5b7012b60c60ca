/*
 * Writes and reads the basic wire types, low byte first, so 0x1234 becomes 34 12 on any machine.
 * Reads go through take(), and its failure flag stays set, so a caller can read a whole message
 * and check failed() once at the end.
 */
#include "protocol/Wire.h"

#include <bit>
#include <cmath>
#include <limits>

namespace rl::proto {

void WireWriter::u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void WireWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void WireWriter::str(const std::string& s) {
    // Longer strings are cut here; the limits keep every real one far below.
    const std::size_t n = s.size() < 0xFFFF ? s.size() : 0xFFFF;
    // The length is that of the cut string, so it matches the bytes that follow.
    u16(static_cast<std::uint16_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

bool WireReader::take(std::size_t n) {
    // Subtracting can't wrap since pos_ never passes the size, whereas pos_ + n could overflow.
    if (failed_ || bytes_.size() - pos_ < n) {
        failed_ = true;
        return false;
    }
    return true;
}

std::uint8_t WireReader::u8() {
    if (!take(1)) return 0;
    return bytes_[pos_++];
}

std::uint16_t WireReader::u16() {
    if (!take(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t WireReader::u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

float WireReader::f32() {
    const float v = std::bit_cast<float>(u32());
    // After a short read u32() gives 0, which passes here as 0.0 with failed_ already set.
    if (!std::isfinite(v)) {
        failed_ = true;
        return 0.0f;
    }
    return v;
}

std::string WireReader::str(std::size_t maxBytes) {
    const std::size_t n = u16();
    // The limit is checked before anything is allocated.
    if (n > maxBytes || !take(n)) {
        failed_ = true;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
}

bool WireReader::boolean() {
    const std::uint8_t v = u8();
    if (v > 1) failed_ = true;
    return v == 1;
}

}  // namespace rl::proto
