/*
 * Links a component to its owning object and that object's scene. Lookups such as the name, tag
 * and time are forwarded to the owner and need an attached component, whereas the enabling and
 * routine methods check for an owner first. Delayed and repeating calls are built as routines, so
 * they pass through the same start check.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace rl {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }
const FrameTime& Component::time() const { return owner_->scene().time(); }

// Without an owner only the flag is stored; otherwise the scene is told once the new value is in
// place.
void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (owner_) owner_->scene().RefreshComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return owner_ && enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

// A refused start logs an error and returns 0. The component's own enabled flag isn't checked.
RoutineId Component::StartRoutine(Routine routine) {
    if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) {
        Log::Error("a routine cannot start on '" + (owner_ ? owner_->name() : std::string("?")) +
                   "': the object is inactive or destroyed");
        return 0;
    }
    return scene().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (owner_) scene().routines().Stop(id);
}

void Component::StopAllRoutines() {
    if (owner_) scene().routines().StopAll(this);
}

RoutineId Component::Invoke(float seconds, std::function<void()> action) {
    return StartRoutine(DelayedCall(seconds, std::move(action)));
}

RoutineId Component::InvokeRepeating(float firstDelay, float interval, std::function<void()> action) {
    return StartRoutine(RepeatingCall(firstDelay, interval, std::move(action)));
}

}  // namespace rl
