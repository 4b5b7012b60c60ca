#pragma once
// The graphic settings screen of the play menu and the one place that puts the chosen
// quality in force (anti-aliasing, the menu's post-processing, shadows, frame-rate target).
// The toggles only change the screen; Apply stores it into the current record, Reset goes
// back to the defaults at once. The record lives in the loaded asset until the game closes.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class Slider;
class Toggle;
struct GraphicSetting;

class GraphicSettingManager : public Component, public SceneInstance<GraphicSettingManager> {
    RL_COMPONENT(GraphicSettingManager)
public:
    static constexpr int kTargetFrameRate = 120;
    static constexpr int kAntiAliasingSamples = 2;

    Toggle* FullmeshRender_On = nullptr;
    Toggle* FullmeshRender_Off = nullptr;
    Slider* RenderDistanceSlider = nullptr;
    Toggle* AA_On = nullptr;
    Toggle* AA_Off = nullptr;
    Toggle* Shadow_On = nullptr;
    Toggle* Shadow_Off = nullptr;
    Toggle* PP_On = nullptr;
    Toggle* PP_Off = nullptr;
    std::vector<GameObject*> postProcessingGroup;
    GameObject* ResetButton = nullptr;
    GameObject* ApplyButton = nullptr;

    void Start() override;

    void ApplyQuality();
    void SetUItoCurrentSetting();
    void RefreshUI() { SetUItoCurrentSetting(); }

    void EnableFullMeshRender();
    void DisableFullMeshRender();
    void EnableAntiAliasing();
    void DisableAntiAliasing();
    void EnableShadow();
    void DisableShadow();
    void EnablePostProcessing();
    void DisablePostProcessing();

    void OnResetButton();
    void OnApplyButton();

    template <class V>
    void Fields(V& v) {
        v("FullmeshRender_On", FullmeshRender_On);
        v("FullmeshRender_Off", FullmeshRender_Off);
        v("RenderDistanceSlider", RenderDistanceSlider);
        v("AA_On", AA_On);
        v("AA_Off", AA_Off);
        v("Shadow_On", Shadow_On);
        v("Shadow_Off", Shadow_Off);
        v("PP_On", PP_On);
        v("PP_Off", PP_Off);
        v("postProcessingGroup", postProcessingGroup);
        v("ResetButton", ResetButton);
        v("ApplyButton", ApplyButton);
    }

private:
    // The select sound, then `on` checked and `off` cleared.
    void SetPair(Toggle* on, Toggle* off);
    static void ShowPair(Toggle* on, Toggle* off, bool value);
    static bool IsOn(const Toggle* toggle, bool fallback);
};

}  // namespace rl
