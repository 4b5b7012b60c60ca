/*
 * Records the bike's engine force and speed into two charts and runs the panel that shows them.
 * Update drives it: it starts the recording once a race has a bike if asked to, counts down to the
 * next sample and reads the keys. Each sample goes through SampledBike to find the bike and
 * SetChart to append its values at currentChartPosition. Buttons and keys change the same
 * isRecording flag, and RefreshFunctionButton must follow each change so that the visible buttons
 * match it.
 */
#include "presentation/DynoGraphManager.h"

#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/LineChart.h"
#include "race/PlayerController.h"

namespace rl {
void DynoGraphManager::Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

// An existing instance wins, so repeated calls build no second panel. ToggleButton is not looked
// up here and stays null until someone else sets it.
DynoGraphManager* DynoGraphManager::EnsureIn(Scene& scene) {
    if (Instance) return Instance;
    GameObject* root = Templates::Instantiate(scene, kPanelTemplate);
    if (!root) return nullptr;
    auto object = [&](const char* path) {
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    auto chart = [&](const char* path) {
        GameObject* o = object(path);
        return o ? o->GetComponent<LineChart>() : nullptr;
    };
    DynoGraphManager& dyno = root->AddComponent<DynoGraphManager>();
    dyno.GraphPannel = object("Graph Pannel");
    dyno.ForceChart = chart("Graph Pannel/Force Block/Chart");
    dyno.SpeedChart = chart("Graph Pannel/Speed Block/Chart");
    dyno.StartButton = object("Graph Pannel/Start Button");
    dyno.PauseButton = object("Graph Pannel/Pause Button");
    dyno.ClearButton = object("Graph Pannel/Clear Button");
    dyno.CloseButton = object("Graph Pannel/Close Button");
    // GraphPannel is assigned only after AddComponent, so an Awake that ran during that call would
    // have found it null; hiding here covers that case.
    dyno.Show(dyno.GraphPannel, false);
    return &dyno;
}

void DynoGraphManager::Awake() {
    isRecording = false;
    currentTime = 0.f;
    currentChartPosition = 0.f;
    Show(GraphPannel, false);
}

void DynoGraphManager::Start() {
    WireClick(StartButton, [this] { OnStartRecord(); });
    WireClick(PauseButton, [this] { OnPauseRecord(); });
    WireClick(ClearButton, [this] { OnClearRecord(); });
    WireClick(ToggleButton, [this] { isOpen() ? CloseDynoGraph() : OpenDynoGraph(); });
    WireClick(CloseButton, [this] { CloseDynoGraph(); });
}

bool DynoGraphManager::isOpen() const { return GraphPannel && GraphPannel->activeSelf(); }

void DynoGraphManager::OpenDynoGraph() {
    Show(GraphPannel, true);
    RefreshFunctionButton();
}

// Only hides the panel: isRecording stays as it was, so a running recording goes on unseen.
void DynoGraphManager::CloseDynoGraph() { Show(GraphPannel, false); }

void DynoGraphManager::RefreshFunctionButton() {
    Show(StartButton, !isRecording);
    Show(ClearButton, !isRecording);
    Show(PauseButton, isRecording);
}

void DynoGraphManager::OnStartRecord() {
    isRecording = true;
    RefreshFunctionButton();
}

void DynoGraphManager::OnPauseRecord() {
    isRecording = false;
    RefreshFunctionButton();
}

void DynoGraphManager::OnClearRecord() {
    ClearChart(ForceChart);
    ClearChart(SpeedChart);
    // A restart after clearing waits one full delay, while the very first recording samples at
    // once because Awake sets the countdown to 0.
    currentTime = RecordDelayTime;
    currentChartPosition = 0.f;
    // Nothing is left to clear, so the button stays hidden until RefreshFunctionButton next runs,
    // for instance on the next pause.
    Show(ClearButton, false);
}

void DynoGraphManager::Update() {
    // Waits for a bike rather than for the scene, and drops the flag first so that this happens
    // once.
    if (openWithRace && SampledBike()) {
        openWithRace = false;
        OpenDynoGraph();
        OnStartRecord();
    }
    const Input& input = scene().System<Input>();
    if (isRecording) {
        // The frame that samples does not count down. With a delay of 0.05 and frames of 0.02 the
        // clock reads 0.05, 0.03, 0.01, -0.01, and the fourth frame after the last sample takes
        // the next one.
        if (currentTime <= 0.f) {
            currentTime = RecordDelayTime;
            Sample();
            // Moves on only after both charts have had their point, so force and speed share one
            // horizontal position.
            currentChartPosition += kChartStep;
        } else {
            currentTime -= time().deltaTime;
        }
        if (input.GetKeyUp(KeyCode::KeypadEnter)) {
            isRecording = false;
            RefreshFunctionButton();
        }
    } else {
        // The two branches exclude each other, so one release of the key cannot stop and restart
        // the recording in the same frame. The keys work with the panel closed too.
        if (input.GetKeyUp(KeyCode::KeypadEnter)) {
            isRecording = true;
            RefreshFunctionButton();
        }
        if (input.GetKeyUp(KeyCode::Clear)) OnClearRecord();
    }
}

XeController* DynoGraphManager::SampledBike() const {
    // A set sampleSource decides alone: if it returns null there is no fallback to the player's
    // bike.
    if (sampleSource) return sampleSource();
    const PlayerController* player = PlayerController::Instance;
    return player ? player->Out_XeController() : nullptr;
}

// One step of the clock: the bike's force and speed at this position. Between races (no
// bike) the clock runs on and nothing is added.
void DynoGraphManager::Sample() {
    const XeController* bike = SampledBike();
    if (!bike) return;
    SetChart(ForceChart, bike->currentForce);
    SetChart(SpeedChart, bike->currentSpeed);
}

void DynoGraphManager::SetChart(LineChart* lineChart, float value) {
    LineDataSet* set = lineChart ? lineChart->data(0) : nullptr;
    if (!set) return;
    // Removes one point before adding one, so a full chart holds its length: 240 points at steps
    // of 0.01 span 2.39. Lowering MaxChartIndex later does not shorten a chart that is already
    // longer.
    if (set->EntryCount() >= MaxChartIndex) set->RemoveFirst();
    set->AddEntry({currentChartPosition, value});
    lineChart->NotifyDataSetChanged();
}

void DynoGraphManager::ClearChart(LineChart* lineChart) {
    LineDataSet* set = lineChart ? lineChart->data(0) : nullptr;
    if (!set) return;
    set->Clear();
    lineChart->NotifyDataSetChanged();
}

RL_REGISTER_COMPONENT(DynoGraphManager)

}  // namespace rl
