#pragma once
// The SETTINGS screen of the play menu (beside GRAPHICS): music and effects volume,
// vibration, the launch hints, and the five race actions' keys and pad controls (tap one, then
// press the new key or pad button; one another action had swaps over). Every change is in
// force and saved at once; the back arrow (or B, or Escape) closes it. Lives on the mode
// selection: when that goes, so does this screen.
#include <array>
#include <string>

#include "economy/GameSettings.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class Text;

class SettingsCanvasController : public Component, public SceneInstance<SettingsCanvasController> {
    RL_COMPONENT(SettingsCanvasController)
    GameObject* SettingsButton = nullptr;  // on the mode selection
    GameObject* SettingsPannel = nullptr;  // made at start, over the play menu

    // Texts of the screen.
    static constexpr const char* kPressAKey = "PRESS A KEY";
    static constexpr const char* kPressAButton = "PRESS A BUTTON";

    void Open();
    void Close();
    bool isOpen() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("SettingsButton", SettingsButton);
    }

private:
    static constexpr int kRows = 5;
    enum class Listen { None, Key, Pad };
    using Binding = std::string* (*)(GameSettings&, int);

    void Build();
    void BuildBindings(GameObject& card, float top);
    void Refresh();
    void Change(const GameSettings& settings);
    void StepVolume(float GameSettings::*volume, float by);
    void ListenFor(Listen what, int row);
    void StopListening();
    void ReadRebind();
    void Rebind(Binding of, int row, const std::string& name);
    void ReleaseFocusCapture();
    static std::string* KeyOf(GameSettings& settings, int row);
    static std::string* PadOf(GameSettings& settings, int row);

    Text* musicText_ = nullptr;
    Text* effectsText_ = nullptr;
    Text* vibrationText_ = nullptr;
    Text* hintsText_ = nullptr;
    Text* statusText_ = nullptr;  // what a binding waits for, or what it swapped
    std::array<Text*, kRows> keyTexts_{};
    std::array<Text*, kRows> padTexts_{};
    Listen listening_ = Listen::None;
    int listeningRow_ = -1;       // the race action waiting for its new key or pad control
    long long listenFrame_ = -1;  // the press that asked is not the answer
    long long captureUntil_ = -1; // the answer is not a menu press either
    bool couldChangeState_ = true;
};

}  // namespace rl
