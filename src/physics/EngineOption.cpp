/*
 * Reads, checks and builds engine records. A missing engine kind or gear table is read as an empty
 * one, so callers of those two getters need no null check. EngineOptionBuilder fills the private
 * fields of its own record, and Build returns a copy that shares the tables and curves. Building
 * does not run Problems; a caller who wants the check must ask for it.
 */
#include "physics/EngineOption.h"

#include <string>

namespace rl {

// The static default outlives every caller, so a reference to it stays valid.
const EngineProperties& EngineOption::engineProperties() const {
    static const EngineProperties none;
    return _engineProperties ? *_engineProperties : none;
}

const std::vector<GearOption>& EngineOption::gearOption() const {
    static const std::vector<GearOption> none;
    return _gearOptions ? *_gearOptions : none;
}

// The index is the table position itself: gear 1 is entry 1, and entry 0 lies before the first
// gear.
float EngineOption::GearScale(int index) const {
    const auto& gears = gearOption();
    if (index < 0 || index >= int(gears.size())) return 0.f;
    return gears[size_t(index)].speedScaleOnGear();
}

// Collects every problem instead of stopping at the first.
std::vector<std::string> EngineOption::Problems() const {
    std::vector<std::string> problems;
    if (_gearLength < 1) problems.push_back("it has no gears");
    // The table needs one entry more than there are gears, for entry 0. A default record has 0
    // gears and no table, so it reports both no gears and 0 entries, not 1.
    if (int(gearOption().size()) != _gearLength + 1)
        problems.push_back("its gear table holds " + std::to_string(gearOption().size()) + " entries, not " +
                           std::to_string(_gearLength + 1));
    // Starts at 1, so entry 0 may have a scale of 0. The negated comparison also catches a value
    // that is not a number, here and in the checks below.
    for (int g = 1; g < int(gearOption().size()); ++g)
        if (!(GearScale(g) > 0.f)) problems.push_back("gear " + std::to_string(g) + " has no top speed");
    if (!(_OverflowDuration > 0.f)) problems.push_back("its over-rev duration is not above 0");
    if (!(_MaxSpeed > 0.f)) problems.push_back("its top speed is not above 0");
    return problems;
}

// Makes a new shared object, so records built earlier keep the one they had.
EngineOptionBuilder& EngineOptionBuilder::Properties(EngineProperties p) {
    engine_._engineProperties = std::make_shared<const EngineProperties>(p);
    return *this;
}

// The five values are all plain floats, so the compiler will not notice two given in the wrong
// order.
EngineOptionBuilder& EngineOptionBuilder::Numbers(float tpsAcceleration, float maxEngineForce, float maxSpeed,
                                                  float overflowDuration, float cluthSetivity) {
    engine_._TPS_Acceleration = tpsAcceleration;
    engine_._MaxEngineForce = maxEngineForce;
    engine_._MaxSpeed = maxSpeed;
    engine_._OverflowDuration = overflowDuration;
    engine_._CluthSetivity = cluthSetivity;
    return *this;
}

// The first value is entry 0, not a gear: {0, 60, 100} gives a gear length of 2 and a table of 3.
// An empty list gives -1, which Problems reports as having no gears.
EngineOptionBuilder& EngineOptionBuilder::Gears(std::vector<float> speedScales) {
    std::vector<GearOption> gears;
    for (float s : speedScales) gears.emplace_back(s);
    engine_._gearLength = int(gears.size()) - 1;
    engine_._gearOptions = std::make_shared<const std::vector<GearOption>>(std::move(gears));
    return *this;
}

// Replaces all seven curves at once; they are stored as constant shared objects, so later copies
// of the record can use them without copying.
EngineOptionBuilder& EngineOptionBuilder::Curves(Curve tpsOnRpm, Curve rpmForOverflow, Curve lifeForce,
                                                 Curve gearForce, Curve wheelieTorqueOnForce,
                                                 Curve forceScaleOnOverflow, Curve overflowReceiveOnGear) {
    engine_._TPS_Acceleration_On_PhanTramRPM = std::make_shared<const Curve>(std::move(tpsOnRpm));
    engine_._RPMforOverflow = std::make_shared<const Curve>(std::move(rpmForOverflow));
    engine_.LifeForceMap = std::make_shared<const Curve>(std::move(lifeForce));
    engine_.GearForceMap = std::make_shared<const Curve>(std::move(gearForce));
    engine_._WheelieTorqueOnForce = std::make_shared<const Curve>(std::move(wheelieTorqueOnForce));
    engine_._ForceScaleOnOverflow = std::make_shared<const Curve>(std::move(forceScaleOnOverflow));
    engine_._OverflowReceiveOnGear = std::make_shared<const Curve>(std::move(overflowReceiveOnGear));
    return *this;
}

}  // namespace rl
