// The scripted player: its script grammar, and scripts played on the UI demo screen through
// the real pointer path (a tap must reach a button the way a finger does).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Length of one simulated frame in seconds. The demo tests tick the scene by it and hand it to
// RunHeadless, so a script's waits advance in steps of 1/60 s and clock checks need about a frame
// of slack.
constexpr float kFrame = 1.f / 60.f;

// Parses a script of a single line. A refused line records a test failure and, like one that gives
// no step or several, comes back as a default UiStep, so callers can go on comparing fields
// without a null check.
UiStep ParseOne(const std::string& line) {
    std::string error;
    auto script = ParseUiScript(line, "t.txt", error);
    EXPECT_TRUE(script) << line << ": " << error;
    if (!script || script->steps.size() != 1) return {};
    return script->steps[0];
}

TEST(UiScriptParser, ReadsEveryCommand) {
    struct Case {
        std::string line;
        UiStepKind kind;
        UiTarget::Kind target;
        // Expected text, whose place depends on the target: the step's own text when the target
        // kind is None, the target's text otherwise.
        std::string text;
    };
    // The table covers kind, target and text; numbers, keys and states are checked after the loop.
    // The '#' cases matter as a pair: outside quotes it starts a comment, inside quotes it belongs
    // to the label.
    const Case cases[] = {
        {"wait 1.5", UiStepKind::Wait, UiTarget::Kind::None, ""},
        {"tap \"PLAY\"", UiStepKind::Tap, UiTarget::Kind::Text, "PLAY"},
        {"tap \"say \\\"hi\\\"\"  # quoted quotes", UiStepKind::Tap, UiTarget::Kind::Text, "say \"hi\""},
        {"tap \"A # not a comment\"", UiStepKind::Tap, UiTarget::Kind::Text, "A # not a comment"},
        {"tap-path Menu Canvas/Bottom Bar/Rider", UiStepKind::Tap, UiTarget::Kind::Path, "Menu Canvas/Bottom Bar/Rider"},
        {"tap-at 640 360", UiStepKind::Tap, UiTarget::Kind::At, ""},
        {"hold \"GAS\"", UiStepKind::Hold, UiTarget::Kind::Text, "GAS"},
        {"hold-at 1200 600", UiStepKind::Hold, UiTarget::Kind::At, ""},
        {"release \"GAS\"", UiStepKind::Release, UiTarget::Kind::Text, "GAS"},
        {"release-path Race/Clutch", UiStepKind::Release, UiTarget::Kind::Path, "Race/Clutch"},
        {"release", UiStepKind::ReleaseAll, UiTarget::Kind::None, ""},
        {"drag 100 200 300 200 0.5", UiStepKind::Drag, UiTarget::Kind::None, ""},
        {"type \"Ana\"", UiStepKind::Type, UiTarget::Kind::None, "Ana"},
        {"expect-text \"10,000\"", UiStepKind::ExpectText, UiTarget::Kind::None, "10,000"},
        {"expect-control-size 44", UiStepKind::ExpectControlSize, UiTarget::Kind::None, ""},
        {"screenshot \"out dir/rider.png\"", UiStepKind::Screenshot, UiTarget::Kind::None, "out dir/rider.png"},
        {"screenshot rider.png", UiStepKind::Screenshot, UiTarget::Kind::None, "rider.png"},
        {"  quit   ", UiStepKind::Quit, UiTarget::Kind::None, ""},
    };
    for (const Case& c : cases) {
        const UiStep step = ParseOne(c.line);
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(step.target.kind, c.target) << c.line;
        // For example, tap "PLAY" has a Text target, so "PLAY" is looked for in target.text, while
        // type "Ana" has no target and keeps "Ana" in step.text. Place targets are expected to
        // leave target.text empty.
        EXPECT_EQ(c.target == UiTarget::Kind::None ? step.text : step.target.text, c.text) << c.line;
    }
    EXPECT_DOUBLE_EQ(ParseOne("wait 1.5").seconds, 1.5);
    EXPECT_EQ(ParseOne("tap-at 640 360").target.at, Vec2(640.f, 360.f));
    // Four different coordinates except for the shared hundreds, and a y that changes from 200 to
    // 250, so swapping the ends or mixing up x and y would show.
    const UiStep drag = ParseOne("drag 100 200 300 250 0.5");
    EXPECT_EQ(drag.from, Vec2(100.f, 200.f));
    EXPECT_EQ(drag.to, Vec2(300.f, 250.f));
    EXPECT_DOUBLE_EQ(drag.seconds, 0.5);
    EXPECT_EQ(ParseOne("key Return").key, KeyCode::Return);
    EXPECT_EQ(ParseOne("expect-state RacerCustomState").state, MainState::RacerCustomState);
    // The number after the state is the longest wait in seconds; left out, it falls back to
    // kUiScriptStateWait, as the last check here shows.
    const UiStep waitState = ParseOne("wait-state GamePlayState 30");
    EXPECT_EQ(waitState.state, MainState::GamePlayState);
    EXPECT_DOUBLE_EQ(waitState.seconds, 30.0);
    EXPECT_DOUBLE_EQ(ParseOne("wait-state PlayState").seconds, kUiScriptStateWait);
}

