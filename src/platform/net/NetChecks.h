#pragma once
// Checks on values that came from the network, before anything uses them.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/Types.h"
#include "platform/net/NetTypes.h"
#include "protocol/Limits.h"

namespace rl {

inline bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A rotation must be finite and not collapse to nothing when normalised.
inline bool IsUsableRotation(Quat q) {
    if (!IsFinite(q)) return false;
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return length2 > 1e-6f && std::isfinite(length2);
}
inline bool AllFinite(const StreamValues& values) {
    for (const StreamValue& v : values)
        if (const float* f = std::get_if<float>(&v); f && !std::isfinite(*f)) return false;
    return true;
}
// What we send must fit the protocol's bounds: the server counts a message it cannot read
// against us, and enough of them cut the connection.
inline bool FitsValue(const StreamValue& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return !s || s->size() <= proto::kMaxValueBytes;
}
inline bool FitsValues(const StreamValues& values, std::size_t maxCount) {
    if (values.size() > maxCount) return false;
    for (const StreamValue& v : values)
        if (!FitsValue(v)) return false;
    return true;
}
inline bool FitsText(std::string_view text, std::size_t maxBytes) { return !text.empty() && text.size() <= maxBytes; }

// Text from the network as it may go into the log: short, nothing that moves the cursor.
inline std::string ForLog(std::string_view text, std::size_t maxBytes = 80) {
    std::string out(text.substr(0, maxBytes));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (text.size() > maxBytes) out += "...";
    return out;
}

// Names, keys and template paths: printable, no control characters.
inline bool IsPrintableText(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace rl
