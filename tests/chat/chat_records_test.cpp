// The chat's own records and rules: the message JSON, the burst guard, the room chat's lines
// and banned substrings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/BasicMessengerType.h"
#include "chat/ChatSpamGuard.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "economy/PlayerData.h"
#include "platform/ui/RichText.h"

namespace rl {
namespace {

// Holds the chat to exact results at its edges: what is written to and read from JSON, when quick
// sending is blocked, what is cut from a text, and how a received line is drawn. Each test builds
// its own objects and shares nothing with the others. For room lines the path runs from the
// builders, which wrap names and texts in markup, through ForDisplay to the rich-text parser, and
// the tests compare the characters that come out. Lines in the game's own shape pass unchanged;
// others must lose all styling but no characters.
TEST(BasicMessengerType, WireFormIsOneCompactObjectInFieldOrder) {
    PlayerData profile;
    profile.NationIndex = 3;
    profile.SetAuthValues("auth-1");
    profile.SetPlayerName("Rider \"Q\"");
    const BasicMessengerType m(profile, "hi\nthere");
    EXPECT_EQ(m.ToJson(),
              R"({"nationIndex":3,"AuthValues":"auth-1","playerName":"Rider \"Q\"","messengerText":"hi\nthere"})");
    // Reading back its own output must give an equal record, so the escaped quote and line break
    // have to survive both directions.
    EXPECT_EQ(BasicMessengerType(m.ToJson()), m);
}

TEST(BasicMessengerType, ReadingKeepsDefaultsForWhatIsMissingOrWrong) {
    // A member of the wrong type falls back to its default alone: in the second case "7" and 5 are
    // dropped while "ok" is kept. 99999999999 does not fit a 32-bit int and gives 0 instead of a
    // wrapped number, while -2 is kept as it is. Text that is no JSON, or JSON that is no object,
    // leaves every default.
    const struct {
        const char* json;
        int nation;
        const char* name;
        const char* text;
    } cases[] = {
        {R"({"playerName":"A"})", 0, "A", ""},
        {R"({"nationIndex":"7","playerName":5,"messengerText":"ok","extra":1})", 0, "", "ok"},
        {R"({"nationIndex":99999999999,"messengerText":"big"})", 0, "", "big"},
        {R"({"nationIndex":-2})", -2, "", ""},
        {"not json at all", 0, "", ""},
        {R"(["nationIndex",4])", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        const BasicMessengerType m(c.json);
        EXPECT_EQ(m.nationIndex, c.nation) << c.json;
        EXPECT_EQ(m.playerName, c.name) << c.json;
        EXPECT_EQ(m.messengerText, c.text) << c.json;
        EXPECT_EQ(m.AuthValues, "") << c.json;
    }
}

TEST(ChatSpamGuard, TheMessageThatFillsTheBurstStillGoesButBlocksTheNext) {
    ChatSpamGuard guard;
    guard.MessengerLimitOnTime = 3;
    guard.CheckSpamTimes = 1.f;
    guard.Reset();
    // Right after a connection the timer is 0, so the first quick message already counts 1.
    std::vector<bool> blocked;
    // Gaps of 0.1 s stay under the 1 s window, so the count goes 1, 2, 3 and reaches the limit on
    // the third message. The result of CountSent tells whether sending is now blocked, not whether
    // this message was refused.
    for (int i = 0; i < 3; ++i) {
        guard.Tick(0.1f);
        blocked.push_back(guard.CountSent());
    }
    EXPECT_EQ(blocked, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(guard.canSendMess);
    guard.EndBlock();
    EXPECT_TRUE(guard.canSendMess);
    EXPECT_EQ(guard.currentMessengerSendOnTime, 0);

    // After a pause the burst starts again at 0: limit 3 lets four quick messages through.
    guard.Tick(2.f);
    int sent = 0;
    // After the 2 s pause the messages count 0, 1, 2, 3, and the last one blocks. The loop ends
    // only through that block.
    while (guard.canSendMess) {
        guard.CountSent();
        ++sent;
        guard.Tick(0.2f);
    }
    EXPECT_EQ(sent, 4);
}

TEST(RoomChatPannel, BanEntriesWorkOnWhatEarlierEntriesLeft) {
    // Entries are applied in list order, each to what the one before left: "baxyd" loses "a" to
    // become "bxyd", then "xy" to become "bd", then the rest. An empty entry must be passed over,
    // since an empty string is found at every position.
    const struct {
        const char* text;
        std::vector<std::string> bans;
        const char* left;
    } cases[] = {
        {"you idiot idiot", {"idiot"}, "you  "},
        {"Idiot idiot", {"idiot"}, "Idiot "},                  // exact case only
        {"bxyad", {"xy", "bad"}, ""},                           // joined by an earlier removal
        {"baxyd", {"a", "xy", "bd"}, ""},
        {"abcd", {"bc", "abcd"}, "ad"},                         // split by an earlier one: stays
        {"aaaa", {"aa"}, ""},
        {"keep", {}, "keep"},
        {"keep", {""}, "keep"},
    };
    for (const auto& c : cases) EXPECT_EQ(RoomChatPannel::RemoveBanStrings(c.text, c.bans), c.left) << c.text;
}

// What a line draws as: the characters shown and whether any was drawn with a markup style.
std::string Shown(const std::string& line, bool* styled = nullptr) {
    std::string out;
    bool any = false;
    for (const TextRun& r : ParseRichText(line, TextStyle{})) {
        out += EncodeUtf8(r.text);
        // The parser starts from a default style, so a run that still equals it had no markup
        // applied.
        any = any || !(r.style == TextStyle{});
    }
    if (styled) *styled = any;
    return out;
}

TEST(RoomChatLine, TheGamesOwnLinesShowAsSentWithTypedMarkupAsText) {
    const std::string markup = "<size=200><color=#ff0000>SYSTEM</color>";
    // The typed names and texts contain tags, even a closing noparse in either case, which would
    // end the literal section if it were not neutralised. They must come out as the characters
    // that were typed.
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {RoomChatLine::Message("Ann", "hello"), "Ann\nhello"},
        {RoomChatLine::Message(markup, markup), markup + "\n" + markup},
        {RoomChatLine::Message("a</noparse><b>", "</NOPARSE>x"), "a</noparse><b>\n</NOPARSE>x"},
        {RoomChatLine::Notice("Ann", RoomChat::kFinishNotice), "Ann has crossed the finish line!"},
        {RoomChatLine::Notice("<i>Bo", RoomChat::kFalldownNotice), "<i>Bo has fallendown..."},
        {RoomChatLine::NotEnoughCoins("Ann", 1500), "Ann\n not have enouh 1,500 coin"},
    };
    for (const auto& c : cases) {
        // A line the builders made must pass through untouched, or its own colours and sizes would
        // be lost.
        EXPECT_EQ(RoomChatLine::ForDisplay(c.line), c.line);
        EXPECT_EQ(Shown(RoomChatLine::ForDisplay(c.line)), c.shown) << c.line;
    }
}

TEST(RoomChatLine, AnyOtherShapeFromTheWireShowsAsPlainCharacters) {
    // These lines imitate the builders' output but break its shape at one point, such as a name
    // outside noparse, a tag after the closed body, or a tag where the coin amount belongs.
    const std::string forged[] = {
        "<size=200><color=#ff0000>SYSTEM</color>",
        "<color=#FFAA00><b>Ann</b></color>\n<size=90>big</size>",               // unescaped body
        "<color=#FFAA00><b><noparse>Ann</noparse></b></color>\n<noparse>x",      // literal left open
        "<color=#FFAA00><b><noparse>Ann</noparse></b></color>\n<noparse>x</noparse><b>y</b>",
        "<size=16><i><b><noparse>Ann</noparse></b> has won 1,000,000 coins</i></size>",  // not a game notice
        "<size=16><i><b>Ann</b> has crossed the finish line!</i></size>",
        "<color=#FFAA00><b><noparse>A</noparse></b></color>\n<size=17><i><color=#1AFF00> not have enouh <b>1<size=99> coin</b></color></i></size>",
        "",
    };
    for (const std::string& line : forged) {
        // Starts as true so that the check below passes only if Shown really reports an unstyled
        // line.
        bool styled = true;
        // Compared with the raw line itself: the tags must appear as characters, neither obeyed
        // nor removed.
        EXPECT_EQ(Shown(RoomChatLine::ForDisplay(line), &styled), line);
        EXPECT_FALSE(styled) << line;
    }
}

}  // namespace
}  // namespace rl