TEST(UiScriptParser, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    std::string error;
    auto script = ParseUiScript("# a menu tour\n\n   \nwait 1\n  # indented comment\ntap \"PLAY\" # go\n", "t.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->steps.size(), 2u);
    EXPECT_EQ(script->steps[0].line, 4);
    EXPECT_EQ(script->steps[1].line, 6);
}

TEST(UiScriptParser, RefusesMalformedLinesNamingFileAndLine) {
    // Here `says` is a fragment that must occur somewhere in the error, so the wording around it
    // can change without breaking a case.
    const struct {
        std::string line;
        std::string says;
    } cases[] = {
        {"frobnicate", "unknown command 'frobnicate'"},
        {"wait", "expected: wait S"},
        {"wait soon", "expected: wait S"},
        {"wait -1", "cannot be negative"},
        {"wait 1e308", "would never end"},
        {"wait-state PlayState 3601", "would never end"},
        {"\x01\xff\x1b[31m", "unknown command '\\x01\\xff\\x1b[31m'"},  // echoed as escapes, never raw
        {"wait 1 2", "expected: wait S"},
        {"tap PLAY", "expected: tap \"<visible text>\""},
        {"tap \"PLAY", "the quote is not closed"},
        {"tap \"PLAY\"x", "a space must follow"},
        {"tap \"\"", "empty text"},
        {"tap-path", "expected: tap-path"},
        {"tap-at 640", "expected: tap-at X Y"},
        {"tap-at 1300 20", "off the 1280x720 screen"},
        {"tap-at 10 -5", "off the 1280x720 screen"},
        {"hold-at x y", "expected: hold-at X Y"},
        {"drag 1 2 3 4", "expected: drag X1 Y1 X2 Y2 S"},
        {"drag 1 2 3 4 -1", "cannot be negative"},
        {"type Ana", "expected: type \"text\""},
        {"key Enter", "unknown key 'Enter'"},
        {"expect-text \"\"", "empty text"},
        {"expect-control-size", "expected: expect-control-size PX"},
        {"expect-control-size 0", "above 0"},
        {"expect-control-size big", "expected: expect-control-size PX"},
        {"expect-state Garage", "unknown main state 'Garage'"},
        {"expect-state PlayState 3", "expected: expect-state"},
        {"wait-state PlayState later", "expected: wait-state"},
        {"screenshot", "expected: screenshot FILE"},
        {"quit now", "quit takes nothing"},
        {"\"PLAY\"", "starts with a command"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseUiScript("wait 1\n" + c.line + "\nquit\n", "menu.txt", error)) << c.line;
        // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
        // with" check.
        EXPECT_EQ(error.rfind("menu.txt:2: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
}

// Only a regular file of a script's size is read: a folder, an endless device or a pipe with
// no writer is refused at once, never read or waited on.
TEST(UiScriptParser, UnreadableFileIsAnError) {
    test::TempFolder folder;
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that opened
    // it without looking first would hang this test. Mode 0600 lets the owner read it, which keeps
    // permissions from being the cause of the refusal.
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {"/nonexistent/script.txt", "No such file"},
        {folder.path().string(), "it is a folder"},
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
    };
    for (const auto& [path, says] : cases) {
        std::string error;
        EXPECT_FALSE(LoadUiScript(path, error)) << path;
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

// The UI demo screen: buttons "RACE", "GARAGE" and a round close button, a slider, a text
// field, a scrolled nation list.
class UiScriptOnDemo : public ::testing::Test {
protected:
    // The same scene serves all scripts a test plays, so pressed buttons, slider values and click
    // counts carry over from one Play to the next.
    void SetUp() override {
        ASSERT_TRUE(Templates::LoadScene(scene_, "ui-demo"));
        scene_.Tick(kFrame);
        Watch("UI Demo Canvas/Panel/Race Button", race_);
        Watch("UI Demo Canvas/Panel/Garage Button", garage_);
        Watch("UI Demo Canvas/Panel/Close Button", close_);
    }

    // Counts clicks of the button at `path` into `clicks`. The listener keeps a reference to that
    // counter, so it must live as long as the button can be clicked; the fixture's own members do.
    void Watch(const char* path, int& clicks) {
        GameObject* object = scene_.Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    }

    // Plays the script; the exit code.
    int Play(const std::string& text) {
        // A script that does not parse gives -1, which cannot be confused with the codes the tests
        // expect from a run: 0 for success, 2 for refused, 3 for a failed step.
        std::string error;
        auto script = ParseUiScript(text, "demo.txt", error);
        EXPECT_TRUE(script) << error;
        if (!script) return -1;
        // The player stays in the fixture after the run so that tests can read its message and
        // clock. A further Play replaces it with a fresh one, which knows nothing of the fingers
        // the former one held down.
        player_ = std::make_unique<UiScriptPlayer>(scene_, std::move(*script), false);
        return player_->RunHeadless(kFrame);
    }

    template <class T>
    T& Component(const char* path) {
        GameObject* object = scene_.Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->GetComponent<T>();
    }

    // Declared before player_, which is built on it: members are destroyed in reverse order, so
    // the player goes first while its scene still exists.
    Scene scene_;
    std::unique_ptr<UiScriptPlayer> player_;
    int race_ = 0, garage_ = 0, close_ = 0;
};

TEST_F(UiScriptOnDemo, TapsReachButtonsByTextPathAndPlace) {
    // The numbers are the clicks expected on the three buttons. "ARAG" occurs in GARAGE but not in
    // RACE, so that partial match has a single button to find.
    const struct {
        std::string script;
        int race, garage, close;
    } cases[] = {
        {"tap \"RACE\"", 1, 0, 0},
        {"tap \"ARAG\"", 0, 1, 0},  // part of a label is enough
        {"tap \"RACE\"\ntap \"RACE\"\ntap \"GARAGE\"", 2, 1, 0},
        {"tap-path UI Demo Canvas/Panel/Close Button", 0, 0, 1},
        {"tap-at 495 343", 0, 0, 1},  // the close button's middle on the 1280x720 screen
        {"tap-at 1000 700", 0, 0, 0}, // empty background
    };
    for (const auto& c : cases) {
        // The listeners keep counting across cases. Without the reset, the third script's two RACE
        // taps would add to the first script's one and read 3 instead of 2.
        race_ = garage_ = close_ = 0;
        EXPECT_EQ(Play(c.script), 0) << c.script << ": " << player_->message();
        EXPECT_EQ(race_, c.race) << c.script;
        EXPECT_EQ(garage_, c.garage) << c.script;
        EXPECT_EQ(close_, c.close) << c.script;
    }
}

TEST_F(UiScriptOnDemo, HoldKeepsTheControlPressedUntilReleased) {
    // The script ends with the finger still down. The button therefore stays pressed, and no click
    // is counted because a click comes with the lift.
    EXPECT_EQ(Play("hold \"RACE\"\nwait 0.5"), 0) << player_->message();
    EXPECT_TRUE(Component<Button>("UI Demo Canvas/Panel/Race Button").isPressed());
    EXPECT_EQ(race_, 0);
    EXPECT_EQ(Play("release \"RACE\""), 3);  // a new player holds nothing
    // Two fingers are down at once, and releasing RACE must leave GARAGE pressed. The count of 1
    // below covers all three scripts, so it also shows that the first hold never became a click.
    EXPECT_EQ(Play("hold \"RACE\"\nhold \"GARAGE\"\nrelease \"RACE\"\nwait 0.1"), 0) << player_->message();
    EXPECT_EQ(race_, 1);  // lifted over the button it went down on: a click
    EXPECT_TRUE(Component<Button>("UI Demo Canvas/Panel/Garage Button").isPressed());
}

TEST_F(UiScriptOnDemo, DragMovesTheSliderAlongTheFinger) {
    Slider& slider = Component<Slider>("UI Demo Canvas/Panel/Slider");
    // Fixes the starting value, so that the drags below are known to move the slider down from
    // 0.65 and then up again. The second drag starts at x 200, where the first one ended.
    ASSERT_NEAR(slider.value(), 0.65f, 1e-4f);
    EXPECT_EQ(Play("drag 400 407 200 407 0.4"), 0) << player_->message();
    EXPECT_LT(slider.value(), 0.2f);
    EXPECT_EQ(Play("drag 200 407 560 407 0.4"), 0) << player_->message();
    EXPECT_GT(slider.value(), 0.9f);
}

TEST_F(UiScriptOnDemo, TypesIntoTheFocusedFieldWithKeys) {
    // The tap comes first because typing needs a focused field; without focus, `type` fails the
    // script.
    EXPECT_EQ(Play("tap-path UI Demo Canvas/Panel/Input Field\ntype \"Room 42x\"\nkey Backspace\nexpect-text \"Room 42\""), 0)
        << player_->message();
    // Compares the field's whole text, which rules out a leftover "x" after the Backspace.
    EXPECT_EQ(Component<InputField>("UI Demo Canvas/Panel/Input Field").text(), "Room 42");
}

TEST_F(UiScriptOnDemo, FailuresExitThreeNamingLineAndWhatWasVisible) {
    // Unlike the parser's table, `says` must be the beginning of the message, so file, line number
    // and command are checked along with the reason.
    const struct {
        std::string script;
        std::string says;
    } cases[] = {
        {"wait 0.1\ntap \"PLAY NOW\"", "demo.txt:2: tap: no visible, interactable control shows \"PLAY NOW\""},
        {"expect-text \"Garage full\"", "demo.txt:1: expect-text: \"Garage full\" is not on screen"},
        {"tap-path UI Demo Canvas/Panel/Nothing Here", "demo.txt:1: tap: no active interface object"},
        {"type \"Ana\"", "demo.txt:1: type: no text field has the focus"},
        // Labels scrolled out of the list's mask are not visible, so not tappable.
        {"tap \"Austria\"", "demo.txt:1: tap: no visible"},
        {"expect-state PlayState", "demo.txt:1: there is no main-state machine"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Play(c.script), 3) << c.script;
        EXPECT_EQ(player_->message().rfind(c.says, 0), 0u) << player_->message();
        // The one case whose message mentions "state" fails for want of a state machine, not of
        // something on screen, so no list of visible texts is asked of it.
        if (c.says.find("state") == std::string::npos) {
            EXPECT_NE(player_->message().find("visible: \"RevLine UI kit\""), std::string::npos) << player_->message();
        }
    }
    // A missing target is waited for (screens open after delays) before it counts as missing.
    Play("expect-text \"Garage full\"");
    // The allowance of 0.05 s is three frames of 1/60 s.
    EXPECT_GE(player_->clock(), kUiScriptTargetWait - 0.05);
}

TEST_F(UiScriptOnDemo, WaitsGameTimeAndStopsAtQuit) {
    EXPECT_EQ(Play("wait 1.5"), 0);
    // 1.5 s is 90 frames; summing 1/60 in floating point may end the wait a frame early or late.
    EXPECT_NEAR(player_->clock(), 1.5, kFrame);
    // If quit did not stop the run, the second tap would make the count 2 and the last line would
    // fail with exit code 3.
    EXPECT_EQ(Play("tap \"RACE\"\nquit\ntap \"RACE\"\nexpect-text \"never\""), 0) << player_->message();
    EXPECT_EQ(race_, 1);
}

TEST_F(UiScriptOnDemo, ScreenshotWithoutAWindowIsRefused) {
    // The line itself parses, or Play would give -1. The refusal comes from the player, with code
    // 2 rather than the 3 of a failed step.
    EXPECT_EQ(Play("screenshot out.png"), 2);
    EXPECT_NE(player_->message().find("needs a window"), std::string::npos);
}

}  // namespace
}  // namespace rl
