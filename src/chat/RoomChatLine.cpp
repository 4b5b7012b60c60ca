/*
 * Builds the room chat's rich-text lines and recognises them again on arrival. Builders and
 * readers use the same tag constants, so a line is accepted only if it follows the exact layout a
 * builder makes. Names and typed text are escaped when a line is built, and ReadEscaped finds
 * where such a piece ends. ForDisplay rests on this: a recognised line keeps its markup and
 * everything else is escaped whole.
 */
#include "chat/RoomChatLine.h"

#include <cctype>

#include "chat/RoomChat.h"
#include "economy/GameMathf.h"
#include "platform/ui/RichText.h"

namespace rl::RoomChatLine {
namespace {

// A message line is this head, the escaped name, the name end, and then either escaped text or the
// coins body.
constexpr std::string_view kMessageHead = "<color=#FFAA00><b>";
constexpr std::string_view kMessageNameEnd = "</b></color>\n";
// A notice line is this head, the escaped name, its own name end, a fixed notice text and the
// tail.
constexpr std::string_view kNoticeHead = "<size=16><i><b>";
constexpr std::string_view kNoticeNameEnd = "</b> ";
constexpr std::string_view kNoticeTail = "</i></size>";
// Compared character for character on arrival, so both clients need the same wording for the line
// to be recognised.
constexpr std::string_view kCoinsHead = "<size=17><i><color=#1AFF00> not have enouh <b>";
constexpr std::string_view kCoinsTail = " coin</b></color></i></size>";
// Must stay lower case: StartsWithAnyCase lowers only the text it reads, not the tag it compares
// with.
constexpr std::string_view kOpen = "<noparse>";
constexpr std::string_view kClose = "</noparse>";

// A text that is too short gives a shorter piece and no match. The position may equal the size but
// not exceed it, or substr throws.
bool StartsWith(std::string_view s, size_t at, std::string_view with) { return s.substr(at, with.size()) == with; }

// The rich-text parser matches these two tags in any case, so the reader does too.
bool StartsWithAnyCase(std::string_view s, size_t at, std::string_view with) {
    // The subtraction is unsigned, so the position must not lie past the end.
    if (s.size() - at < with.size()) return false;
    for (size_t k = 0; k < with.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[at + k])) != with[k]) return false;
    return true;
}

// The end of an escaped piece (what EscapeRichText makes) that starts at `at`, or npos.
size_t ReadEscaped(std::string_view s, size_t at) {
    // For the name Bob at position 0 the opening tag takes 9 characters, the name 3 and the
    // closing tag 10, so the result is 22, just past the piece.
    if (!StartsWithAnyCase(s, at, kOpen)) return std::string_view::npos;
    size_t i = at + kOpen.size();
    for (;;) {
        while (i < s.size() && !(s[i] == '<' && StartsWithAnyCase(s, i, kClose))) ++i;
        if (i >= s.size()) return std::string_view::npos;  // open to the end: not ours
        i += kClose.size();
        // A closing tag the player typed, shown as characters, then the literal goes on.
        if (StartsWithAnyCase(s, i, kClose) && StartsWithAnyCase(s, i + kClose.size(), kOpen)) {
            // Steps over 10 + 9 characters, the typed closing tag and the tag that opens the
            // literal again. Stopping at the first closing tag would cut such a name or message
            // short.
            i += kClose.size() + kOpen.size();
            continue;
        }
        return i;
    }
}

bool IsCoinsBody(std::string_view body) {
    // The length test keeps head and tail from overlapping, and so the subtraction for the amount
    // below from wrapping.
    if (!StartsWith(body, 0, kCoinsHead) || body.size() < kCoinsHead.size() + kCoinsTail.size()) return false;
    if (body.substr(body.size() - kCoinsTail.size()) != kCoinsTail) return false;
    const std::string_view money = body.substr(kCoinsHead.size(), body.size() - kCoinsHead.size() - kCoinsTail.size());
    // The amount is the one free part of this body and is not escaped, so only digits and commas
    // may stand in it: 1,500 passes, -5 or a tag does not.
    if (money.empty() || money.size() > 24) return false;
    for (char c : money)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',') return false;
    return true;
}

