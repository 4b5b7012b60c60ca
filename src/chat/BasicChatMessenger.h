#pragma once
// One message bubble of the chat panel: the sender's flag and name over the text, the text's
// background grown to fit it. Names and texts are drawn exactly as typed, never as markup.
#include "platform/core/Component.h"

namespace rl {

struct BasicMessengerType;
class RectTransform;
class Text;
class UiImage;

class BasicChatMessenger : public Component {
    RL_COMPONENT(BasicChatMessenger)
public:
    float Yoffset = 36.f;
    UiImage* nationIcon = nullptr;
    Text* playerNameText = nullptr;
    RectTransform* messFieldRect = nullptr;
    Text* messengerOutput = nullptr;

    void SetUI(const BasicMessengerType& messenger);

    template <class V>
    void Fields(V& v) {
        v("Yoffset", Yoffset);
        v("nationIcon", nationIcon);
        v("playerNameText", playerNameText);
        v("messFieldRect", messFieldRect);
        v("messengerOutput", messengerOutput);
    }
};

}  // namespace rl
