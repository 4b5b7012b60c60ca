#pragma once
// The scripted player's script: one step a line, read in full before anything runs so that a
// typing mistake on line 40 never costs a 30-second run.
//
//   wait S                     game seconds
//   tap "<text>"               the first visible, usable control whose label holds the text
//   tap-path <object path>     the middle of that object
//   tap-at X Y                 1280x720 reference coordinates, from the top left
//   hold ... / release ...     hold, hold-path, hold-at: a finger stays down on the target;
//                              release with the same target lifts it, bare release lifts all
//   drag X1 Y1 X2 Y2 S         press, slide over S seconds, lift
//   type "text"                into the text field that has the focus
//   key NAME                   press and let go (UpArrow, Space, Return, Escape, P, ...)
//   pad press BUTTON           a game controller's button pressed and let go (SDL's names:
//                              a, b, start, dpup, dpdown, dpleft, dpright, leftshoulder, ...)
//   pad hold BUTTON|AXIS [V]   a button held, or an axis held at V (sticks -1..1, leftx,
//                              lefty, rightx, righty; triggers 0..1, lefttrigger,
//                              righttrigger; V defaults to 1)
//   pad release BUTTON|AXIS    let go: the button up, the axis back to rest
//   expect-text "<text>"       visible somewhere within 5 seconds
//   expect-control-size PX     every control a finger could use now is at least PX screen
//                              pixels wide and tall (within 5 seconds; the failure lists
//                              the small ones by path, with their sizes)
//   expect-state <MainState>   the live main state, now
//   wait-state <MainState> [S] until it is live, at most S seconds (default 10)
//   screenshot FILE            the frame just drawn, as PNG (needs a window)
//   quit                       ends the run at once
//
// "#" starts a comment outside quotes; inside quotes \" and \\ stand for " and \.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/MainState.h"
#include "platform/core/Types.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"

namespace rl {

enum class UiStepKind {
    Wait, Tap, Hold, Release, ReleaseAll, Drag, Type, Key, ExpectText, ExpectControlSize, ExpectState, WaitState, Screenshot, Quit,
    PadPress, PadHold, PadRelease
};

// What a pad step works: a button, or an axis and the value it is held at.
struct UiPadControl {
    bool isAxis = false;
    PadButton button = PadButton::A;
    PadAxis axis = PadAxis::LeftX;
    float value = 1.f;
};

// What a tap, hold or release aims at.
struct UiTarget {
    enum class Kind { None, Text, Path, At };
    Kind kind = Kind::None;
    std::string text;  // Text: part of a label; Path: an object path
    Vec2 at{0.f};      // At: reference coordinates, from the top left

    bool operator==(const UiTarget&) const = default;
};

struct UiStep {
    UiStepKind kind = UiStepKind::Wait;
    int line = 0;
    UiTarget target;         // Tap, Hold, Release
    std::string text;        // Type, ExpectText, Screenshot (the file)
    Vec2 from{0.f}, to{0.f}; // Drag
    double seconds = 0.0;    // Wait, Drag, WaitState
    double pixels = 0.0;     // ExpectControlSize
    KeyCode key = KeyCode::None;
    MainState state = MainState::none;
    UiPadControl pad;        // PadPress, PadHold, PadRelease
};

struct UiScript {
    std::string file;  // as named in messages
    std::vector<UiStep> steps;
};

// The reference screen the coordinates are given in.
inline constexpr Vec2 kUiScriptReference{1280.f, 720.f};
// How long a tap or an expected text waits for its target to show up.
inline constexpr double kUiScriptTargetWait = 5.0;
inline constexpr double kUiScriptStateWait = 10.0;
// The longest time a step may take: a script that waits longer never ends in practice.
inline constexpr double kUiScriptLongestStep = 3600.0;
// A script is typed by a person; one past this is not a script.
inline constexpr std::size_t kMaxUiScriptBytes = 1 << 20;

// The whole script, or none with `error` as "<file>:<line>: what is wrong".
std::optional<UiScript> ParseUiScript(std::string_view text, const std::string& file, std::string& error);
// Reads and parses a file; a file that cannot be read is an error the same way.
std::optional<UiScript> LoadUiScript(const std::string& path, std::string& error);

std::optional<MainState> MainStateFromName(std::string_view name);
const char* MainStateName(MainState state);

}  // namespace rl
