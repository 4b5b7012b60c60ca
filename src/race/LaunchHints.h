#pragma once
// The first races teach themselves: until the player has won a race, short hints point at the
// control that matters now (hold CLUTCH, hold GAS, watch the lamps, let go at green, GEAR + at
// the red line). Each goes as soon as the player does it, or after a few seconds; SKIP turns
// them off (SETTINGS turns them back on).
#include <array>
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class GamePlayCanvasManager;
class RectTransform;
class Text;

class LaunchHints : public Component {
    RL_COMPONENT(LaunchHints)
public:
    enum class Hint { None, HoldClutch, HoldGas, WatchLamps, ReleaseAtGreen, GearAtRedLine, Count };
    static constexpr float kHintSeconds = 6.f;   // a hint the player ignores gives way after this
    static constexpr float kRedLine = 0.85f;     // RPM fraction where GEAR + is due

    GameObject* HintPannel = nullptr;
    Text* HintText = nullptr;
    GameObject* SkipButton = nullptr;
    Hint shown = Hint::None;

    static LaunchHints& AttachTo(GamePlayCanvasManager& screen);
    static const char* TextOf(Hint hint);
    // Hints are due on this profile: on in the settings, and no race won yet.
    bool Wanted() const;
    void OnSkipButton();

    void Update() override;

    template <class V>
    void Fields(V&) {}

private:
    void Build();
    Hint Due() const;
    void Show(Hint hint);
    void NoteWin();
    void MarkDone();

    const void* rider_ = nullptr;  // a new rider (a restart) starts the hints over
    std::array<bool, size_t(Hint::Count)> done_{};
    float shownFor_ = 0.f;
    int startGear_ = 0;
};

}  // namespace rl
