#pragma once
// Short rumbles for the game's big moments (a gear change, the over-rev, a fall): on the pad
// when one is in use and can rumble, otherwise the device's own vibration where it has one
// (a phone's, also while it rides with a pad that cannot rumble). Each platform plugs in what it can do; with nothing plugged in a pulse is
// only counted. The player can switch them off in the settings.
#include <functional>

#include "platform/core/Scene.h"

namespace rl {

class Haptics : public SceneSystem {
public:
    explicit Haptics(Scene&) {}

    // strength 0..1, milliseconds; true when the hardware took it.
    using Backend = std::function<bool(float strength, int milliseconds)>;
    void setPadBackend(Backend backend) { pad_ = std::move(backend); }
    void setDeviceBackend(Backend backend) { device_ = std::move(backend); }

    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // `padInUse`: the player rides with the pad now (a pad that rumbles does, the phone stays still).
    void Pulse(float strength, int milliseconds, bool padInUse);

    // Pulses asked for while switched on, and those the hardware took: for tests and the log.
    int pulsesAsked() const { return asked_; }
    int pulsesSent() const { return sent_; }
    float lastStrength() const { return lastStrength_; }

private:
    Backend pad_, device_;
    bool enabled_ = true;
    int asked_ = 0, sent_ = 0;
    float lastStrength_ = 0.f;
};

}  // namespace rl
