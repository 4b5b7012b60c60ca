#pragma once
// The tuning panel: a force chart and a speed chart of the player's bike, recorded live
// during a race. While recording, a clock steps the charts' horizontal position every
// RecordDelayTime seconds and each step adds one sample of the bike's engine force and
// speed; each chart keeps at most MaxChartIndex points. Keypad Enter starts and pauses, the
// Clear key clears.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class Scene;
class LineChart;
class XeController;

class DynoGraphManager : public Component, public SceneInstance<DynoGraphManager> {
    RL_COMPONENT(DynoGraphManager)
public:
    static constexpr float kChartStep = 0.01f;  // horizontal position added at every step

    GameObject* GraphPannel = nullptr;
    float RecordDelayTime = 0.05f;
    int MaxChartIndex = 240;
    bool isRecording = false;
    float currentTime = 0.f;
    float currentChartPosition = 0.f;
    LineChart* ForceChart = nullptr;
    LineChart* SpeedChart = nullptr;
    GameObject* StartButton = nullptr;
    GameObject* PauseButton = nullptr;
    GameObject* ClearButton = nullptr;
    // The race screen's button that opens and closes the panel, and the panel's close button.
    GameObject* ToggleButton = nullptr;
    GameObject* CloseButton = nullptr;
    // Open the panel and record from the first race on (`revline --dyno`).
    bool openWithRace = false;

    static constexpr const char* kPanelTemplate = "Interface/Dyno Graph";
    // The scene's panel; in a scene without one, the panel's template with a manager on it.
    static DynoGraphManager* EnsureIn(Scene& scene);

    void Awake() override;
    void Start() override;
    void Update() override;

    void OpenDynoGraph();
    void CloseDynoGraph();
    void OnStartRecord();
    void OnPauseRecord();
    void OnClearRecord();
    bool isOpen() const;

    // The bike the charts follow; none: the local player's bike of the race, if any.
    std::function<XeController*()> sampleSource;

    // Appends (currentChartPosition, value), dropping the oldest point at the bound.
    void SetChart(LineChart* lineChart, float value);
    static void ClearChart(LineChart* lineChart);

    template <class V>
    void Fields(V& v) {
        v("GraphPannel", GraphPannel);
        v("RecordDelayTime", RecordDelayTime);
        v("MaxChartIndex", MaxChartIndex);
        v("isRecording", isRecording);
        v("currentTime", currentTime);
        v("currentChartPosition", currentChartPosition);
        v("ForceChart", ForceChart);
        v("SpeedChart", SpeedChart);
        v("StartButton", StartButton);
        v("PauseButton", PauseButton);
        v("ClearButton", ClearButton);
        v("ToggleButton", ToggleButton);
        v("CloseButton", CloseButton);
        v("openWithRace", openWithRace);
    }

private:
    static void Show(GameObject* object, bool visible);
    void RefreshFunctionButton();
    void Sample();
    XeController* SampledBike() const;
};

}  // namespace rl
