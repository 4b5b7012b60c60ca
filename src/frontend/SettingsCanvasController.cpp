/*
 * Builds the settings panel in code and keeps it in step with GameSettingsStore. Start makes the
 * panel hidden; Open and Close show and hide it and hold back the menu's main-state changes in
 * between. A control that alters a setting copies the current settings, edits the copy and passes
 * it to Change, which stores it and redraws the texts through Refresh. Rebinding spans several
 * frames: ListenFor notes the row and the kind of input, Update polls ReadRebind from the next
 * frame on, and Rebind or a cancel ends the wait through StopListening.
 */
#include "frontend/SettingsCanvasController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/GameSettingsStore.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/input/PadControl.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiFocusNavigator.h"

namespace rl {
namespace {

const Vec4 kDim{0.f, 0.f, 0.f, 0.6f};
const Vec4 kCard{0.06f, 0.07f, 0.1f, 0.96f};
const Vec4 kControl{0.22f, 0.25f, 0.32f, 1.f};
const Vec4 kAccent{1.f, 0.52f, 0.f, 1.f};
const Vec4 kMuted{0.7f, 0.74f, 0.8f, 1.f};
// A phone held sideways (915x412 CSS px) shows the 1280x720 canvas at about 0.57: a control of
// 78 units is 44 px there, the least a thumb hits reliably.
constexpr float kControlHeight = 78.f;
// The distance from one row's top to the next: 82 less the control's 78 leaves a gap of 4 units.
constexpr float kRow = 82.f;
constexpr float kVolumeStep = 0.1f;

// The position here is the row number that KeyOf, PadOf, keyTexts_ and padTexts_ also use. A new
// or moved action has to change in all of them, and kRows with it.
constexpr std::array<const char*, 5> kActions = {"GAS", "CLUTCH", "BRAKE", "GEAR +", "GEAR -"};
constexpr float kBindingFont = 24.f;  // "LeftControl", "D-PAD RIGHT" fit their buttons
constexpr float kAskingFont = 18.f;   // and so does "PRESS A BUTTON"

// Rounded rather than cut: a product a hair under 70 still reads 70%, where a plain int conversion
// would give 69%.
std::string Percent(float v) { return std::to_string(int(std::lround(v * 100.f))) + "%"; }
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

void Sound() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
}

// Searches direct children only, and the last one named "Label" wins. The result may be null, so
// those who use it test it first.
Text* LabelOf(Button& button) {
    GameObject* label = nullptr;
    for (Transform* child : button.transform().children())
        if (child->gameObject().name() == "Label") label = &child->gameObject();
    return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace

// The pointer leads into `s` itself, so the caller can read or write the binding through it, but
// only while that object lives. Row 4 and any number outside the list end at the gear-down key.
std::string* SettingsCanvasController::KeyOf(GameSettings& s, int row) {
    switch (row) {
        case 0: return &s.throttleKey;
        case 1: return &s.clutchKey;
        case 2: return &s.brakeKey;
        case 3: return &s.gearUpKey;
        default: return &s.gearDownKey;
    }
}

// Has the same rows and signature as KeyOf, so Rebind can be handed either one and need not know
// whether it changes keys or pad controls.
std::string* SettingsCanvasController::PadOf(GameSettings& s, int row) {
    switch (row) {
        case 0: return &s.padThrottle;
        case 1: return &s.padClutch;
        case 2: return &s.padBrake;
        case 3: return &s.padGearUp;
        default: return &s.padGearDown;
    }
}

// The panel is built before the button is wired, because Open does nothing while SettingsPannel is
// null.
void SettingsCanvasController::Start() {
    Build();
    WireClick(SettingsButton, [this] { Open(); });
    // A damaged settings file was replaced by the defaults: said once, on the first menu.
    if (auto notice = scene().System<GameSettingsStore>().TakeDamagedNotice())
        if (MessengerManager* boxes = MessengerManager::Instance)
            boxes->Open_SingleOk_UImessenger(MessengerType::Warning, GameSettingsStore::kDamagedTitle, *notice);
}

void SettingsCanvasController::Build() {
    // The panel becomes a sibling of this object, or its child when there is no parent. As a
    // sibling it is not hidden along with this object, which is why OnDisable has to close it.
    GameObject* parent = gameObject().transform().parent() ? &gameObject().transform().parent()->gameObject() : &gameObject();
    // Far larger than the 1280x720 canvas, so the dimming still reaches the edges on screens of
    // other proportions.
    GameObject& dim = MakeUiPanel(*parent, "Settings Pannel", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(4000.f, 4000.f)}, kDim, 0.f);
    SettingsPannel = &dim;
    // Between the menu's top and bottom bars, which stay in front.
    GameObject& card = MakeUiPanel(dim, "Card", UiBox{Vec2(0.5f), Vec2(0.f, -2.f), Vec2(1180.f, 530.f)}, kCard, 28.f);
    Text& title = MakeUiLabel(card, "Title", UiBox{Vec2(0.5f, 1.f), Vec2(0.f, -14.f), Vec2(600.f, 56.f)}, "SETTINGS", 40.f);
    title.fontStyle = FontStyle::Bold;
    MakeUiButton(card, "Back Button", UiBox{Vec2(0.f, 1.f), Vec2(24.f, -12.f), Vec2(90.f, kControlHeight)}, "<",
                                kControl, [this] { Close(); });

    // Left: sound and comfort. Each row: a label, then its controls on the right of the column.
    auto rowLabel = [&](const char* text, float y, float x) {
        Text& label = MakeUiLabel(card, std::string(text) + " Label", UiBox{Vec2(0.f, 1.f), Vec2(x, y), Vec2(240.f, kControlHeight)},
                                  text, 24.f, kMuted);
        label.alignment = TextAnchor::MiddleLeft;
        label.fontStyle = FontStyle::Bold;
    };
    // The column runs from 290 to 566: minus ends at 374, the value spans 378 to 478, plus starts
    // at 482. The click handlers outlive this function, so they capture the member pointer by
    // value and none of the locals.
    auto volumeRow = [&](const char* name, float y, float GameSettings::*volume) -> Text* {
        rowLabel(name, y, 48.f);
        MakeUiButton(card, std::string(name) + " Down", UiBox{Vec2(0.f, 1.f), Vec2(290.f, y), Vec2(84.f, kControlHeight)},
                     "-", kControl, [this, volume] { StepVolume(volume, -kVolumeStep); });
        Text& value = MakeUiLabel(card, std::string(name) + " Value", UiBox{Vec2(0.f, 1.f), Vec2(378.f, y), Vec2(100.f, kControlHeight)},
                                  "", 26.f);
        value.fontStyle = FontStyle::Bold;
        MakeUiButton(card, std::string(name) + " Up", UiBox{Vec2(0.f, 1.f), Vec2(482.f, y), Vec2(84.f, kControlHeight)},
                     "+", kControl, [this, volume] { StepVolume(volume, kVolumeStep); });
        return &value;
    };
    auto toggleRow = [&](const char* name, float y, bool GameSettings::*flag) -> Text* {
        rowLabel(name, y, 48.f);
        // At 276 units the toggle fills the same 290 to 566 span as a whole volume row.
        Button& b = MakeUiButton(card, std::string(name) + " Toggle", UiBox{Vec2(0.f, 1.f), Vec2(290.f, y), Vec2(276.f, kControlHeight)},
                                 "", kControl, [this, flag] {
                                     // The settings are copied at the moment of the click, so the
                                     // flag flipped is the current one and the other fields go
                                     // back unchanged.
                                     GameSettings s = scene().System<GameSettingsStore>().settings();
                                     s.*flag = !(s.*flag);
                                     Change(s);
                                 });
        return LabelOf(b);
    };
    // Rows go down from here: -100, -182, -264, -346. The fifth would be at -428, and DEFAULTS
    // sits 8 lower at -436, ending at -514 inside the 530-high card.
    const float top = -100.f;
    musicText_ = volumeRow("MUSIC", top, &GameSettings::musicVolume);
    effectsText_ = volumeRow("EFFECTS", top - kRow, &GameSettings::effectsVolume);
    vibrationText_ = toggleRow("VIBRATION", top - 2 * kRow, &GameSettings::vibration);
    hintsText_ = toggleRow("LAUNCH HINTS", top - 3 * kRow, &GameSettings::launchHints);
    MakeUiButton(card, "Defaults Button", UiBox{Vec2(0.f, 1.f), Vec2(290.f, top - 4 * kRow - 8.f), Vec2(276.f, kControlHeight)},
                 "DEFAULTS", kControl, [this] {
                     // A fresh object resets everything the settings hold, the key and pad
                     // bindings included, except what is copied back below.
                     GameSettings defaults;
                     // What the player has done is not a setting: a won race stays won.
                     defaults.hasWonARace = scene().System<GameSettingsStore>().settings().hasWonARace;
                     Change(defaults);
                 });

    BuildBindings(card, top);
    SettingsPannel->SetActive(false);
}

void SettingsCanvasController::BuildBindings(GameObject& card, float top) {
    // Right: each race action's key and pad control. Tap one, then press the new one.
    auto head = [&](const char* name, const char* text, float x) {
        // The heading starts at -60 and is 36 high, so it ends at -96, just above the first row at
        // -100.
        Text& t = MakeUiLabel(card, name, UiBox{Vec2(0.f, 1.f), Vec2(x, top + 40.f), Vec2(200.f, 36.f)}, text, 22.f, kAccent);
        t.alignment = TextAnchor::MiddleLeft;
        t.fontStyle = FontStyle::Bold;
    };
    head("Keys Title", "RACE KEYS", 760.f);
    head("Pad Title", "PAD", 968.f);
    Text& status = MakeUiLabel(card, "Status", UiBox{Vec2(1.f, 1.f), Vec2(-26.f, -8.f), Vec2(420.f, 68.f)}, "", 20.f, kMuted);
    status.alignment = TextAnchor::MiddleRight;
    statusText_ = &status;
    auto binding = [&](const std::string& name, Vec2 at, float width, std::function<void()> onTap) -> Text* {
        Button& b = MakeUiButton(card, name, UiBox{Vec2(0.f, 1.f), at, Vec2(width, kControlHeight)}, "", kControl,
                                 std::move(onTap));
        Text* label = LabelOf(b);
        if (label) label->fontSize = kBindingFont;
        return label;
    };
    // Across, the label takes 612 to 752, the key 756 to 956 and the pad control 964 to 1154 of
    // the card's 1180 units. Each handler captures its own `row` by value, since the loop variable
    // is gone by the time of a tap.
    for (int row = 0; row < kRows; ++row) {
        const float y = top - row * kRow;
        const char* action = kActions[size_t(row)];
        Text& label = MakeUiLabel(card, std::string(action) + " Label", UiBox{Vec2(0.f, 1.f), Vec2(612.f, y), Vec2(140.f, kControlHeight)},
                                  action, 24.f, kMuted);
        label.alignment = TextAnchor::MiddleLeft;
        label.fontStyle = FontStyle::Bold;
        keyTexts_[size_t(row)] = binding(std::string(action) + " Key", Vec2(756.f, y), 200.f, [this, row] { ListenFor(Listen::Key, row); });
        padTexts_[size_t(row)] = binding(std::string(action) + " Pad", Vec2(964.f, y), 190.f, [this, row] { ListenFor(Listen::Pad, row); });
    }
}

// The panel's own active flag is the one record of being open; no second flag has to be kept in
// step with it.
bool SettingsCanvasController::isOpen() const { return SettingsPannel && SettingsPannel->activeSelf(); }

void SettingsCanvasController::Open() {
    // A second Open must not get past this line: it would save the already locked value in
    // couldChangeState_, and Close would then leave the bottom bar locked.
    if (!SettingsPannel || isOpen()) return;
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
    listening_ = Listen::None;
    listeningRow_ = -1;
    if (statusText_) statusText_->text.clear();
    // The texts are filled before the panel shows, since the settings may have changed while it
    // was closed.
    Refresh();
    SettingsPannel->SetActive(true);
    // Like the other sub-screens of the play menu, the bottom bar waits until it is closed.
    if (CanvasManager* canvas = CanvasManager::Instance) {
        // The earlier value is remembered instead of assumed true, so a lock that was already in
        // place is still there after Close.
        couldChangeState_ = canvas->isCanChangeMainState;
        canvas->isCanChangeMainState = false;
    }
}

void SettingsCanvasController::Close() {
    // When the panel is not open, an old couldChangeState_ must not be written over the canvas's
    // present value. OnDisable relies on this, as it calls Close whatever the state.
    if (!isOpen()) return;
    listening_ = Listen::None;
    listeningRow_ = -1;
    // Released here because Update returns at once when the panel is closed and would never reach
    // ReleaseFocusCapture.
    if (UiFocusNavigator* focus = UiFocusNavigator::Instance) focus->captured = false;
    SettingsPannel->SetActive(false);
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->isCanChangeMainState = couldChangeState_;
}

void SettingsCanvasController::OnDisable() { Close(); }

void SettingsCanvasController::Refresh() {
    const GameSettings& s = scene().System<GameSettingsStore>().settings();
    if (musicText_) musicText_->text = Percent(s.musicVolume);
    if (effectsText_) effectsText_->text = Percent(s.effectsVolume);
    if (vibrationText_) vibrationText_->text = OnOff(s.vibration);
    if (hintsText_) hintsText_->text = OnOff(s.launchHints);
    // KeyOf and PadOf take a non-const object, so they get a copy; nothing is written through them
    // here.
    GameSettings copy = s;
    for (int row = 0; row < kRows; ++row) {
        // Outside a rebind listeningRow_ is -1, which matches no row.
        const bool waiting = row == listeningRow_;
        if (Text* t = keyTexts_[size_t(row)]) t->text = waiting && listening_ == Listen::Key ? kPressAKey : *KeyOf(copy, row);
        PadControl control;
        // A stored name that is not recognised as a pad control is shown as it stands.
        const std::string shown = PadControlFromName(*PadOf(copy, row), control) ? PadControlLabel(control) : *PadOf(copy, row);
        if (Text* t = padTexts_[size_t(row)]) {
            const bool asking = waiting && listening_ == Listen::Pad;
            t->text = asking ? kPressAButton : shown;
            // Set on each refresh, so the smaller font of the prompt goes back to normal once the
            // wait is over.
            t->fontSize = asking ? kAskingFont : kBindingFont;
        }
    }
}

void SettingsCanvasController::Change(const GameSettings& settings) {
    Sound();
    // Stored first, then redrawn: Refresh reads from the store, so the texts show what it holds
    // and not what was asked for.
    scene().System<GameSettingsStore>().Change(settings);
    Refresh();
}

// Snaps to a multiple of 0.1 as well as stepping: from 0.72, up gives 0.82, which is 8.2 steps,
// rounded to 8, so 0.8. Down from 0 gives -0.1, which the clamp brings back to 0.
void SettingsCanvasController::StepVolume(float GameSettings::*volume, float by) {
    GameSettings s = scene().System<GameSettingsStore>().settings();
    // In whole steps, so ten taps down always reach silence.
    s.*volume = std::clamp(std::round((s.*volume + by) / kVolumeStep) * kVolumeStep, 0.f, 1.f);
    Change(s);
}

// Tapping another binding while one is waiting simply moves the wait to the new row; the first
// keeps its old control.
void SettingsCanvasController::ListenFor(Listen what, int row) {
    Sound();
    listening_ = what;
    listeningRow_ = row;
    listenFrame_ = time().frameCount;
    // The pad's and the keys' presses are the answer now, not steps through the menu.
    if (UiFocusNavigator* focus = UiFocusNavigator::Instance) focus->captured = true;
    const std::string action = kActions[size_t(row)];
    if (statusText_)
        statusText_->text = what == Listen::Key ? "Press the new key for " + action + ". Escape cancels."
                                                : "Press the pad button for " + action + ". START or Escape cancels.";
    Refresh();
}

// An answer in frame 100 sets captureUntil_ to 101: Update ignores Escape and B through frame 101,
// and the focus is free again in frame 102.
void SettingsCanvasController::StopListening() {
    listening_ = Listen::None;
    listeningRow_ = -1;
    // The frame after, so the press that answered presses nothing in the menu.
    captureUntil_ = time().frameCount + 1;
}

void SettingsCanvasController::ReleaseFocusCapture() {
    UiFocusNavigator* focus = UiFocusNavigator::Instance;
    // The Listen::None test matters when a new wait has begun: captureUntil_ then still holds an
    // older frame and would let the capture go too early.
    if (focus && focus->captured && listening_ == Listen::None && time().frameCount > captureUntil_) focus->captured = false;
}

void SettingsCanvasController::Rebind(Binding of, int row, const std::string& name) {
    GameSettings s = scene().System<GameSettingsStore>().settings();
    std::string* target = of(s, row);
    // A key or button another action had moves over: the two swap, so no action is left
    // without one.
    std::string swapped;
    // Must run before the target is overwritten, as the other action receives the target's old
    // value. With GAS on "W" and BRAKE on "S", pressing S for GAS gives BRAKE "W" and GAS "S".
    // Choosing the control the row already has swaps nothing.
    for (int other = 0; other < kRows; ++other)
        if (other != row && *of(s, other) == name) {
            *of(s, other) = *target;
            swapped = kActions[size_t(other)];
        }
    *target = name;
    // Ends the wait before Change, whose Refresh would otherwise still draw the prompt in this
    // row. `row` is a copy, so resetting listeningRow_ does not affect it.
    StopListening();
    if (statusText_)
        statusText_->text = swapped.empty() ? std::string() : std::string(kActions[size_t(row)]) + " and " + swapped + " have swapped.";
    Change(s);
}

// Cancelling is looked at before binding, so a press of Escape, START or Back is taken as a cancel
// and not as the new control.
void SettingsCanvasController::ReadRebind() {
    const Input& input = scene().System<Input>();
    const Gamepad& pad = input.pad();
    const bool padCancels = pad.GetButtonDown(PadButton::Start) || pad.GetButtonDown(PadButton::Back);
    // Waiting for a key, the pad's B goes back as it does everywhere; waiting for a pad
    // button, B is one to take (the brake's own), so START cancels instead.
    if (input.GetKeyDown(KeyCode::Escape) || padCancels || (listening_ == Listen::Key && pad.GetButtonDown(PadButton::B))) {
        StopListening();
        if (statusText_) statusText_->text.clear();
        Refresh();
        return;
    }
    // While a pad control is awaited this branch returns either way, so keys other than Escape
    // have no effect.
    if (listening_ == Listen::Pad) {
        PadControl control;
        if (AnyPadControlPressed(pad, control)) Rebind(&PadOf, listeningRow_, PadControlName(control));
        return;
    }
    // If several keys go down in the same frame, the one with the lowest code is taken.
    for (int k = int(KeyCode::None) + 1; k < int(KeyCode::Count); ++k) {
        const KeyCode key = KeyCode(k);
        if (key == KeyCode::Escape || !input.GetKeyDown(key)) continue;
        Rebind(&KeyOf, listeningRow_, KeyCodeName(key));
        return;
    }
}

void SettingsCanvasController::Update() {
    if (!isOpen()) return;
    ReleaseFocusCapture();
    if (listening_ != Listen::None) {
        // A tap in frame 50 is first answered in frame 51. Returning below in either case keeps a
        // cancelling Escape from also closing the screen.
        if (time().frameCount > listenFrame_) ReadRebind();
        return;
    }
    const Input& input = scene().System<Input>();
    if (time().frameCount <= captureUntil_) return;  // the Escape or B that answered closes nothing
    if (input.GetKeyDown(KeyCode::Escape) || input.pad().GetButtonDown(PadButton::B)) Close();
}

RL_REGISTER_COMPONENT(SettingsCanvasController)

}  // namespace rl
