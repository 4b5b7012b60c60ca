#pragma once
// One public room of the room browser: the waiting player's flag, name and bike.
#include <functional>

#include "platform/core/Component.h"

namespace rl {

class Button;
class Text;
class UiImage;
struct RoomItem;

class RoomItemButtonUI : public Component {
    RL_COMPONENT(RoomItemButtonUI)
public:
    UiImage* NationIcon = nullptr;
    Text* MasterNameText = nullptr;
    Text* MasterXeNameText = nullptr;
    Button* JoinRoomButton = nullptr;

    // The name and numbers come from another player's room name: indices are kept inside
    // their lists and the name is shown as typed.
    void SetUI(const RoomItem& roomItem);
    void SetButtonEvent(std::function<void()> action);

    template <class V>
    void Fields(V& v) {
        v("NationIcon", NationIcon);
        v("MasterNameText", MasterNameText);
        v("MasterXeNameText", MasterXeNameText);
        v("JoinRoomButton", JoinRoomButton);
    }
};

}  // namespace rl
