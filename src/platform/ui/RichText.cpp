/*
 * Splits marked-up text into runs of one style, and converts between UTF-8 and code points for
 * that. ParseRichText decodes first, then a Parser walks the code points once: a tag it accepts
 * changes the stack of open styles, and anything else is added to the current run. A tag that is
 * unknown, malformed or closes nothing is not an error but shows as typed. EscapeRichText and
 * PlainText build on the same rules, so a change to what the parser accepts affects them too.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace rl {

// Never fails: a byte that starts no valid sequence becomes one U+FFFD, and decoding goes on at
// the next byte.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        bool ok = i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (n & 0x3F);
        }
        // Refuses values written with more bytes than they need. C0 80 would decode to 0, but
        // gives two U+FFFD instead, one for each byte.
        const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Skips just the lead byte, so a good character after it survives: E2 41 gives U+FFFD
            // and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Does not check for surrogates or values past 0x10FFFF; the callers in this file pass code points
// that came from DecodeUtf8. As an example, U+00E9 becomes C3 A9.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Counts code points, not what a reader sees as letters: a base letter with a combining accent
// counts as two, and a malformed byte as one.
size_t Utf8Length(std::string_view text) { return DecodeUtf8(text).size(); }

namespace {

std::string Lower(std::u32string_view s) {
    std::string out;
    // Keeps one char per code point; the question mark for non-ASCII matches no tag or colour
    // name.
    for (char32_t c : s) out += c < 0x80 ? char(std::tolower(int(c))) : '?';
    return out;
}

// Knows only lower-case letters, which is enough because Apply lowers the whole tag before its
// colour is parsed.
std::optional<int> Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

std::optional<Vec4> ParseColor(std::string v) {
    // Strips one pair of matching quotes. The length test keeps a lone quote from counting as both
    // ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    struct Named {
        const char* name;
        Vec4 color;
    };
    static const Named kNames[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
    };
    for (const Named& n : kNames)
        if (v == n.name) return n.color;
    if (v.empty() || v[0] != '#') return std::nullopt;
    std::string digits = v.substr(1);
    // The short form doubles each digit, so f80 becomes ff8800.
    if (digits.size() == 3 || digits.size() == 4) {
        std::string wide;
        for (char c : digits) wide += std::string(2, c);
        digits = wide;
    }
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Starts at 1 so that six digits leave the colour opaque; eight digits also set the alpha.
    Vec4 c(1.f);
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        const auto hi = Hex(digits[2 * i]), lo = Hex(digits[2 * i + 1]);
        if (!hi || !lo) return std::nullopt;
        c[int(i)] = float(*hi * 16 + *lo) / 255.f;
    }
    return c;
}

std::optional<float> ParseSize(std::string v, float current) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    const bool percent = !v.empty() && v.back() == '%';
    if (percent) v.pop_back();
    float n = 0.f;
    const auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must use up the whole value, so 20px is refused, as are zero, negative, infinite
    // and NaN sizes.
    if (err != std::errc() || end != v.data() + v.size() || !std::isfinite(n) || n <= 0.f) return std::nullopt;
    // A percentage refers to the size in force around the tag: 50% inside size 40 gives 20.
    const float size = percent ? current * n / 100.f : n;
    return std::clamp(size, 1.f, 500.f);  // a silly size must not make a glyph the size of a house
}

enum class Tag { Bold, Italic, Size, Color };

constexpr std::u32string_view kNoparseOpen = U"<noparse>";
constexpr std::u32string_view kNoparseClose = U"</noparse>";

// The tag must be given in lower case, and at must not lie past the end, or the unsigned
// subtraction would wrap.
bool StartsWithTag(std::u32string_view text, size_t at, std::u32string_view tag) {
    if (text.size() - at < tag.size()) return false;
    for (size_t k = 0; k < tag.size(); ++k) {
        const char32_t c = text[at + k];
        const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
        if (lower != tag[k]) return false;
    }
    return true;
}

class Parser {
public:
    // The base style sits at the bottom of the stack for good. Its Bold kind means nothing, since
    // the loops over open tags start at index 1.
    Parser(const TextStyle& base, bool rich) : rich_(rich) { styles_.push_back({Tag::Bold, base}); }

    std::vector<TextRun> Run(std::u32string_view text) {
        for (size_t i = 0; i < text.size();) {
            const char32_t c = text[i];
            // In rich mode a typed backslash followed by n becomes a line break; otherwise both
            // characters stay.
            if (rich_ && c == U'\\' && i + 1 < text.size() && text[i + 1] == U'n') {
                Emit(U'\n');
                i += 2;
                continue;
            }
            if (c == U'\r') {  // "\r\n" counts as one break
                ++i;
                continue;
            }
            // Comes before the general tag case because Apply does not know this tag and would
            // leave it visible as text.
            if (rich_ && c == U'<' && StartsWithTag(text, i, kNoparseOpen)) {
                i = EmitLiteral(text, i + kNoparseOpen.size());
                continue;
            }
            if (rich_ && c == U'<') {
                const size_t close = text.find(U'>', i + 1);
                const size_t nextOpen = text.find(U'<', i + 1);
                // The closing bracket must come before the next opening one and within 64
                // characters. In "a < b" followed by a bold tag, the first bracket therefore stays
                // text and the tag still works.
                if (close != std::u32string_view::npos && (nextOpen == std::u32string_view::npos || close < nextOpen) &&
                    close - i <= 64 && Apply(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            Emit(c);
            ++i;
        }
        return std::move(runs_);
    }

private:
    const TextStyle& style() const { return styles_.back().second; }

    // Everything up to "</noparse>" (or the end) as it stands; the index after the closing tag.
    size_t EmitLiteral(std::u32string_view text, size_t from) {
        size_t i = from;
        for (; i < text.size(); ++i) {
            if (text[i] == U'<' && StartsWithTag(text, i, kNoparseClose)) return i + kNoparseClose.size();
            if (text[i] != U'\r') Emit(text[i]);
        }
        return i;
    }

    void Emit(char32_t c) {
        // A run starts only when a character arrives in a different style, so an empty pair of
        // tags leaves no run and does not split the text around it.
        if (runs_.empty() || !(runs_.back().style == style())) runs_.push_back({{}, style()});
        runs_.back().text.push_back(c);
    }

    bool Apply(std::u32string_view body) {
        const std::string tag = Lower(body);
        if (tag.empty()) return false;
        if (tag[0] == '/') {
            const std::string name = tag.substr(1);
            Tag kind;
            if (name == "b") kind = Tag::Bold;
            else if (name == "i") kind = Tag::Italic;
            else if (name == "size") kind = Tag::Size;
            else if (name == "color") kind = Tag::Color;
            else return false;
            // Closes the latest open tag of its kind; what was opened inside it stays open.
            for (size_t k = styles_.size(); k-- > 1;) {
                if (styles_[k].first != kind) continue;
                styles_.erase(styles_.begin() + long(k));
                // Each open style was copied from the one below it, so those above the closed tag
                // still carry its effect. With bold, then italic opened and bold closed, the text
                // that follows must be italic only.
                Rebuild();
                return true;
            }
            return false;
        }
        // Starts from the style in force, so nested tags add up.
        TextStyle next = style();
        Tag kind;
        if (tag == "b") {
            kind = Tag::Bold;
            next.bold = true;
        } else if (tag == "i") {
            kind = Tag::Italic;
            next.italic = true;
        } else if (tag.rfind("size=", 0) == 0) {
            const auto size = ParseSize(tag.substr(5), next.size);
            if (!size) return false;
            kind = Tag::Size;
            next.size = *size;
        } else if (tag.rfind("color=", 0) == 0) {
            const auto color = ParseColor(tag.substr(6));
            if (!color) return false;
            kind = Tag::Color;
            // Multiplies by the base alpha so that faded text stays faded inside a colour tag: a
            // base of 0.5 with an opaque colour gives 0.5. Using the base and not the current
            // style keeps nested colours from fading twice.
            next.color = Vec4(Vec3(*color), color->w * styles_.front().second.color.w);
        } else {
            return false;
        }
        styles_.push_back({kind, next});
        return true;
    }

    // After a tag in the middle is closed, the styles above it are worked out again from the base.
    void Rebuild() {
        std::vector<std::pair<Tag, TextStyle>> rebuilt{styles_.front()};
        for (size_t k = 1; k < styles_.size(); ++k) {
            TextStyle s = rebuilt.back().second;
            const TextStyle& own = styles_[k].second;
            switch (styles_[k].first) {
                case Tag::Bold: s.bold = true; break;
                case Tag::Italic: s.italic = true; break;
                // The stored size is already absolute, so a percentage is not applied a second
                // time.
                case Tag::Size: s.size = own.size; break;
                case Tag::Color: s.color = own.color; break;
            }
            rebuilt.push_back({styles_[k].first, s});
        }
        styles_ = std::move(rebuilt);
    }

    bool rich_;
    std::vector<std::pair<Tag, TextStyle>> styles_;  // the base, then every open tag
    std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool richText) {
    // A Parser serves one text only, as Run moves its runs out at the end.
    return Parser(base, richText).Run(DecodeUtf8(text));
}

std::string EscapeRichText(std::string_view text) {
    // A closing tag inside the text ends the literal part, is shown as typed itself (outside
    // a literal part it closes nothing), and a new literal part goes on after it.
    const std::u32string wide = DecodeUtf8(text);
    std::u32string out(kNoparseOpen);
    for (size_t i = 0; i < wide.size();) {
        if (wide[i] == U'<' && StartsWithTag(wide, i, kNoparseClose)) {
            out += kNoparseClose;
            // Copies the characters from the input instead of the constant, which keeps their
            // upper or lower case.
            out.append(wide, i, kNoparseClose.size());
            out += kNoparseOpen;
            i += kNoparseClose.size();
            continue;
        }
        out.push_back(wide[i++]);
    }
    out += kNoparseClose;
    return EncodeUtf8(out);
}

std::string PlainText(std::string_view text) {
    std::u32string all;
    // The styles are thrown away, so the base passed in has no effect on the result.
    for (const TextRun& r : ParseRichText(text, TextStyle{})) all += r.text;
    return EncodeUtf8(all);
}

}  // namespace rl
