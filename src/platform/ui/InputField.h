#pragma once
// A one-line text field. A click gives it the focus: the typed text (desktop keys, or the
// phone keyboard that the window shows while a field has the focus) goes into it, Backspace
// takes the last character away (held, it repeats), Return or a touch elsewhere ends the edit. Its text shows
// in its Text child as typed (tags in it are not interpreted); the placeholder shows while
// it is empty.
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace rl {

class Text;

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

class InputField : public Selectable {
    RL_COMPONENT(InputField)
    Text* textComponent = nullptr;  // null: the Text on a child named "Text"
    GameObject* placeholder = nullptr;  // null: a child named "Placeholder"
    int characterLimit = 0;         // characters (not bytes); 0: no limit
    InputContentType contentType = InputContentType::Standard;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(std::string value);  // filtered and cut to the limit; listeners hear real changes
    void SetTextWithoutNotify(std::string value);
    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
        v("text", text_);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("characterLimit", characterLimit);
        v("contentType", contentType);
    }

    void OnPointerClick(const PointerEvent&) override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    friend class UiSystem;
    void FocusLost();  // the UI system moved the focus away
    std::string Filter(std::string_view typed, const std::string& before) const;
    void ShowText();
    std::string text_;
    double focusTime_ = 0.0;
    double backspaceRepeat_ = 0.0;
};

}  // namespace rl
