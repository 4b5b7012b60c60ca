#pragma once
// The SETTINGS screen of the play menu (beside GRAPHICS): music and effects volume,
// vibration, the launch hints and the race keys. Every change is in force and saved at once;
// the back arrow (or B, or Escape) closes it. Lives on the mode selection: when that goes,
// so does this screen.
#include <array>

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
    static constexpr int kKeyRows = 5;
    void Build();
    void Refresh();
    void Change(const GameSettings& settings);
    void StepVolume(float GameSettings::*volume, float by);
    void ListenForKey(int row);
    void ReadRebindKey();
    static std::string* KeyOf(GameSettings& settings, int row);

    Text* musicText_ = nullptr;
    Text* effectsText_ = nullptr;
    Text* vibrationText_ = nullptr;
    Text* hintsText_ = nullptr;
    std::array<Text*, kKeyRows> keyTexts_{};
    int listeningRow_ = -1;  // the race key waiting for its new key
    bool couldChangeState_ = true;
};

}  // namespace rl
