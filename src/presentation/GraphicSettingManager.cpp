/*
 * Keeps three things in step: the toggles on the screen, the current settings record and the
 * renderer's quality values. A click changes only the toggles, through SetPair. OnApplyButton
 * copies them into the record and OnResetButton refills the record with defaults; both then call
 * ApplyQuality, which reads the record and never the screen. SetUItoCurrentSetting goes the other
 * way, from record to screen.
 */
#include "presentation/GraphicSettingManager.h"

#include "frontend/PlayMainStateController.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "presentation/GraphicSettingSO.h"

namespace rl {

void GraphicSettingManager::Start() {
    auto wireToggle = [](Toggle* toggle, std::function<void()> action) {
        // Any click runs the pair's operation, so a click on the lit half keeps it lit.
        if (toggle) toggle->onValueChanged.AddListener([action = std::move(action)](bool) { action(); });
    };
    wireToggle(FullmeshRender_On, [this] { EnableFullMeshRender(); });
    wireToggle(FullmeshRender_Off, [this] { DisableFullMeshRender(); });
    wireToggle(AA_On, [this] { EnableAntiAliasing(); });
    wireToggle(AA_Off, [this] { DisableAntiAliasing(); });
    wireToggle(Shadow_On, [this] { EnableShadow(); });
    wireToggle(Shadow_Off, [this] { DisableShadow(); });
    wireToggle(PP_On, [this] { EnablePostProcessing(); });
    wireToggle(PP_Off, [this] { DisablePostProcessing(); });
    WireClick(ResetButton, [this] { OnResetButton(); });
    WireClick(ApplyButton, [this] { OnApplyButton(); });
}

// Can be called without the screen having been used, since it needs only the record. Without a
// record the quality in force stays untouched. Full mesh rendering and render distance are not
// passed on here.
void GraphicSettingManager::ApplyQuality() {
    auto settings = GraphicSettingSO::GetLocalFile();
    if (!settings) return;
    const GraphicSetting& current = settings->CurrentGraphicSetting;
    QualitySettings& quality = scene().System<RenderWorld>().quality();
    // The record holds a yes or no, the renderer a sample count: on gives 2, off gives 0.
    quality.antiAliasing = current.AntiAliasing ? kAntiAliasingSamples : 0;
    // The showroom volumes sit on the cameras themselves, so the switch lives in the renderer too.
    quality.postProcessing = current.EnablePostProcessing;
    for (GameObject* object : postProcessingGroup)
        if (object) object->SetActive(current.EnablePostProcessing);
    quality.shadows = current.EnableShadow;
    // Not a player's choice: the same target is set whatever the record says.
    quality.targetFrameRate = kTargetFrameRate;
}

// --- the screen ------------------------------------------------------------------------------

bool GraphicSettingManager::IsOn(const Toggle* toggle, bool fallback) { return toggle ? toggle->isOn() : fallback; }

// Sets both halves from one value so that they cannot disagree. The silent setter matters: a
// notifying one would run the click handlers, with their sound, merely for showing the screen.
void GraphicSettingManager::ShowPair(Toggle* on, Toggle* off, bool value) {
    if (on) on->SetIsOnWithoutNotify(value);
    if (off) off->SetIsOnWithoutNotify(!value);
}

// Drops choices that were clicked but not applied. If anti-aliasing is off in the record and the
// player lit AA_On, this clears AA_On and lights AA_Off again.
void GraphicSettingManager::SetUItoCurrentSetting() {
    auto settings = GraphicSettingSO::GetLocalFile();
    if (!settings) return;
    const GraphicSetting& current = settings->CurrentGraphicSetting;
    ShowPair(FullmeshRender_On, FullmeshRender_Off, current.FullMeshRender);
    ShowPair(AA_On, AA_Off, current.AntiAliasing);
    ShowPair(Shadow_On, Shadow_Off, current.EnableShadow);
    ShowPair(PP_On, PP_Off, current.EnablePostProcessing);
    if (RenderDistanceSlider) RenderDistanceSlider->SetValueWithoutNotify(current.RenderDistance);
}

// Here `on` means the half to light, not the one that enables the feature: DisableShadow passes
// Shadow_Off first. The silent setters keep the click handler from triggering itself or its
// partner.
void GraphicSettingManager::SetPair(Toggle* on, Toggle* off) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
    if (on) on->SetIsOnWithoutNotify(true);
    if (off) off->SetIsOnWithoutNotify(false);
}

void GraphicSettingManager::EnableFullMeshRender() { SetPair(FullmeshRender_On, FullmeshRender_Off); }
void GraphicSettingManager::DisableFullMeshRender() { SetPair(FullmeshRender_Off, FullmeshRender_On); }
void GraphicSettingManager::EnableAntiAliasing() { SetPair(AA_On, AA_Off); }
void GraphicSettingManager::DisableAntiAliasing() { SetPair(AA_Off, AA_On); }
void GraphicSettingManager::EnableShadow() { SetPair(Shadow_On, Shadow_Off); }
void GraphicSettingManager::DisableShadow() { SetPair(Shadow_Off, Shadow_On); }
void GraphicSettingManager::EnablePostProcessing() { SetPair(PP_On, PP_Off); }
void GraphicSettingManager::DisablePostProcessing() { SetPair(PP_Off, PP_On); }

// --- the buttons -----------------------------------------------------------------------------

void GraphicSettingManager::OnResetButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->Play_CANCELmessengerButton();
    // The record must be reset first, because the two calls below both read it.
    if (auto settings = GraphicSettingSO::GetLocalFile()) settings->ResetToDefault();
    ApplyQuality();
    SetUItoCurrentSetting();
}

void GraphicSettingManager::OnApplyButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayStartButtonSound();
    if (auto settings = GraphicSettingSO::GetLocalFile()) {
        GraphicSetting& current = settings->CurrentGraphicSetting;
        // Only the On half is read, as the Off half mirrors it. A toggle missing from the screen
        // falls back to the stored value, so applying does not change that setting.
        current.FullMeshRender = IsOn(FullmeshRender_On, current.FullMeshRender);
        if (RenderDistanceSlider) current.RenderDistance = RenderDistanceSlider->value();
        current.AntiAliasing = IsOn(AA_On, current.AntiAliasing);
        current.EnableShadow = IsOn(Shadow_On, current.EnableShadow);
        current.EnablePostProcessing = IsOn(PP_On, current.EnablePostProcessing);
    }
    // Runs after the record is filled, otherwise the previous choices would be put in force.
    // Leaving for the mode selection happens even if no record was found.
    ApplyQuality();
    if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
}

RL_REGISTER_COMPONENT(GraphicSettingManager)

}  // namespace rl
