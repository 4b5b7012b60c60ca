#pragma once
// The name and nation editor of the play menu. Closing it with a change asks first; OK then
// saves the name (unless it is blank) and the nation, or, when the typed text is one of the
// gift codes, pays that gift and changes nothing else.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class InputField;
class Transform;

class EditNameCanvasController : public Component {
    RL_COMPONENT(EditNameCanvasController)
public:
    static constexpr const char* kConfirmHeader = "MESSENGER";
    static constexpr const char* kConfirmText = " Do you want to apply this change?";

    InputField* nameInputField = nullptr;
    Transform* nationListContents = nullptr;
    std::string NationItemButtonUI;  // template of one nation entry
    int32_t chosenNation = 0;
    GameObject* CloseButton = nullptr;

    void Start() override;

    void RefreshUI();
    void OnCloseButton();

    template <class V>
    void Fields(V& v) {
        v("nameInputField", nameInputField);
        v("nationListContents", nationListContents);
        v("NationItemButtonUI", NationItemButtonUI);
        v("chosenNation", chosenNation);
        v("CloseButton", CloseButton);
    }

private:
    void RefreshNationList();
    void Apply();
    void BackToSelectMode();
    std::string typedName() const;
    bool closeWired_ = false;
};

}  // namespace rl
