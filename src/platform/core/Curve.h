#pragma once
// Keyed float curve for tuning data (torque, grip, drag by speed...). Segments are cubic
// Hermite splines, ends are held flat, and an infinite tangent on either side turns a
// segment into a step.
#include <vector>

namespace rl {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

class Curve {
public:
    Curve();
    // Keys may come in any order; equal times keep the order given.
    explicit Curve(std::vector<Keyframe> keys);

    // One key: the same value at every time.
    static Curve Constant(float v);
    // Straight line from (t0, v0) to (t1, v1), held flat outside that span.
    static Curve Linear(float t0, float v0, float t1, float v1);

    // Allocation-free; called from the physics step.
    float Evaluate(float x) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    // Inserts after any keys already at the same time, keeping the keys sorted.
    void AddKey(Keyframe k);
    bool empty() const { return keys_.empty(); }

    template <class V>
    void Fields(V& v) {
        v("keys", keys_);
        // Authored files may list keys out of order; Evaluate relies on them being sorted.
        SortKeys();
    }

private:
    void SortKeys();

    std::vector<Keyframe> keys_;
};

}  // namespace rl
