#pragma once
// Puts a catalogue bike with its rider in a scene and holds its inputs steady, so a scene can
// show a skin standing, riding, on the throttle or up on the rear wheel without a drivetrain.
// Used by the skin preview scene; a race never has one.
#include <cstdint>

#include "economy/RacerSkinInformation.h"
#include "platform/core/Component.h"

namespace rl {

class XeSkinLoader;

class SkinPreviewRider : public Component {
    RL_COMPONENT(SkinPreviewRider)
public:
    XeSkinLoader* loader = nullptr;  // none: the first one among this object's children
    int32_t xeIndex = 0;
    int32_t skinIndex = 0;
    bool withRider = true;
    RacerSkinInformation racer;
    float pitch = 0.f;  // degrees the bike is lifted about its rear axle (a wheelie)

    // Held inputs.
    float phanTramRPM = 0.f;
    bool isTangGa = false;
    bool isBrake = false;
    float wheeliePower = 0.f;
    float moveSpeed = 0.f;
    float RearFrictionValue = 1.f;
    bool isUpStandWheelie = false;

    template <class V>
    void Fields(V& v) {
        v("loader", loader);
        v("xeIndex", xeIndex);
        v("skinIndex", skinIndex);
        v("withRider", withRider);
        v("racer", racer);
        v("pitch", pitch);
        v("phanTramRPM", phanTramRPM);
        v("isTangGa", isTangGa);
        v("isBrake", isBrake);
        v("wheeliePower", wheeliePower);
        v("moveSpeed", moveSpeed);
        v("RearFrictionValue", RearFrictionValue);
        v("isUpStandWheelie", isUpStandWheelie);
    }

    void Start() override;
    void Update() override;
};

}  // namespace rl
