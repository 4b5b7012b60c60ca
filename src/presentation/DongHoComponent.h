#pragma once
// The race screen's instrument cluster for the own bike: gear, speed, the RPM bar and its
// needle, the launch bar whose colour runs from red to yellow-green with the over-rev, the
// wheelie points, and how much of the track each rider has covered.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Types.h"

namespace rl {

class GameObject;
class RectTransform;
class Slider;
class Text;
class UiImage;

class DongHoComponent : public Component, public SceneInstance<DongHoComponent> {
    RL_COMPONENT(DongHoComponent)
public:
    Text* currentGearText = nullptr;
    Text* speedText = nullptr;
    Slider* RpmSlider = nullptr;  // its object's animator gets "rpm"
    RectTransform* KimRect = nullptr;
    Slider* DebaPowerSlider = nullptr;
    UiImage* DebaPowerSliderFillImage = nullptr;
    Text* RacePointText = nullptr;
    GameObject* MineJourneySlider = nullptr;
    GameObject* OcJourneySlider = nullptr;
    float kimZrotation = 0.f;
    float trackDistance = 0.f;
    int32_t gear = 0;
    float speed = 0.f;
    float rpmValue = 0.f;  // hundreds of RPM
    float phanTramOverflowValue = 0.f;
    float wheeliePointValue = 0.f;
    float mineJourneyValue = 0.f;
    float ocJourneyValue = 0.f;  // written by the opponent's controller

    // Set-up for a race: the opponent's bar only when there is an opponent.
    void RefreshUI();
    // After every frame's updates while the race screen plays.
    void SetUI();

    // The needle angle for an RPM in hundreds: 45 degrees at 0, -225 at 10000, and on beyond.
    static float NeedleAngle(float rpmHundreds) { return rpmHundreds * -270.f / 100.f + 45.f; }
    // The launch bar's fill: fully saturated hue 0.25 x the over-rev share (red at 0).
    static Vec4 LaunchBarColour(float overflow);

    template <class V>
    void Fields(V& v) {
        v("currentGearText", currentGearText);
        v("speedText", speedText);
        v("RpmSlider", RpmSlider);
        v("KimRect", KimRect);
        v("DebaPowerSlider", DebaPowerSlider);
        v("DebaPowerSliderFillImage", DebaPowerSliderFillImage);
        v("RacePointText", RacePointText);
        v("MineJourneySlider", MineJourneySlider);
        v("OcJourneySlider", OcJourneySlider);
    }
};

}  // namespace rl
