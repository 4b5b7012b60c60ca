/*
 * Switches the canvas from the menu panels to the race screen, silences the theme music and hands
 * the recording to the replay viewer. The panel is activated before the viewer is looked up, and a
 * false result comes after the screen has already changed.
 */
#include "race/replay/ReplayOnRaceScreen.h"

#include "frontend/CanvasManager.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "race/replay/ReplayViewer.h"

namespace rl {

bool ShowReplayOnRaceScreen(std::shared_ptr<const RaceRecording> recording) {
    if (CanvasManager* canvas = CanvasManager::Instance) {
        canvas->SetButtonStateToUnSelect();
        for (GameObject* panel : {canvas->PlayStatePannel, canvas->InRoomStatePannel, canvas->GarageStatePannel,
                                  canvas->RacerCustomStatePannel})
            if (panel) panel->SetActive(false);
        // Set directly, without a state-change call; ReplayViewer::Close later reads it to decide
        // whether to return to the play menu.
        canvas->mainState = MainState::GamePlayState;
        if (canvas->GamePlayStatePannel) canvas->GamePlayStatePannel->SetActive(true);
        canvas->Set_StateCamera_Gameplay();
    }
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->TurnOffThemeMusic();
    // The viewer waits inactive in the race screen; its instance registers when it is made.
    ReplayViewer* viewer = ReplayViewer::Instance;
    if (!viewer) return false;
    viewer->Open(std::move(recording));
    return true;
}

}  // namespace rl
