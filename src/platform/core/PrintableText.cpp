/*
 * Turns a byte string into printable UTF-8 of bounded length in a single pass. Printable asks
 * Utf8Sequence for the next character, copies it whole or has Escape spell out its bytes, and
 * appends the piece only if it still fits.
 */
#include "platform/core/PrintableText.h"

#include <algorithm>
#include <cstdint>

namespace rl {
namespace {

// Length of the valid UTF-8 sequence starting at text[i] and its code point; 0 when invalid.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, std::uint32_t& code) {
    // char may be signed, and the comparisons below need values from 0 to 255.
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    // The smallest code point that needs this length. The bytes C0 AF decode to 0x2F, below 0x80,
    // and are refused as overlong.
    std::uint32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void Escape(std::string& out, std::uint8_t b) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (b) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 3);
    std::size_t i = 0;
    while (i < text.size()) {
        std::string piece;
        std::uint32_t code = 0;
        const std::size_t length = Utf8Sequence(text, i, code);
        if (length == 0) {
            Escape(piece, std::uint8_t(text[i]));
            // Skips one byte only, so a valid character right after a stray byte is still
            // recognised.
            i += 1;
        } else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) {
            if (code < 0x80) {
                Escape(piece, std::uint8_t(code));
            } else {  // a C1 control: each of its bytes
                for (std::size_t k = 0; k < length; ++k) Escape(piece, std::uint8_t(text[i + k]));
            }
            i += length;
        } else {
            piece.assign(text.substr(i, length));
            i += length;
        }
        // Tests the whole piece, so no escape is split either. The dots come on top of the limit:
        // the result can be maxBytes + 3 long.
        if (out.size() + piece.size() > maxBytes) {
            out += "...";
            return out;
        }
        out += piece;
    }
    return out;
}

}  // namespace rl
