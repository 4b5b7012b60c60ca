#pragma once
// Little-endian byte writer and bounds-checked reader. The reader never reads past its span: the
// first failure sets failed() and every later read returns a zero value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rl::proto {

class WireWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v);
    // Length (u16) then the bytes.
    void str(const std::string& s);
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // Refuses NaN and infinities: no peer has a reason to send them.
    float f32();
    // Refuses a length above maxBytes.
    std::string str(std::size_t maxBytes);
    bool boolean();
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    bool take(std::size_t n);
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace rl::proto
