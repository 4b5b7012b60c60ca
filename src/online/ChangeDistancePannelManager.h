#pragma once
// The master's distance chooser on the in-room screen: one button per race distance.
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Transform;

class ChangeDistancePannelManager : public Component {
    RL_COMPONENT(ChangeDistancePannelManager)
public:
    static constexpr float kButtonSpacing = 15.f;

    Transform* distanceListContent = nullptr;
    std::string DistanceItemButton;  // template of one list button
    GameObject* CloseButton = nullptr;

    void Start() override;
    void RefreshUI();
    void OnCloseButton();

    template <class V>
    void Fields(V& v) {
        v("distanceListContent", distanceListContent);
        v("DistanceItemButton", DistanceItemButton);
        v("CloseButton", CloseButton);
    }
};

}  // namespace rl
