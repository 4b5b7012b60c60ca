#pragma once
// One entry of a bike's gear table: a speed as a fraction of the bike's top speed.
// Entry g is the top of gear g; entry g - 1 is where gear g starts to pull.
namespace rl {

class GearOption {
public:
    GearOption() = default;
    explicit GearOption(float speedScaleOnGear) : _speedScaleOnGear(speedScaleOnGear) {}

    float speedScaleOnGear() const { return _speedScaleOnGear; }

    template <class V>
    void Fields(V& v) {
        v("_speedScaleOnGear", _speedScaleOnGear);
    }

private:
    float _speedScaleOnGear = 0.f;
};

}  // namespace rl
