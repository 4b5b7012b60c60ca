#pragma once
// A small procedural animator. It holds named states and bool / float parameters, and drives
// a few target transforms away from their authored local poses: each pose entry adds a local
// position and rotation offset to one target, weighted by a parameter (and, for idle motion,
// by a slow oscillation). The summed offsets are approached smoothly, so a parameter that
// flips moves its targets over a fraction of a second instead of snapping.
//
// The controller (states and poses) is data, written in templates; swapping it replaces what
// the animator does, and targets the new controller leaves alone ease back to their rest pose.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

// One offset of one target. weight = InverseLerp(from, to, parameter value) — a bool reads
// as 0 or 1, so from 1 to 0 means "while false" — times the oscillation when period > 0.
struct AnimatorPose {
    std::string target;     // path of names from the animator's root
    std::string parameter;  // empty: always full weight
    float from = 0.f;
    float to = 1.f;
    Vec3 position{0.f};     // local offset at full weight
    Vec3 rotation{0.f};     // local Euler offset at full weight, degrees
    float period = 0.f;     // seconds of one back-and-forth; 0: no oscillation
    float phase = 0.f;      // 0..1 share of a period

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("parameter", parameter);
        v("from", from);
        v("to", to);
        v("position", position);
        v("rotation", rotation);
        v("period", period);
        v("phase", phase);
    }
};

struct AnimatorState {
    std::string name;
    std::vector<AnimatorPose> poses;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("poses", poses);
    }
};

struct AnimatorController {
    std::string name;
    // A humanoid controller poses a skeleton only while the animator has an avatar.
    bool humanoid = false;
    std::string defaultState;         // empty: the first state
    std::vector<AnimatorPose> poses;  // applied in every state
    std::vector<AnimatorState> states;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("humanoid", humanoid);
        v("defaultState", defaultState);
        v("poses", poses);
        v("states", states);
    }
};

class Animator : public Component {
    RL_COMPONENT(Animator)
public:
    AnimatorController controller;
    std::string avatar;            // the skeleton description a humanoid controller needs
    Transform* root = nullptr;     // pose targets are named from here; none: this object
    float smoothing = 8.f;         // how fast poses are approached, per second

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("avatar", avatar);
        v("root", root);
        v("smoothing", smoothing);
    }

    // Switches to a named state; an unknown name logs one line and keeps the current state.
    bool Play(const std::string& stateName);
    const std::string& currentState() const { return currentState_; }
    bool HasState(const std::string& stateName) const;

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    // Replaces the states and poses and plays the new default state.
    void SetController(const AnimatorController& newController);

    // Runs the pose blend for dt seconds (Update calls it with the frame time).
    void Evaluate(float dt);

    void Awake() override;
    void Update() override;

private:
    struct Rest {
        Vec3 position{0.f};
        Quat rotation = IdentityQuat();
        Vec3 offsetPosition{0.f};  // the offsets in effect
        Vec3 offsetRotation{0.f};
    };
    struct Goal {
        Vec3 position{0.f};
        Vec3 rotation{0.f};
    };
    Transform* Resolve(const std::string& path) const;
    float ParameterValue(const std::string& name) const;
    void AddPoses(const std::vector<AnimatorPose>& poses, std::map<std::string, Goal>& goals) const;

    std::string currentState_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    // Every target ever driven, by path (found again each frame, so a target that goes away
    // is simply skipped), with its authored pose.
    std::map<std::string, Rest> rest_;
    double clock_ = 0.0;
};

}  // namespace rl
