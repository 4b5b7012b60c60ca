#pragma once
// A rider with no hands: plays a script of timed inputs into the bike's drivetrain, one
// physics step at a time, and shifts up at the rev ceiling when told to. Used by the
// headless demo scene and the drivetrain tool.
#include <string>
#include <vector>

#include "app/DrivetrainSim.h"
#include "platform/core/Component.h"

namespace rl {

class XeController;

class ScriptedRider : public Component {
    RL_COMPONENT(ScriptedRider)
    // Script text, or "builtin:<name>"; read at Start unless SetScript gave the events.
    std::string script;
    // Engine asset to set the bike up with at Start, when it has none yet.
    std::string engine;

    void SetScript(std::vector<DrivetrainInput> events);
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("script", script);
        v("engine", engine);
    }

private:
    void Apply(const DrivetrainInput& in);

    XeController* xe_ = nullptr;
    std::vector<DrivetrainInput> events_;
    bool haveEvents_ = false;
    size_t next_ = 0;
    bool clutch_ = false, throttle_ = false, brake_ = false, autoShift_ = false;
    float slider_ = 0.f;
};

}  // namespace rl
