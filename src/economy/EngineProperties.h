#pragma once
// What kind of engine a bike has. Every engine record holds one; the drivetrain reads only
// the transmission, item filters read all four.
#include "economy/EngineKinds.h"

namespace rl {

class EngineProperties {
public:
    EngineProperties() = default;
    EngineProperties(EngineType engine, TranmissionType transmission, InjectionType injection, CamshaftType camshaft)
        : _engineType(engine), _tranmissionType(transmission), _injectionType(injection), _camshaftType(camshaft) {}

    EngineType engineType() const { return _engineType; }
    TranmissionType tranmissionType() const { return _tranmissionType; }
    InjectionType injectionType() const { return _injectionType; }
    CamshaftType camshaftType() const { return _camshaftType; }

    template <class V>
    void Fields(V& v) {
        v("_engineType", _engineType);
        v("_tranmissionType", _tranmissionType);
        v("_injectionType", _injectionType);
        v("_camshaftType", _camshaftType);
    }

private:
    EngineType _engineType = EngineType::All;
    TranmissionType _tranmissionType = TranmissionType::All;
    InjectionType _injectionType = InjectionType::All;
    CamshaftType _camshaftType = CamshaftType::All;
};

}  // namespace rl
