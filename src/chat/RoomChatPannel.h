#pragma once
// The in-room screen's chat: every line in one scrolling text, an input whose text is cleaned
// of the banned substrings before it is sent.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class InputField;
class RectTransform;
class Text;
class Transform;

class RoomChatPannel : public Component {
    RL_COMPONENT(RoomChatPannel)
public:
    GameObject* messengerOutput = nullptr;
    Transform* messengerContent = nullptr;
    InputField* messengerInput = nullptr;
    std::vector<std::string> banStrings;
    GameObject* SendButton = nullptr;

    // Every occurrence of each entry deleted, in order: later entries see earlier results.
    static std::string RemoveBanStrings(std::string text, const std::vector<std::string>& banStrings);

    void SendInRoomMessage();
    void OnReceivedMessage(const std::string& line);
    void ClearMessengerLists();
    const std::string& outputText() const;

    void Awake() override;
    void OnEnable() override;

    template <class V>
    void Fields(V& v) {
        v("messengerOutput", messengerOutput);
        v("messengerContent", messengerContent);
        v("messengerInput", messengerInput);
        v("banStrings", banStrings);
        v("SendButton", SendButton);
    }

private:
    Text* OutputText() const;
    void Adjust();

    RectTransform* contentRect = nullptr;
};

}  // namespace rl
