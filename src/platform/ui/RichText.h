#pragma once
// The rich-text tags of the game's texts: <b>, <i>, <size=N> (canvas units, or N% of the
// current size), <color=#RRGGBB> (#RRGGBBAA, #RGB and a few names too), each closed by its
// </tag>, nested freely; line breaks are "\n" characters, or (in rich text) a backslash and n
// as some texts are written. Anything that is not a well-formed known tag (an unknown tag, a
// closing tag with nothing open, a bad value, a lone "<") is shown as typed; tags left open
// run to the end. Between <noparse> and </noparse> (or the end) every character is shown as
// it stands, tags and backslashes included.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    float size = 24.f;
    Vec4 color{1.f};

    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::u32string text;
    TextStyle style;
};

// Runs of one style each, in order; with richText off the whole text is one run.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool richText = true);
// Text that the parser shows exactly as given: for names and messages players typed.
std::string EscapeRichText(std::string_view text);
// The characters that would be shown, tags removed (the same rules).
std::string PlainText(std::string_view text);

// UTF-8 helpers; broken sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
size_t Utf8Length(std::string_view text);

}  // namespace rl
