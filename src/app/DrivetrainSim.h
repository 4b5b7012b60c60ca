#pragma once
// A headless bike on a flat strip, driven by a script of timed input changes, one physics
// step per frame. Behind `revline sim drivetrain`, its tests and its benchmark.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

struct DrivetrainInput {
    enum class Kind { Clutch, Throttle, Brake, Slider, ShiftUp, ShiftDown, AutoShift };
    double time = 0.0;
    Kind kind = Kind::Throttle;
    float value = 0.f;
};

// "0.3 throttle 1", "2.0 shift up", "0.0 slider 0.5", "# comment"; events sorted by time.
// On a bad line: none, and `error` says "<source>:<line>: <what>".
std::optional<std::vector<DrivetrainInput>> ParseDrivetrainScript(std::string_view text, std::string_view source,
                                                                  std::string& error);
// A script file is read whole; real ones are a few hundred bytes, nothing past this is read.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// "builtin:launch", "builtin:hold-wheelie", "builtin:full-wheelie"; empty when unknown.
std::string BuiltinDrivetrainScript(std::string_view name);

struct DrivetrainRow {
    double t;
    int gear;
    float loadRPM, unloadRPM, outputRPM, speed, maxSpeedAtGear, overflow, friction, dashTime, currentForce,
        wheelieAngle, z;
    bool isWheelie, isUpStand, fall;
    int comboLevel;
    float wheeliePoint;
};

struct DrivetrainRunOptions {
    std::string engine = "Xe Library/Standard Engines/Sport 600";
    std::vector<DrivetrainInput> script;
    double seconds = 15.0;
    float step = 0.02f;
    bool keepRows = true;
    bool stopAtDistance = false;  // end the run once the bike has covered `distance` metres
    float distance = 402.f;
};

struct DrivetrainRunResult {
    bool ok = false;
    std::string error;
    std::vector<DrivetrainRow> rows;
    double launchTime = -1.0;     // start of the step in which the bike first moved, -1 if never
    double zeroTo100 = -1.0;      // seconds from the launch to 100 km/h, -1 if never
    double distanceTime = -1.0;   // seconds from the launch to the run's distance, -1 if never
    float speedAtDistance = 0.f;
    float topSpeed = 0.f;
    float maxWheelieAngle = 0.f;
    double fallTime = -1.0;       // first step at or past the fall angle, -1 if never
    float wheeliePoint = 0.f;
    int steps = 0;
};

DrivetrainRunResult RunDrivetrain(const DrivetrainRunOptions& options);

// `revline sim drivetrain ...`
int DrivetrainSimMain(int argc, char** argv);

}  // namespace rl
