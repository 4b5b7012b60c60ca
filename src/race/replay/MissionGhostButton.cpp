/*
 * Shows or hides the ghost button as the picked mission has a best-run file or not, and on a press
 * turns the best-run ghost on before passing the click to the start button. Update looks the file
 * up only when the mission's key differs from the last one, so spoiling that key forces a new
 * look.
 */
#include "race/replay/MissionGhostButton.h"

#include <filesystem>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingLibrary.h"
#include "race/replay/RecordingSetUp.h"

namespace rl {

void MissionGhostButton::Start() { WireClick(GhostButton, [this] { OnGhostButton(); }); }

void MissionGhostButton::Update() {
    // The folder is looked at when the picked mission changes, not every frame.
    const std::string key = BestRunKeyOfCurrentRace();
    if (key != shownKey_) {
        shownKey_ = key;
        std::error_code ec;
        hasBest_ = !key.empty() && std::filesystem::exists(RecordingLibrary().BestPath(key), ec);
    }
    const bool show = hasBest_ && StartMissionButton && StartMissionButton->activeInHierarchy();
    // SetActive is called only on a real change, not every frame.
    if (GhostButton && GhostButton->activeSelf() != show) GhostButton->SetActive(show);
}

void MissionGhostButton::OnGhostButton() {
    RaceTape::In(scene()).SetGhostOfBest(true);
    shownKey_ = "-";  // a new best may come of it
    if (Button* start = StartMissionButton ? StartMissionButton->GetComponent<Button>() : nullptr) start->onClick.Invoke();
}

RL_REGISTER_COMPONENT(MissionGhostButton)

}  // namespace rl
