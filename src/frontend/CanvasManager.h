#pragma once
// The front end's main-state machine. For now it only holds the live main state that the race
// code and the cameras read; the screens and transitions come with the menus.
#include "frontend/MainState.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class CanvasManager : public Component, public SceneInstance<CanvasManager> {
    RL_COMPONENT(CanvasManager)
public:
    // When false the menu transitions triggered by the bottom-bar buttons are ignored.
    bool isCanChangeMainState = true;
    // The live main state.
    MainState mainState = MainState::none;

    template <class V>
    void Fields(V& v) {
        v("isCanChangeMainState", isCanChangeMainState);
        v("mainState", mainState);
    }
};

}  // namespace rl
