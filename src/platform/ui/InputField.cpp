/*
 * Edits a text from the keyboard while the UI system holds this field as its focused one. Each
 * frame Update applies backspace, then the typed characters that pass the filter, then the keys
 * that end editing; LateUpdate copies the result to the child text and sets the caret and
 * placeholder. Text set from code goes through the same filter. Giving up focus goes through the
 * UI system, which calls back to report the end of the edit.
 */
#include "platform/ui/InputField.h"

#include <cctype>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTree.h"

namespace rl {
namespace {

// Seconds: a held backspace erases at once, again after 0.5, then about every 0.05, at most one
// per frame.
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatInterval = 0.05;

// Byte length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte, so the two bytes of an accented
// letter go together.
void EraseLastCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

}  // namespace

// Returns only the accepted part of the new input; the second argument is the text it will follow,
// which counts towards the limit and the number rules. For an integer after nothing, -1a2 gives
// -12; for a decimal after 1.5, .2 gives 2.
std::string InputField::Filter(std::string_view typed, const std::string& before) const {
    std::string out;
    size_t count = Utf8Length(before);
    for (size_t i = 0; i < typed.size();) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        const size_t n = std::min(SequenceLength(lead), typed.size() - i);
        const std::string_view ch = typed.substr(i, n);
        i += n;
        if (lead < 0x20 || lead == 0x7F) continue;  // control characters never go into a field
        // Counted in characters, not bytes; zero or less means no limit.
        if (characterLimit > 0 && int(count) >= characterLimit) break;
        const bool ascii = n == 1;
        const char c = ch[0];
        const std::string so_far = before + out;
        bool ok = true;
        switch (contentType) {
            case InputContentType::Standard: break;
            case InputContentType::IntegerNumber:
                ok = ascii && (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && so_far.empty()));
                break;
            case InputContentType::DecimalNumber:
                ok = ascii && (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && so_far.empty()) ||
                               (c == '.' && so_far.find('.') == std::string::npos));
                break;
            case InputContentType::Alphanumeric:
                ok = ascii && std::isalnum(static_cast<unsigned char>(c));
                break;
        }
        if (!ok) continue;
        out += ch;
        ++count;
    }
    return out;
}

void InputField::setText(std::string value) {
    std::string next = Filter(value, {});
    // Compared after filtering: an integer field holding 12 that is given 12a raises no event.
    if (next == text_) return;
    text_ = std::move(next);
    ShowText();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = Filter(value, {});
    ShowText();
}

bool InputField::isFocused() const {
    const UiSystem* ui = scene().FindSystem<UiSystem>();
    return ui && ui->focusedField() == this;
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    scene().System<UiSystem>().Focus(this);
    focusTime_ = time().unscaledTime;
}

void InputField::DeactivateInputField() {
    if (isFocused()) scene().System<UiSystem>().Focus(nullptr);  // calls FocusLost
}

void InputField::FocusLost() { onEndEdit.Invoke(text_); }

void InputField::OnPointerClick(const PointerEvent&) { ActivateInputField(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

// Leaves the UI system no pointer to a destroyed field.
void InputField::OnDestroy() {
    if (UiSystem* ui = scene().FindSystem<UiSystem>(); ui && ui->focusedField() == this) ui->Focus(nullptr);
}

void InputField::Update() {
    if (!isFocused()) return;
    const Input* input = scene().FindSystem<Input>();
    if (!input) return;
    std::string next = text_;
    // Backspace takes one character, and keeps taking them while it is held.
    const double now = time().unscaledTime;
    if (const int presses = input->GetKeyPresses(KeyCode::Backspace); presses > 0) {
        for (int i = 0; i < presses; ++i) EraseLastCharacter(next);
        backspaceRepeat_ = now + kRepeatDelay;
    } else if (input->GetKey(KeyCode::Backspace) && now >= backspaceRepeat_) {
        EraseLastCharacter(next);
        backspaceRepeat_ = now + kRepeatInterval;
    }
    // Filtered against the text after erasing, so a backspace in the same frame makes room under
    // the limit.
    next += Filter(input->inputString(), next);
    if (next != text_) {
        text_ = std::move(next);
        onValueChanged.Invoke(text_);
    }
    // Checked last, so characters typed in the same frame are in the text that onEndEdit gets.
    // Escape keeps the text as well.
    if (input->GetKeyDown(KeyCode::Return) || input->GetKeyDown(KeyCode::KeypadEnter) ||
        input->GetKeyDown(KeyCode::Escape))
        DeactivateInputField();
}

void InputField::ShowText() {
    if (!textComponent) textComponent = FindChildComponent<Text>(gameObject(), "Text");
    if (!placeholder) placeholder = FindDescendant(gameObject(), "Placeholder");
    if (textComponent) {
        textComponent->richText = false;  // what the player typed is shown as typed
        textComponent->text = text_;
        // A caret after the text while focused, blinking twice a second.
        const double since = time().unscaledTime - focusTime_;
        // Shown in the first half of each second since focus: at 2.3 seconds it is on, at 2.7 off.
        textComponent->showCaret = isFocused() && std::fmod(since, 1.0) < 0.5;
    }
    if (placeholder && placeholder->activeSelf() != text_.empty()) placeholder->SetActive(text_.empty());
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Needed each frame, because the caret changes even when the text does not.
    ShowText();
}

RL_REGISTER_COMPONENT(InputField)

}  // namespace rl
