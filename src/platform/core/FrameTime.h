#pragma once
// The clock of the frame loop, as components read it through Component::time().
namespace rl {

struct FrameTime {
    double time = 0.0;           // seconds of game time at the start of this frame
    float deltaTime = 0.f;       // this frame's length; the fixed step inside FixedUpdate
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;  // longer frames are cut to this, so physics never spirals
    // Fixed steps one frame runs at most; the time past them is dropped (the game slows down
    // instead of stalling on a tiny step).
    int maximumFixedStepsPerFrame = 120;
    float timeScale = 1.f;
    double fixedTime = 0.0;      // game time of the last fixed step
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.f;
    long long frameCount = 0;
    bool inFixedTimeStep = false;
};

}  // namespace rl
