/*
 * Turns the text of a script into typed steps, or into one message naming the file and line of the
 * first mistake. ParseUiScript cuts the text at newlines, SplitWords cuts a line into words, and a
 * LineParser made for that line checks them and fills one UiStep. Each stage reports trouble by
 * returning false with a message, to which ParseUiScript adds the place. A failure on one line
 * drops the steps read so far, so a caller gets a whole script or none.
 */
#include "app/UiScript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/core/PrintableText.h"
#include "platform/core/TextFile.h"

namespace rl {
namespace {


// Both name lookups at the end read this table. LineParser::State spells the same names out in its
// message, so a new state has to be added there too.
constexpr std::array<std::pair<MainState, const char*>, 6> kStateNames{{
    {MainState::none, "none"},
    {MainState::PlayState, "PlayState"},
    {MainState::InRoomState, "InRoomState"},
    {MainState::GarageState, "GarageState"},
    {MainState::RacerCustomState, "RacerCustomState"},
    {MainState::GamePlayState, "GamePlayState"},
}};

// One line cut into words; a quoted word keeps its spaces and is marked as quoted.
struct Word {
    std::string text;
    bool quoted = false;
};

// '\r' counts as space because lines are cut at '\n' alone; in a CRLF file it would otherwise
// stick to the last word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// False with `error` for an unclosed quote or a stray character after one.
bool SplitWords(std::string_view line, std::vector<Word>& words, std::string& error) {
    // The next character to read. For the line tap "Play now" # go the words are tap and the
    // quoted Play now.
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;  // the rest is a comment
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character stays in the text, so "a\b" keeps three
                // characters. i already points past the backslash and may be at the end of the
                // line, hence the bounds test first.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w.text += line[i++];
                    continue;
                }
                w.text += c;
            }
            if (!closed) {
                error = "the quote is not closed";
                return false;
            }
            if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
                error = "a space must follow the closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// The whole word must be a number: from_chars stops at the s of 1.5s, which leaves stop short of
// end. It also reads inf and nan, hence the isfinite test, and takes no leading plus sign. out may
// be written even when the result is false, as with 12x.
bool ParseNumber(const Word& w, double& out) {
    if (w.quoted || w.text.empty()) return false;
    const char* begin = w.text.data();
    const char* end = begin + w.text.size();
    auto [stop, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && stop == end && std::isfinite(out);
}

// Checks the words of one line and writes into the caller's step, which must outlive the parser. A
// check that fails midway leaves earlier fields set, so the step is usable only after Parse
// returned true.
class LineParser {
public:
    LineParser(std::vector<Word> words, UiStep& step) : words_(std::move(words)), step_(step) {}

    // False with `error` saying what the line should have been.
    bool Parse(std::string& error) {
        // Needs at least one word, which ParseUiScript ensures by skipping lines without any.
        // error must come in empty, because Target and Drag read it to see whether Point has
        // already named the problem.
        const std::string verb = words_[0].text;
        if (words_[0].quoted) return Fail(error, "a line starts with a command, not a quoted text");
        if (verb == "wait") return Seconds(error, step_.seconds, UiStepKind::Wait, "wait S (game seconds)");
        if (verb == "tap") return Target(error, UiStepKind::Tap, UiTarget::Kind::Text, "tap \"<visible text>\"");
        if (verb == "tap-path") return Target(error, UiStepKind::Tap, UiTarget::Kind::Path, "tap-path <object path>");
        if (verb == "tap-at") return Target(error, UiStepKind::Tap, UiTarget::Kind::At, "tap-at X Y");
        if (verb == "hold") return Target(error, UiStepKind::Hold, UiTarget::Kind::Text, "hold \"<visible text>\"");
        if (verb == "hold-path") return Target(error, UiStepKind::Hold, UiTarget::Kind::Path, "hold-path <object path>");
        if (verb == "hold-at") return Target(error, UiStepKind::Hold, UiTarget::Kind::At, "hold-at X Y");
        if (verb == "release") {
            if (words_.size() == 1) return Done(UiStepKind::ReleaseAll);
            return Target(error, UiStepKind::Release, UiTarget::Kind::Text, "release or release \"<visible text>\"");
        }
        if (verb == "release-path") return Target(error, UiStepKind::Release, UiTarget::Kind::Path, "release-path <object path>");
        if (verb == "release-at") return Target(error, UiStepKind::Release, UiTarget::Kind::At, "release-at X Y");
        if (verb == "drag") return Drag(error);
        if (verb == "type") return Quoted(error, UiStepKind::Type, "type \"text\"");
        if (verb == "key") return Key(error);
        if (verb == "pad") return Pad(error);
        if (verb == "expect-text") return Quoted(error, UiStepKind::ExpectText, "expect-text \"<text>\"");
        if (verb == "expect-control-size") return ControlSize(error);
        if (verb == "expect-state") return State(error, UiStepKind::ExpectState, "expect-state <MainState name>");
        if (verb == "wait-state") return State(error, UiStepKind::WaitState, "wait-state <MainState name> [S]");
        if (verb == "screenshot") return Screenshot(error);
        if (verb == "quit") {
            if (words_.size() != 1) return Fail(error, "quit takes nothing after it");
            return Done(UiStepKind::Quit);
        }
        // The list is written by hand and has to follow the commands tested above.
        return Fail(error, "unknown command '" + Echo(verb) +
                               "' (wait, tap, tap-path, tap-at, hold, hold-path, hold-at, release, release-path, "
                               "release-at, drag, type, key, pad, expect-text, expect-control-size, expect-state, wait-state, screenshot, quit)");
    }

private:
    // A word of the line, to be shown in a message: a binary file must not send its bytes to
    // the terminal, nor a long line fill it.
    static std::string Echo(const std::string& word) { return Printable(word, 60); }

    static bool Fail(std::string& error, std::string message) {
        error = std::move(message);
        return false;
    }
    bool Done(UiStepKind kind) {
        step_.kind = kind;
        return true;
    }
    bool Usage(std::string& error, const char* usage) { return Fail(error, std::string("expected: ") + usage); }

    // For a verb followed by nothing but a time; the overload with an index does the work and also
    // serves drag and wait-state.
    bool Seconds(std::string& error, double& out, UiStepKind kind, const char* usage) {
        if (words_.size() != 2) return Usage(error, usage);
        return Seconds(error, out, kind, usage, 1);
    }

    // Fails in two ways: words that are not numbers leave error empty, so the caller shows its
    // usage line, while a point off the screen fills error. The edges count as on the screen, so
    // 1280 720 passes.
    bool Point(std::string& error, const Word& x, const Word& y, Vec2& out) {
        double px = 0.0, py = 0.0;
        if (!ParseNumber(x, px) || !ParseNumber(y, py)) return false;
        if (px < 0.0 || py < 0.0 || px > kUiScriptReference.x || py > kUiScriptReference.y)
            return Fail(error, "the point " + Echo(x.text) + " " + Echo(y.text) + " is off the 1280x720 screen");
        out = Vec2(float(px), float(py));
        return true;
    }

    // Shared by the tap, hold and release commands: target says what form the words after the verb
    // must have, kind which step comes out.
    bool Target(std::string& error, UiStepKind kind, UiTarget::Kind target, const char* usage) {
        step_.target.kind = target;
        switch (target) {
            case UiTarget::Kind::Text:
                if (words_.size() != 2 || !words_[1].quoted) return Usage(error, usage);
                if (words_[1].text.empty()) return Fail(error, "an empty text matches everything; name the control");
                step_.target.text = words_[1].text;
                break;
            case UiTarget::Kind::Path: {
                // A path may hold spaces: the rest of the line is the path.
                if (words_.size() < 2) return Usage(error, usage);
                // SplitWords has dropped the spacing, so the words are joined by single spaces:
                // Menu Canvas/Top Pannel arrives as three words and becomes one path again. A name
                // with a # or two spaces in a row has to be quoted.
                std::string path;
                for (size_t i = 1; i < words_.size(); ++i) path += (i > 1 ? " " : "") + words_[i].text;
                step_.target.text = path;
                break;
            }
            case UiTarget::Kind::At:
                if (words_.size() != 3) return Usage(error, usage);
                if (!Point(error, words_[1], words_[2], step_.target.at)) return error.empty() ? Usage(error, usage) : false;
                break;
            case UiTarget::Kind::None: break;
        }
        return Done(kind);
    }

    bool Drag(std::string& error) {
        const char* usage = "drag X1 Y1 X2 Y2 S";
        if (words_.size() != 6) return Usage(error, usage);
        if (!Point(error, words_[1], words_[2], step_.from) || !Point(error, words_[3], words_[4], step_.to))
            return error.empty() ? Usage(error, usage) : false;
        // A time of 0 is accepted; the player then makes the slide in a single move.
        return Seconds(error, step_.seconds, UiStepKind::Drag, usage, 5);
    }

    // The caller has checked that words_[index] exists. Both ends of the range pass: 0 and 3600
    // are accepted, 3601 is not.
    bool Seconds(std::string& error, double& out, UiStepKind kind, const char* usage, size_t index) {
        if (!ParseNumber(words_[index], out)) return Usage(error, usage);
        if (out < 0.0) return Fail(error, "a time cannot be negative");
        if (out > kUiScriptLongestStep)
            return Fail(error, "a time above " + std::to_string(int(kUiScriptLongestStep)) + " seconds would never end");
        return Done(kind);
    }

    bool Quoted(std::string& error, UiStepKind kind, const char* usage) {
        if (words_.size() != 2 || !words_[1].quoted) return Usage(error, usage);
        // type, which shares this method, does accept an empty text.
        if (kind == UiStepKind::ExpectText && words_[1].text.empty()) return Fail(error, "an empty text is always there");
        step_.text = words_[1].text;
        return Done(kind);
    }

    bool Key(std::string& error) {
        if (words_.size() != 2 || words_[1].quoted) return Usage(error, "key NAME");
        // KeyCode::None doubles as the answer for an unknown name, so a script cannot ask for it.
        step_.key = KeyCodeFromName(words_[1].text);
        if (step_.key == KeyCode::None) {
            std::string names;
            // Relies on the enum running without gaps from None to Count.
            for (int k = int(KeyCode::None) + 1; k < int(KeyCode::Count); ++k)
                names += std::string(names.empty() ? "" : ", ") + KeyCodeName(KeyCode(k));
            return Fail(error, "unknown key '" + Echo(words_[1].text) + "' (" + names + ")");
        }
        return Done(UiStepKind::Key);
    }

    bool Pad(std::string& error) {
        const char* usage = "pad press BUTTON, pad hold BUTTON|AXIS [VALUE] or pad release BUTTON|AXIS";
        if (words_.size() < 3 || words_[1].quoted || words_[2].quoted) return Usage(error, usage);
        const std::string& action = words_[1].text;
        const std::string& name = words_[2].text;
        UiPadControl& pad = step_.pad;
        // The name is tried as a button first and as an axis only when that fails; isAxis records
        // which of the two fields counts.
        pad.isAxis = !PadButtonFromName(name, pad.button);
        if (pad.isAxis && !PadAxisFromName(name, pad.axis))
            return Fail(error, "unknown pad button or axis '" + Echo(name) +
                                   "' (a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder, "
                                   "rightshoulder, dpup, dpdown, dpleft, dpright; leftx, lefty, rightx, righty, "
                                   "lefttrigger, righttrigger)");
        if (action == "press") {
            if (words_.size() != 3 || pad.isAxis) return Fail(error, "expected: pad press BUTTON (a button, not an axis)");
            return Done(UiStepKind::PadPress);
        }
        if (action == "release") {
            if (words_.size() != 3) return Usage(error, "pad release BUTTON|AXIS");
            return Done(UiStepKind::PadRelease);
        }
        if (action != "hold") return Usage(error, usage);
        // Without a value pad.value keeps its default of 1, so pad hold lefttrigger means fully
        // pulled. A button does not use the value.
        if (words_.size() == 3) return Done(UiStepKind::PadHold);
        double value = 0.0;
        if (words_.size() != 4 || !pad.isAxis || !ParseNumber(words_[3], value))
            return Usage(error, "pad hold BUTTON or pad hold AXIS VALUE");
        // A trigger has no negative side: pad hold leftx -0.5 passes, pad hold lefttrigger -0.5
        // does not.
        const bool trigger = pad.axis == PadAxis::TriggerLeft || pad.axis == PadAxis::TriggerRight;
        if (value < (trigger ? 0.0 : -1.0) || value > 1.0)
            return Fail(error, std::string("the value of ") + PadAxisName(pad.axis) + " goes from " +
                                   (trigger ? "0" : "-1") + " to 1");
        pad.value = float(value);
        return Done(UiStepKind::PadHold);
    }

    bool ControlSize(std::string& error) {
        const char* usage = "expect-control-size PX (screen pixels)";
        if (words_.size() != 2 || !ParseNumber(words_[1], step_.pixels)) return Usage(error, usage);
        // A size of 0 would be met by a control of any size, so the step would prove nothing.
        if (step_.pixels <= 0.0 || step_.pixels > 10000.0) return Fail(error, "a control size is above 0 and at most 10000 pixels");
        return Done(UiStepKind::ExpectControlSize);
    }

    bool State(std::string& error, UiStepKind kind, const char* usage) {
        const size_t most = kind == UiStepKind::WaitState ? 3 : 2;
        if (words_.size() < 2 || words_.size() > most || words_[1].quoted) return Usage(error, usage);
        const auto state = MainStateFromName(words_[1].text);
        if (!state)
            return Fail(error, "unknown main state '" + Echo(words_[1].text) +
                                   "' (none, PlayState, InRoomState, GarageState, RacerCustomState, GamePlayState)");
        step_.state = *state;
        // The default goes in first and is replaced when wait-state gives a time. expect-state
        // gets it too, but the player checks that step with a limit of 0.
        step_.seconds = kUiScriptStateWait;
        if (words_.size() == 3) return Seconds(error, step_.seconds, kind, usage, 2);
        return Done(kind);
    }

    bool Screenshot(std::string& error) {
        if (words_.size() != 2) return Usage(error, "screenshot FILE (quote a name with spaces)");
        if (words_[1].text.empty()) return Fail(error, "the screenshot needs a file name");
        // Nothing is opened here, so a path that cannot be written shows up only when the player
        // saves the picture.
        step_.text = words_[1].text;
        return Done(UiStepKind::Screenshot);
    }

    std::vector<Word> words_;
    UiStep& step_;
};

}  // namespace

std::optional<UiScript> ParseUiScript(std::string_view text, const std::string& file, std::string& error) {
    UiScript script;
    script.file = file;
    int lineNumber = 0;
    size_t start = 0;
    // The <= gives an empty text one pass, which finds an empty line and yields a script without
    // steps. On the last line find returns npos, and min turns that into the end of the text.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before a line can be skipped, so blank lines and comments count and the number
        // agrees with an editor's.
        ++lineNumber;
        std::vector<Word> words;
        std::string problem;
        if (!SplitWords(line, words, problem)) {
            error = Printable(file) + ":" + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
        if (words.empty()) continue;
        UiStep step;
        step.line = lineNumber;
        if (!LineParser(std::move(words), step).Parse(problem)) {
            error = Printable(file) + ":" + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
        script.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<UiScript> LoadUiScript(const std::string& path, std::string& error) {
    std::string body, why;
    if (!ReadTextFile(path, kMaxUiScriptBytes, body, why)) {
        // This message has no line number, unlike those of the parser.
        error = Printable(path) + ": cannot be read (" + why + ")";
        return std::nullopt;
    }
    return ParseUiScript(body, path, error);
}

// The match is exact, so playstate is not PlayState. The name none gives a real state, not an
// empty result.
std::optional<MainState> MainStateFromName(std::string_view name) {
    for (const auto& [state, stateName] : kStateNames)
        if (name == stateName) return state;
    return std::nullopt;
}

// The pointer is to a string literal and stays valid for the whole run. A value outside the table
// reads as "unknown", so a message can still be built.
const char* MainStateName(MainState state) {
    for (const auto& [s, name] : kStateNames)
        if (s == state) return name;
    return "unknown";
}

}  // namespace rl
