#pragma once
// The engine-sound synthesiser: a motorbike engine made from its firing pulses, not from
// recordings. Layers, all following the crank speed:
//   - combustion pulses, one per firing, each a little different in strength and timing
//     (more so under load and at idle), so the note has harmonics and a rough edge;
//   - the exhaust pipe and the silencer, two resonances the pulses ring;
//   - exhaust noise in bursts with the firings, brighter with the throttle open;
//   - intake roar, band-limited noise that grows with throttle and RPM;
//   - a faint mechanical whine (gearbox, cam chain);
//   - off-throttle burble: weak and missed firings with crackles at high RPM.
// The result goes through a gentle saturation that grows with load. An opponent's engine
// is duller (farther away) and quieter.
//
// Pure DSP: no allocation, no locks; runs on the mixing thread.
#include <cstdint>

namespace rl::audio {

struct EngineInput {
    float rpm = 0.f;          // on the 0..rpmScale input scale
    bool gas = false;         // throttle open
    float pitch = 1.f;        // multiplier on every frequency
    bool opponent = false;
    float rpmScale = 10000.f; // input value that means the redline
    float idleRPM = 1000.f;   // crank speed at input 0
    float redlineRPM = 10000.f;
    int cylinders = 4;
    int strokes = 4;          // 4: one firing per cylinder every two turns; 2: every turn
    float opponentCutoff = 1800.f;  // Hz, the far engine's low-pass
};

// Crank speed (revolutions per minute) for an input; firings per second for a crank speed.
float EngineCrankRPM(const EngineInput& in);
float EngineFiringHz(const EngineInput& in);

class EngineSynth {
public:
    explicit EngineSynth(std::uint32_t seed = 1, int sampleRate = 48000);

    // Adds `frames` samples of engine at `gain` to `out`. Inputs are smoothed inside, so
    // stepping them from block to block is click-free.
    void Render(float* out, int frames, const EngineInput& in, float gain);

    float smoothedRPM() const { return rpm_; }

private:
    struct Svf {
        float ic1 = 0.f, ic2 = 0.f, a1 = 0.f, a2 = 0.f, a3 = 0.f, k = 1.f;
        void Set(float cutoff, float q, float sampleRate);
        // Returns the band-pass; low-pass in `low`.
        float Step(float x, float& low);
    };
    float Noise();  // white, -1..1
    float Uniform();  // 0..1
    void NewFiring(float load, float rpmFraction, bool gas);

    float sr_;
    std::uint32_t noise_;
    // Smoothed inputs.
    float rpm_ = -1.f, gas_ = 0.f, pitch_ = 1.f, far_ = 0.f, gain_ = 0.f;
    // The firing cycle.
    double phase_ = 0.0;
    float stretch_ = 1.f;     // this cycle's length factor
    float fireAmp_ = 1.f;     // this cycle's strength
    float burstAmp_ = 1.f;
    float popEnv_ = 0.f;
    float whinePhase_ = 0.f;
    // Filters.
    Svf pipe_, silencer_, exhaustNoise_, intake_, pop_;
    float dcIn_ = 0.f, dcOut_ = 0.f;
    float farLow_ = 0.f;
    int coefCountdown_ = 0;
};

}  // namespace rl::audio
