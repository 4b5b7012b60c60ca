#pragma once
// Short rumbles for the player's own bike: a gear change, the over-rev and a fall. On the pad
// while the player rides with one, otherwise the device's vibration (a phone's); the settings
// can switch both off (Haptics).
#include "platform/core/Component.h"

namespace rl {

class GamePlayCanvasManager;

class RaceHaptics : public Component {
    RL_COMPONENT(RaceHaptics)
    static constexpr float kGearStrength = 0.35f;
    static constexpr int kGearMs = 90;
    static constexpr float kOverRevStrength = 0.6f;
    static constexpr int kOverRevMs = 220;
    static constexpr float kFallStrength = 1.f;
    static constexpr int kFallMs = 450;

    static RaceHaptics& AttachTo(GamePlayCanvasManager& screen);
    void Update() override;

    template <class V>
    void Fields(V&) {}

private:
    const void* rider_ = nullptr;  // the rider last seen: a new one starts fresh
    int gear_ = 0;
    bool overRev_ = false;
    bool fallen_ = false;
};

}  // namespace rl
