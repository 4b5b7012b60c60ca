/*
 * Blends weighted pose offsets onto target transforms. Evaluate sums the controller's shared poses
 * and those of the current state into one goal per target path, moves each target's offset toward
 * its goal, and writes rest pose plus offset. The entries in rest_ outlive state and controller
 * changes, which is what lets dropped targets ease back.
 */
#include "platform/core/Scene.h"
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"

namespace rl {

void Animator::Awake() {
    // A state already chosen through Play is kept; SetController empties the name first to get the
    // default.
    if (currentState_.empty()) {
        if (!controller.defaultState.empty() && HasState(controller.defaultState)) {
            currentState_ = controller.defaultState;
        } else if (!controller.states.empty()) {
            currentState_ = controller.states.front().name;
        }
    }
}

bool Animator::HasState(const std::string& stateName) const {
    for (const AnimatorState& s : controller.states)
        if (s.name == stateName) return true;
    return false;
}

bool Animator::Play(const std::string& stateName) {
    if (!HasState(stateName)) {
        Log::Error("Animator on '" + name() + "': controller '" + controller.name + "' has no state '" + stateName +
                   "'");
        return false;
    }
    currentState_ = stateName;
    return true;
}

bool Animator::GetBool(const std::string& key) const {
    auto it = bools_.find(key);
    return it != bools_.end() && it->second;
}

float Animator::GetFloat(const std::string& key) const {
    auto it = floats_.find(key);
    return it != floats_.end() ? it->second : 0.f;
}

void Animator::SetController(const AnimatorController& newController) {
    controller = newController;
    currentState_.clear();
    Awake();
}

float Animator::ParameterValue(const std::string& key) const {
    // A float hides a bool of the same name, and an unset parameter reads as 0.
    if (auto f = floats_.find(key); f != floats_.end()) return f->second;
    if (auto b = bools_.find(key); b != bools_.end()) return b->second ? 1.f : 0.f;
    return 0.f;
}

Transform* Animator::Resolve(const std::string& path) const {
    Transform& base = root ? *root : transform();
    return base.Find(path);
}

void Animator::AddPoses(const std::vector<AnimatorPose>& poses, std::map<std::string, Goal>& goals) const {
    for (const AnimatorPose& p : poses) {
        float w = p.parameter.empty() ? 1.f : InverseLerp(p.from, p.to, ParameterValue(p.parameter));
        if (p.period > 0.f) {
            const double cycles = clock_ / double(p.period) + double(p.phase);
            // Swings from 0 to 1 and back over a period: with phase 0, a quarter of the way gives
            // 0.5 and halfway gives 1.
            w *= 0.5f - 0.5f * float(std::cos(2.0 * double(kPi) * cycles));
        }
        // A path met for the first time starts from a zero goal, so poses that share a target add
        // up, shared and state poses alike.
        Goal& g = goals[p.target];
        g.position += p.position * w;
        g.rotation += p.rotation * w;
    }
}

void Animator::Evaluate(float dt) {
    // Without its skeleton description a humanoid controller leaves the bones to others (a rig).
    if (controller.humanoid && avatar.empty()) return;
    clock_ += double(dt);

    std::map<std::string, Goal> goals;
    AddPoses(controller.poses, goals);
    for (const AnimatorState& s : controller.states)
        if (s.name == currentState_) AddPoses(s.poses, goals);

    // Targets met for the first time keep their authored pose as the rest pose.
    for (const auto& [path, goal] : goals) {
        // The pose is read only once: later it already contains our offsets, and reading it again
        // would pile them up.
        if (rest_.count(path)) continue;
        if (Transform* t = Resolve(path)) rest_[path] = Rest{t->localPosition(), t->localRotation(), {}, {}};
    }

    // The same at any frame rate: smoothing 8 and dt 0.1 close 1 - e^-0.8, about 55% of the gap,
    // as do two steps of 0.05.
    const float k = smoothing > 0.f ? 1.f - std::exp(-smoothing * std::max(dt, 0.f)) : 1.f;
    for (auto& [path, rest] : rest_) {
        Transform* t = Resolve(path);
        if (!t) continue;
        // Stays zero when nothing drives this path now, so its offset fades out.
        Goal goal;
        if (auto g = goals.find(path); g != goals.end()) goal = g->second;
        rest.offsetPosition += (goal.position - rest.offsetPosition) * k;
        rest.offsetRotation += (goal.rotation - rest.offsetRotation) * k;
        t->setLocalPosition(rest.position + rest.offsetPosition);
        t->setLocalRotation(rest.rotation * EulerToQuat(rest.offsetRotation));
    }
}

void Animator::Update() {
    if (!scene().presentationCulled()) Evaluate(time().deltaTime);
}

RL_REGISTER_COMPONENT(Animator)

}  // namespace rl
