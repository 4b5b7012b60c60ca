#pragma once
// One entry of the wheelie-mission list: the mission-type icon and "<n>.  <name>", drawn
// highlighted for the mission whose details are shown, and a DONE mark once a training has
// been completed.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class GameObject;
class MissionItem;
class Text;
class UiImage;

class MissionItemUI : public Component {
    RL_COMPONENT(MissionItemUI)
public:
    Vec4 EnableButtonColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 EnableLabelColor{1.f};
    Vec4 DisableButtonColor{0.1f, 0.12f, 0.17f, 0.9f};
    Vec4 DisableLabelColor{0.75f, 0.78f, 0.85f, 1.f};
    UiImage* icon = nullptr;
    Text* missionNameLabel = nullptr;
    GameObject* doneMark = nullptr;

    // `index` is the number the player reads (1 for the first mission).
    void SetUI(int index, MissionItem& missionItem);
    void SetButtonEvent(std::function<void()> action);
    void SetButtonEnable(bool isEnable);
    void SetDone(bool isDone);

    template <class V>
    void Fields(V& v) {
        v("EnableButtonColor", EnableButtonColor);
        v("EnableLabelColor", EnableLabelColor);
        v("DisableButtonColor", DisableButtonColor);
        v("DisableLabelColor", DisableLabelColor);
        v("icon", icon);
        v("missionNameLabel", missionNameLabel);
        v("doneMark", doneMark);
    }
};

}  // namespace rl
