/*
 * Feeds timed inputs to the XeController on the same object. Events come from SetScript or,
 * failing that, from the script text parsed in Start. FixedUpdate applies the events that are due
 * and then runs the drivetrain with the held values, while Update does the automatic up-shifts.
 */
#include "app/ScriptedRider.h"

#include "physics/StandardEngineSO.h"
#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"

namespace rl {

void ScriptedRider::SetScript(std::vector<DrivetrainInput> events) {
    events_ = std::move(events);
    // Set even for an empty list, so Start does not parse the script text over it.
    haveEvents_ = true;
    next_ = 0;
}

void ScriptedRider::Start() {
    xe_ = GetComponent<XeController>();
    if (!xe_) {
        Log::Error("ScriptedRider on '" + name() + "' has no XeController to drive");
        return;
    }
    if (!xe_->isInitialised() && !engine.empty()) {
        if (auto record = StandardEngineSO::Load(engine)) xe_->KhoiTaoEngine(record->engineOption());
    }
    if (!haveEvents_) {
        const std::string text = script.rfind("builtin:", 0) == 0 ? BuiltinDrivetrainScript(script.substr(8)) : script;
        std::string error;
        if (auto parsed = ParseDrivetrainScript(text, name() + " script", error)) {
            SetScript(std::move(*parsed));
        } else {
            Log::Error(error);
        }
    }
}

void ScriptedRider::FixedUpdate() {
    if (!xe_) return;
    // The clock is taken to stand at the end of the step. With steps of 0.02 and a clock of 0.52
    // the step began at 0.50, so an event at 0.5 applies now; the small margin absorbs rounding.
    // Events must be in time order, because the loop stops at the first later one.
    const double stepStart = time().fixedTime - time().fixedDeltaTime;
    while (next_ < events_.size() && events_[next_].time <= stepStart + 1e-6) Apply(events_[next_++]);
    xe_->OnChay(clutch_, throttle_, brake_, slider_, 0.f);
}

void ScriptedRider::Update() {
    // Like the rider controller's automatic up-shift: manual gearboxes only, at the ceiling.
    if (!xe_ || !autoShift_ || xe_->engineOption.engineProperties().tranmissionType() != TranmissionType::Manual) return;
    if (xe_->CurrentGear < xe_->engineOption.gearLength() && xe_->PhanTramRPM >= 0.99f) {
        xe_->UpGear();
        xe_->OutputRPMcaculate(clutch_, throttle_);
    }
}

// Pedals and slider only change held values, which act at the next OnChay; gear shifts act on the
// controller at once.
void ScriptedRider::Apply(const DrivetrainInput& in) {
    using K = DrivetrainInput::Kind;
    switch (in.kind) {
        case K::Clutch: clutch_ = in.value != 0.f; break;
        case K::Throttle: throttle_ = in.value != 0.f; break;
        case K::Brake: brake_ = in.value != 0.f; break;
        case K::Slider: slider_ = in.value; break;
        case K::ShiftUp: xe_->UpGear(); break;
        case K::ShiftDown: xe_->DownGear(); break;
        case K::AutoShift: autoShift_ = in.value != 0.f; break;
    }
}

RL_REGISTER_COMPONENT(ScriptedRider)

}  // namespace rl
