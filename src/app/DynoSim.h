#pragma once
// `revline sim dyno`: one catalogue bike, tuned to the given ability levels, ridden from a
// script of inputs on a flat strip while the dyno panel records it, exactly as it records
// the player's bike in a race. Prints the panel's samples.
#include <string>
#include <vector>

#include "app/DrivetrainSim.h"

namespace rl {

struct DynoSample {
    float position = 0.f;  // the chart's horizontal position
    double time = 0.0;     // seconds into the run
    float force = 0.f;
    float speed = 0.f;
};

struct DynoRunOptions {
    int bike = 0;  // catalogue index
    int forceLevel = 1, speedLevel = 1, overflowLevel = 1, dashLevel = 1;
    std::vector<DrivetrainInput> script;
    double seconds = 12.0;
    float frameTime = 1.f / 60.f;
    float step = 0.02f;
};

struct DynoRunResult {
    bool ok = false;
    std::string error;
    std::string bikeName;
    float recordDelayTime = 0.f;
    int maxChartIndex = 0;
    std::vector<DynoSample> samples;  // what the charts hold at the end, oldest first
};

DynoRunResult RunDyno(const DynoRunOptions& options);
int DynoSimMain(int argc, char** argv);

}  // namespace rl
