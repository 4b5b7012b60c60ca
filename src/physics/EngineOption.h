#pragma once
// A bike's engine record: forces, top speed, over-rev, clutch sensitivity, gear table, curves.
// A copy shares the curves, the gear table and the engine kind with its source (tuned copies
// change numbers only), so copying is cheap and a tuned copy never alters the catalogue.
#include <memory>
#include <vector>

#include "economy/EngineProperties.h"
#include "physics/GearOption.h"
#include "platform/core/Curve.h"

namespace rl {

using SharedCurve = std::shared_ptr<const Curve>;

class EngineOption {
public:
    EngineOption() = default;
    EngineOption(const EngineOption& other) = default;  // shallow: shared pointers are shared
    EngineOption& operator=(const EngineOption& other) = default;

    const EngineProperties& engineProperties() const;
    float TPS_Acceleration() const { return _TPS_Acceleration; }
    const SharedCurve& TPS_Acceleration_On_PhanTramRPM() const { return _TPS_Acceleration_On_PhanTramRPM; }
    const SharedCurve& RPMforOverflow() const { return _RPMforOverflow; }
    float MaxEngineForce() const { return _MaxEngineForce; }
    float MaxSpeed() const { return _MaxSpeed; }
    float OverflowDuration() const { return _OverflowDuration; }
    float CluthSetivity() const { return _CluthSetivity; }
    int gearLength() const { return _gearLength; }
    const std::vector<GearOption>& gearOption() const;
    const SharedCurve& WheelieTorqueOnForce() const { return _WheelieTorqueOnForce; }
    const SharedCurve& ForceScaleOnOverflow() const { return _ForceScaleOnOverflow; }
    const SharedCurve& OverflowReceiveOnGear() const { return _OverflowReceiveOnGear; }
    // The gear table entry's scale, 0 when the index is outside the table.
    float GearScale(int index) const;

    void AddForce(float v) { _MaxEngineForce += v; }
    void SetForce(float v) { _MaxEngineForce = v; }
    void AddMaxSpeed(float v) { _MaxSpeed += v; }
    void SetMaxSpeed(float v) { _MaxSpeed = v; }
    void AddOverflowDuration(float v) { _OverflowDuration += v; }
    void SetOverflowDuration(float v) { _OverflowDuration = v; }
    void AddCluthSentivity(float v) { _CluthSetivity += v; }
    void SetCluthSentivity(float v) { _CluthSetivity = v; }

    // The record's content problems (gear table size, non-positive durations), empty when sound.
    std::vector<std::string> Problems() const;

    SharedCurve LifeForceMap;
    SharedCurve GearForceMap;

    template <class V>
    void Fields(V& v) {
        v("_engineProperties", _engineProperties);
        v("_TPS_Acceleration", _TPS_Acceleration);
        v("_TPS_Acceleration_On_PhanTramRPM", _TPS_Acceleration_On_PhanTramRPM);
        v("_RPMforOverflow", _RPMforOverflow);
        v("_MaxEngineForce", _MaxEngineForce);
        v("_MaxSpeed", _MaxSpeed);
        v("_OverflowDuration", _OverflowDuration);
        v("_CluthSetivity", _CluthSetivity);
        v("LifeForceMap", LifeForceMap);
        v("GearForceMap", GearForceMap);
        v("_gearLength", _gearLength);
        v("_gearOptions", _gearOptions);
        v("_WheelieTorqueOnForce", _WheelieTorqueOnForce);
        v("_ForceScaleOnOverflow", _ForceScaleOnOverflow);
        v("_OverflowReceiveOnGear", _OverflowReceiveOnGear);
    }

private:
    std::shared_ptr<const EngineProperties> _engineProperties;
    float _TPS_Acceleration = 0.f;
    SharedCurve _TPS_Acceleration_On_PhanTramRPM;
    SharedCurve _RPMforOverflow;
    float _MaxEngineForce = 0.f;
    float _MaxSpeed = 0.f;
    float _OverflowDuration = 0.f;
    float _CluthSetivity = 0.f;
    int _gearLength = 0;
    std::shared_ptr<const std::vector<GearOption>> _gearOptions;
    SharedCurve _WheelieTorqueOnForce;
    SharedCurve _ForceScaleOnOverflow;
    SharedCurve _OverflowReceiveOnGear;

    friend class EngineOptionBuilder;
};

// Evaluates a possibly missing curve; a missing one reads as 0.
inline float Eval(const SharedCurve& curve, float x) { return curve ? curve->Evaluate(x) : 0.f; }

// Makes engine records in code (tests, tools); content comes from assets.
class EngineOptionBuilder {
public:
    EngineOptionBuilder& Properties(EngineProperties p);
    EngineOptionBuilder& Numbers(float tpsAcceleration, float maxEngineForce, float maxSpeed, float overflowDuration,
                                 float cluthSetivity);
    EngineOptionBuilder& Gears(std::vector<float> speedScales);  // entries 0..gearLength
    EngineOptionBuilder& Curves(Curve tpsOnRpm, Curve rpmForOverflow, Curve lifeForce, Curve gearForce,
                                Curve wheelieTorqueOnForce, Curve forceScaleOnOverflow, Curve overflowReceiveOnGear);
    EngineOption Build() const { return engine_; }

private:
    EngineOption engine_;
};

}  // namespace rl
