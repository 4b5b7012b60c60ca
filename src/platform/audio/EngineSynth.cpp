/*
 * Builds engine sound sample by sample from a firing phase driven by crank speed. Render smooths
 * the block's inputs, advances the phase, and lets NewFiring draw fresh random strength and timing
 * at each wrap; the resulting pulse then excites the filters, while noise, whine and pops are
 * added on top. Filter memory, phases and smoothed values carry over between calls, so one
 * instance must serve one continuous voice.
 */
#include "platform/audio/EngineSynth.h"

#include <algorithm>
#include <cmath>

namespace rl::audio {
namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float x) { return std::clamp(x, 0.f, 1.f); }

// Per-sample factor of a one-pole smoother with this time constant.
float Smoothing(float seconds, float sampleRate) { return 1.f - std::exp(-1.f / (seconds * sampleRate)); }

}  // namespace

// Maps the input scale linearly onto idle to redline, clamped at both ends. With the defaults, rpm
// 5000 of 10000 gives 1000 + 9000 * 0.5 = 5500.
float EngineCrankRPM(const EngineInput& in) {
    const float scale = in.rpmScale > 1.f ? in.rpmScale : 1.f;
    const float frac = Clamp01(in.rpm / scale);
    return in.idleRPM + (in.redlineRPM - in.idleRPM) * frac;
}

// Four cylinders and four strokes give two firings per turn, so 6000 RPM at pitch 1 is 100 * 2 =
// 200 Hz.
float EngineFiringHz(const EngineInput& in) {
    const float perTurn = float(std::max(in.cylinders, 1)) * (in.strokes == 2 ? 1.f : 0.5f);
    return EngineCrankRPM(in) / 60.f * perTurn * std::max(in.pitch, 0.05f);
}

