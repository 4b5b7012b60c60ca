// Outside text made safe for a terminal or the log: escapes and a bounded length.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/PrintableText.h"

namespace rl {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsText) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"plain words 0.3 throttle", "plain words 0.3 throttle"},
        {"T\xc3\xb9ng L\xc3\xa2m \xe2\x82\xac", "T\xc3\xb9ng L\xc3\xa2m \xe2\x82\xac"},  // UTF-8 stays
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x1b[31mred\x07", "\\x1b[31mred\\x07"},  // no escape sequences, no bell
        {"del\x7f", "del\\x7f"},
        {"\xc2\x9b" "c1", "\\xc2\\x9bc1"},           // a C1 control (CSI)
        {"\xff\xfe bad", "\\xff\\xfe bad"},          // not UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},                  // an overlong '/'
        {"\xe2\x82", "\\xe2\\x82"},                  // cut short
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},         // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(Printable(c.in), c.want) << c.want;
}

TEST(PrintableText, LongTextIsCutAtACharacterBoundary) {
    EXPECT_EQ(Printable(std::string(300, 'x'), 10), "xxxxxxxxxx...");
    EXPECT_EQ(Printable("abcdefghij", 10), "abcdefghij");  // exactly the bound: whole
    EXPECT_EQ(Printable("abcdefgh\xc3\xa9", 9), "abcdefgh...");  // never half of a character
    EXPECT_EQ(Printable("abcdefgh\n", 9), "abcdefgh...");          // nor half of an escape
    EXPECT_EQ(Printable(std::string(1 << 20, '\0')).size(), 240u / 4 * 4 + 3);
}

}  // namespace
}  // namespace rl
