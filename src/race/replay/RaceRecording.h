#pragma once
// One recorded race: how it was set up, the player's controls at every physics step, the
// frames those steps ran in, the bike as it was drawn every few steps, and the result. Plain
// data; RecordingCodec turns it into the file's bytes and back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

enum class RecordedRaceKind : uint8_t { BattleRace = 0, WheelieTraining = 1, Online = 2 };

struct RecordingHeader {
    std::string gameVersion;
    RecordedRaceKind kind = RecordedRaceKind::BattleRace;
    int32_t bike = 0;                           // catalogue index
    std::array<int32_t, 4> abilitySteps{};      // as the bike's save file stores them
    int32_t skinIndex = 0;
    std::array<int32_t, 5> riderLook{};         // helmet, hand, shirt, pant, shoes
    int32_t missionIndex = -1;                  // into the bike's list of that kind; -1 online
    int32_t distanceIndex = 0;
    float distanceMeters = 0.f;
    int32_t trackIndex = 0;
    int32_t daytime = 0;
    std::array<uint32_t, 4> randomState{};      // the shared generator as the race was set up
    int64_t dateUnixSeconds = 0;
    std::string playerName;
};

// What the drivetrain was given in one physics step.
struct RecordedControls {
    bool clutch = false, throttle = false, brake = false;
    float slider = 0.f;  // the smoothed wheelie slider
    bool operator==(const RecordedControls&) const = default;
};

enum class GearTapKind : uint8_t { Up = 0, Down = 1, AutoUp = 2 };

// A gear change made between two steps; it is applied before step `step` drives.
struct RecordedGearTap {
    uint32_t step = 0;
    GearTapKind kind = GearTapKind::Up;
    bool clutch = false, throttle = false;  // AutoUp: the controls its gauge drop was worked out with
};

// One frame of the race: its length and the physics steps it ran.
struct RecordedFrame {
    float deltaTime = 0.f;
    uint32_t steps = 0;
};

// The bike as it was drawn, at the start of step `index * kStateEvery`.
struct DrawnState {
    float distance = 0.f;      // metres past the start line
    float speed = 0.f;         // km/h
    float rpm = 0.f;           // the gauge's RPM
    int32_t gear = 1;
    float wheelieAngle = 0.f;  // degrees
    bool fallen = false;
    bool respawned = false;    // put back since the previous state
};

struct RecordedResult {
    bool finished = false;
    float time = 0.f;
    float speed = 0.f;
    float points = 0.f;
    bool isWin = false;
    uint32_t finishStep = 0;
};

struct RaceRecording {
    static constexpr uint32_t kStateEvery = 5;
    static constexpr float kStepSeconds = 0.02f;

    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::vector<RecordedControls> steps;
    std::vector<uint16_t> stepChecks;  // the drivetrain's state after each step, folded
    std::vector<RecordedGearTap> taps;
    uint32_t fightFrame = 0;   // the frame the fight button was pressed in
    uint32_t signalStep = 0;   // the first step after the start signal
    std::vector<DrawnState> states;
    RecordedResult result;

    // Seconds since the start signal at the start of a step (negative before it).
    float RaceTimeAtStep(uint32_t step) const { return (float(step) - float(signalStep)) * kStepSeconds; }
};

}  // namespace rl