// Only coefficients change here; the filter's memory is kept, so it can be retuned while sounding.
// The cutoff stays below half the sample rate, where the tangent would blow up.
void EngineSynth::Svf::Set(float cutoff, float q, float sampleRate) {
    cutoff = std::clamp(cutoff, 10.f, sampleRate * 0.45f);
    const float g = std::tan(kPi * cutoff / sampleRate);
    k = 1.f / std::max(q, 0.1f);
    a1 = 1.f / (1.f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float EngineSynth::Svf::Step(float x, float& low) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.f * v1 - ic1;
    ic2 = 2.f * v2 - ic2;
    low = v2;
    return v1;
}

EngineSynth::EngineSynth(std::uint32_t seed, int sampleRate)
    : sr_(float(sampleRate > 0 ? sampleRate : 48000)), noise_(seed ? seed * 2654435761u : 0x9e3779b9u) {
    // Xorshift never leaves zero, so a zero state would silence all noise.
    if (noise_ == 0) noise_ = 1;
}

float EngineSynth::Uniform() {
    // xorshift32: cheap and plenty for noise.
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    // The top 24 bits fit a float exactly, which keeps the result below 1.
    return float(noise_ >> 8) * (1.f / 16777216.f);
}

float EngineSynth::Noise() { return Uniform() * 2.f - 1.f; }

// Runs once per phase wrap and sets the values the whole next cycle uses. At idle with no load,
// rough is 0.17, so strength varies between 0.83 and 1.17.
void EngineSynth::NewFiring(float load, float rpmFraction, bool gas) {
    // Cycle-to-cycle variation: an engine never fires twice alike, least of all at idle.
    const float rough = 0.05f + 0.15f * load + 0.12f * (1.f - rpmFraction);
    fireAmp_ = 1.f + rough * Noise();
    const float jitter = 0.008f + 0.025f * (1.f - rpmFraction);
    stretch_ = 1.f + jitter * Noise();
    burstAmp_ = 0.7f + 0.6f * Uniform();
    if (!gas) {
        fireAmp_ *= 0.55f;
        // Closed throttle at speed: lean, missed firings that crackle in the pipe.
        if (rpmFraction > 0.2f && Uniform() < 0.10f) fireAmp_ *= 0.2f;
        // Restarts the crackle envelope, which Render then decays. At half the RPM range the
        // chance is 6% per firing.
        if (rpmFraction > 0.25f && Uniform() < 0.12f * rpmFraction) popEnv_ = 0.7f + 0.3f * Uniform();
    }
}

void EngineSynth::Render(float* out, int frames, const EngineInput& in, float gain) {
    const float idle = in.idleRPM;
    const float span = std::max(in.redlineRPM - in.idleRPM, 1.f);
    const float perTurn = float(std::max(in.cylinders, 1)) * (in.strokes == 2 ? 1.f : 0.5f);
    const float targetRpm = EngineCrankRPM(in);
    const float targetGas = in.gas ? 1.f : 0.f;
    const float targetPitch = std::max(in.pitch, 0.05f);
    const float targetFar = in.opponent ? 1.f : 0.f;
    if (rpm_ < 0.f) {  // first block: start where the inputs are, no slide in
        rpm_ = targetRpm;
        gas_ = targetGas;
        pitch_ = targetPitch;
        far_ = targetFar;
        gain_ = gain;
    }
    const float rpmK = Smoothing(0.02f, sr_);
    const float gasK = Smoothing(0.05f, sr_);
    const float fastK = Smoothing(0.01f, sr_);
    const float popDecay = std::exp(-1.f / (0.012f * sr_));
    const float farK = 1.f - std::exp(-2.f * kPi * in.opponentCutoff / sr_);

    for (int i = 0; i < frames; ++i) {
        rpm_ += (targetRpm - rpm_) * rpmK;
        gas_ += (targetGas - gas_) * gasK;
        pitch_ += (targetPitch - pitch_) * fastK;
        far_ += (targetFar - far_) * fastK;
        gain_ += (gain - gain_) * fastK;

        const float rpmFrac = Clamp01((rpm_ - idle) / span);
        const float fire = rpm_ / 60.f * perTurn * pitch_;
        const float load = gas_ * (0.55f + 0.45f * rpmFrac);

        // Retuning needs a tangent per filter, so it happens every 32 samples. The countdown
        // starts at zero, which makes the first sample set the coefficients before any filter
        // steps.
        if (--coefCountdown_ <= 0) {
            coefCountdown_ = 32;
            pipe_.Set(std::clamp(fire * 2.7f, 90.f, 1600.f), 4.f, sr_);
            silencer_.Set(350.f * pitch_, 1.5f, sr_);
            exhaustNoise_.Set((600.f + gas_ * (1500.f + 3500.f * rpmFrac)) * pitch_, 0.7f, sr_);
            intake_.Set((900.f + 1800.f * rpmFrac) * pitch_, 1.f, sr_);
            pop_.Set(1400.f, 0.8f, sr_);
        }

        phase_ += double(fire / sr_ / stretch_);
        if (phase_ >= 1.0) {
            // Dropping all whole cycles keeps the phase below 1 even if one step spans several;
            // that still counts as one firing.
            phase_ -= std::floor(phase_);
            NewFiring(load, rpmFrac, gas_ > 0.5f);
        }
        const float phi = float(phase_);

        // Combustion pulse: a fast rise and a decay over the cycle (zero at both ends, so
        // the cycle joins smoothly). Under load the pulse is sharper: more upper harmonics.
        const float x = phi / (0.07f - 0.025f * load);
        // Peaks at fireAmp_ when x is 1: at phase 0.07 without load, 0.045 at full load.
        const float pulse = x * std::exp(1.f - x) * fireAmp_;
        // DC blocker at ~11 Hz keeps the idle fundamental.
        const float body = pulse - dcIn_ + 0.9985f * dcOut_;
        dcIn_ = pulse;
        dcOut_ = body;

        float low = 0.f;
        const float pipe = pipe_.Step(body, low);
        const float silencer = silencer_.Step(body, low);
        const float burst = std::exp(-phi * 5.f) * burstAmp_;
        // The band-pass result is dropped; this layer uses the low-pass output, which must be read
        // before the next Step overwrites it.
        exhaustNoise_.Step(Noise() * burst, low);
        const float exhaust = low;
        const float intakePulse = 0.6f + 0.4f * std::cos(2.f * kPi * phi);
        const float intake = intake_.Step(Noise(), low) * intakePulse * 0.25f * gas_ * (0.25f + 0.75f * rpmFrac);
        // Seven whine cycles per crank turn: 6000 RPM at pitch 1 gives 700 Hz.
        whinePhase_ += 2.f * kPi * rpm_ / 60.f * 7.f * pitch_ / sr_;
        if (whinePhase_ > 2.f * kPi) whinePhase_ -= 2.f * kPi;
        const float whine = std::sin(whinePhase_) * (0.01f + 0.02f * rpmFrac);
        float pop = 0.f;
        if (popEnv_ > 1e-4f) {
            pop = pop_.Step(Noise(), low) * popEnv_;
            popEnv_ *= popDecay;
        }

        float y = 0.85f * body + 0.55f * pipe + 0.35f * silencer + (0.12f + 0.25f * gas_) * exhaust + intake +
                  whine + 0.6f * pop;
        const float level = (0.45f + 0.55f * gas_) * (0.65f + 0.35f * rpmFrac);
        const float drive = 1.f + 1.5f * load;
        // Dividing by drive cancels its boost for quiet signals, so load adds saturation rather
        // than plain loudness.
        y = std::tanh(y * level * drive) / drive * 0.9f;

        // The low-pass runs even for the player's own bike, so a change of the opponent flag fades
        // into a filter that is already settled.
        farLow_ += (y - farLow_) * farK;
        y += (farLow_ - y) * far_;
        out[i] += y * gain_;
    }
}

}  // namespace rl::audio