bool IsMessageLine(std::string_view line) {
    if (!StartsWith(line, 0, kMessageHead)) return false;
    const size_t nameEnd = ReadEscaped(line, kMessageHead.size());
    if (nameEnd == std::string_view::npos || !StartsWith(line, nameEnd, kMessageNameEnd)) return false;
    const size_t body = nameEnd + kMessageNameEnd.size();
    // The escaped text must end exactly where the line ends; any markup after it makes the line
    // unrecognised. An npos result never equals the size.
    return ReadEscaped(line, body) == line.size() || IsCoinsBody(line.substr(body));
}

bool IsNoticeLine(std::string_view line) {
    if (!StartsWith(line, 0, kNoticeHead)) return false;
    const size_t nameEnd = ReadEscaped(line, kNoticeHead.size());
    if (nameEnd == std::string_view::npos || !StartsWith(line, nameEnd, kNoticeNameEnd)) return false;
    const std::string_view rest = line.substr(nameEnd + kNoticeNameEnd.size());
    if (rest.size() < kNoticeTail.size() || rest.substr(rest.size() - kNoticeTail.size()) != kNoticeTail) return false;
    // The notice text carries no escape of its own, so it is accepted only when it is one of the
    // fixed texts.
    return IsKnownNotice(rest.substr(0, rest.size() - kNoticeTail.size()));
}

}  // namespace

// Both parts are escaped, so tags typed in a name or a message can't end the surrounding markup.
std::string Message(std::string_view playerName, std::string_view message) {
    return std::string(kMessageHead) + EscapeRichText(playerName) + std::string(kMessageNameEnd) + EscapeRichText(message);
}

std::string NotEnoughCoinsBody(long long bet) {
    return std::string(kCoinsHead) + GameMathf::ToMoneyString(int64_t(bet)) + std::string(kCoinsTail);
}

std::string NotEnoughCoins(std::string_view playerName, long long bet) {
    return std::string(kMessageHead) + EscapeRichText(playerName) + std::string(kMessageNameEnd) + NotEnoughCoinsBody(bet);
}

// The notice goes in unescaped. A text that IsKnownNotice rejects can still be sent, but the
// receiver then shows the whole line with its tags as characters.
std::string Notice(std::string_view playerName, std::string_view notice) {
    return std::string(kNoticeHead) + EscapeRichText(playerName) + std::string(kNoticeNameEnd) + std::string(notice) +
           std::string(kNoticeTail);
}

// A new notice text has to be added here too, or its lines won't be recognised on arrival.
bool IsKnownNotice(std::string_view notice) {
    return notice == RoomChat::kFinishNotice || notice == RoomChat::kFalldownNotice;
}

bool IsFrom(std::string_view line, std::string_view playerName) {
    if (!IsMessageLine(line) && !IsNoticeLine(line)) return false;
    // The line has passed one of the two shape tests, so if it lacks the message head it has the
    // notice head.
    const size_t at = StartsWith(line, 0, kMessageHead) ? kMessageHead.size() : kNoticeHead.size();
    const size_t end = ReadEscaped(line, at);
    // Compares the escaped forms, so nothing has to be unescaped, and the name must match exactly,
    // letter case included.
    return end != std::string_view::npos && line.substr(at, end - at) == EscapeRichText(playerName);
}

// Returns a recognised line unchanged, so a caller can tell the game's shapes by comparing result
// and input, as the room chat handler does.
std::string ForDisplay(std::string_view line) {
    if (IsMessageLine(line) || IsNoticeLine(line)) return std::string(line);
    return EscapeRichText(line);
}

}  // namespace rl::RoomChatLine
