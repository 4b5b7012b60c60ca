#pragma once
// The start lamps and the shift point read without telling red from green: the green lamps
// carry "GO", and at the red line a "SHIFT" plate lights over the gear number (a word in a
// place of its own, not only a colour).
#include "platform/core/Component.h"

namespace rl {

class GameObject;
class GamePlayCanvasManager;

class SignalCues : public Component {
    RL_COMPONENT(SignalCues)
public:
    static constexpr float kShiftAt = 0.85f;  // RPM fraction, as the launch hints use
    static constexpr const char* kGoText = "GO";
    static constexpr const char* kShiftText = "SHIFT";

    GameObject* ShiftPlate = nullptr;

    static SignalCues& AttachTo(GamePlayCanvasManager& screen);
    void Update() override;

    template <class V>
    void Fields(V&) {}

private:
    void MarkGreenLamps(GamePlayCanvasManager& screen);
};

}  // namespace rl
