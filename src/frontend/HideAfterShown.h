#pragma once
// Hides its object a while after each time it is shown: the top banner of the message boxes
// goes by itself.
#include "platform/core/Component.h"

namespace rl {

class HideAfterShown : public Component {
    RL_COMPONENT(HideAfterShown)
public:
    float seconds = 2.5f;

    void OnEnable() override;

    template <class V>
    void Fields(V& v) {
        v("seconds", seconds);
    }
};

}  // namespace rl
