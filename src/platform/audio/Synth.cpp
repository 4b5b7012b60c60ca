/*
 * Renders notes, drums and noise into a Buffer and processes the result in place. Each instrument
 * turns its start time into a sample index with Buffer::At, computes its samples from oscillators,
 * envelopes or noise, and hands them to Buffer::Add. The filters and the reverb rewrite what the
 * buffer already holds, so they must follow the sounds they should affect. Phases are counted in
 * cycles, not radians. Noise comes from the caller's Rng, whose state moves with each draw, so the
 * order of calls changes the result.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rl::synth {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;

// Topology-preserving state-variable filter (low, band, high from one structure).
struct Svf {
    float ic1 = 0.f, ic2 = 0.f, a1 = 0.f, a2 = 0.f, a3 = 0.f, k = 1.f;
    // Must run before the first Step: with the coefficients still zero the filter gives silence.
    // The two state values are left alone, so the cutoff can move while sound passes. The upper
    // clamp keeps the tangent away from its pole at half the sample rate.
    void Set(float cutoff, float q) {
        cutoff = std::clamp(cutoff, 10.f, kRate * 0.45f);
        const float g = std::tan(kPi * cutoff / float(kRate));
        k = 1.f / std::max(q, 0.1f);
        a1 = 1.f / (1.f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Step(float x, float& low, float& band) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        low = v2;
        band = v1;
    }
};

float Wrap01(float p) { return p - std::floor(p); }

// sin(2π·p) for any p, to about 1e-6: folded to a quarter wave, then a Taylor polynomial.
float Sin01(float p) {
    p = Wrap01(p);
    // A phase of 0.4 becomes 0.5 - 0.4 = 0.1, which has the same sine; the short range keeps the
    // polynomial accurate.
    float x = p < 0.5f ? p : p - 1.f;
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    const float a = kTwoPi * x;
    const float a2 = a * a;
    return a * (1.f + a2 * (-1.f / 6.f + a2 * (1.f / 120.f + a2 * (-1.f / 5040.f + a2 * (1.f / 362880.f)))));
}

// A soft clip shaped like tanh (Padé), exact at ±3 and flat beyond.
float SoftClip(float x) {
    // Without these limits the fraction would keep growing, roughly as x / 9.
    if (x <= -3.f) return -1.f;
    if (x >= 3.f) return 1.f;
    const float x2 = x * x;
    return x * (27.f + x2) / (27.f + 9.f * x2);
}

// Per-sample factor of an exponential decay with this time constant.
float DecayPerSample(float seconds) { return std::exp(-1.f / (std::max(seconds, 1e-4f) * float(kRate))); }

// Correction for a jump at phase 0, which reduces aliasing. It rises from 0 to 1 in the last
// sample step before the wrap, goes from -1 back to 0 in the first step after it, and is zero
// elsewhere.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

float Osc(Wave w, float phase, float dt) {
    switch (w) {
        case Wave::Sine: return Sin01(phase);
        case Wave::Triangle: return 4.f * std::fabs(phase - 0.5f) - 1.f;
        // The saw falls from 1 to -1 at the wrap, so the correction is subtracted and both sides
        // meet at 0.
        case Wave::Saw: return 2.f * phase - 1.f - PolyBlep(phase, dt);
        case Wave::Square: {
            // The falling edge sits at phase 0.5; a shift of half a cycle moves it to 0, so the
            // same correction serves both edges.
            float p2 = phase + 0.5f;
            if (p2 >= 1.f) p2 -= 1.f;
            return (phase < 0.5f ? 1.f : -1.f) + PolyBlep(phase, dt) - PolyBlep(p2, dt);
        }
    }
    return 0.f;
}

// Runs `step` over the buffer; a looping buffer gets a silent warm-up pass first so the
// filter's state at the start is the one it has at the end.
template <class Step>
void Process(Buffer& b, Step step) {
    auto& s = b.data();
    if (b.loop())
        for (float x : s) (void)step(x);
    for (float& x : s) x = step(x);
}

}  // namespace

float MidiToHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

// Xorshift generator: a zero state would stay zero for ever, so the seed must not be zero.
// Dropping the low 8 bits leaves 24, which a float holds exactly, for a result from 0 up to but
// not including 1.
float Rng::Uniform() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(s_ >> 8) * (1.f / 16777216.f);
}

float Rng::Noise() { return Uniform() * 2.f - 1.f; }

Buffer::Buffer(double seconds, bool loop) : data_(size_t(std::max(0.0, seconds) * kRate + 0.5), 0.f), loop_(loop) {}

float Adsr::At(float t, float duration) const {
    auto level = [&](float x) {
        if (x < attack) return attack > 0.f ? x / attack : 1.f;
        x -= attack;
        if (x < decay) return 1.f - (1.f - sustain) * (decay > 0.f ? x / decay : 1.f);
        return sustain;
    };
    if (t < 0.f) return 0.f;
    if (t < duration) return level(t);
    // The release starts from the level reached at the note's end, not from sustain: with a 0.1 s
    // attack and a 0.05 s note it falls from 0.5.
    const float r = release > 0.f ? 1.f - (t - duration) / release : 0.f;
    return r > 0.f ? level(duration) * r : 0.f;
}

void Play(Buffer& b, const Note& n) {
    const float total = n.duration + n.env.release;
    const long long start = Buffer::At(n.start);
    const long long count = (long long)(total * kRate);
    const float detuneRatio = n.detune != 0.f ? std::pow(2.f, n.detune / 1200.f) : 1.f;
    // The second oscillator starts at another phase so that the detuned pair does not begin in
    // step.
    float p1 = 0.f, p2 = 0.37f;
    Svf filter;
    float low = 0.f, band = 0.f;
    // The glide is exponential: a constant factor per sample until the note's end.
    const long long glideSamples = std::max<long long>(1, (long long)(n.duration * kRate));
    // Gliding down an octave over N samples multiplies by 0.5^(1/N) each time and passes 0.707
    // halfway; the end pitch then holds through the release. The factor is so close to 1 that it
    // is kept in double.
    const double glideStep = n.glideTo > 0.f ? std::pow(double(n.glideTo / n.hz), 1.0 / double(glideSamples)) : 1.0;
    // For small x, 1 + x stands in for e^x: 50 cents give 0.029, a swing of about 2.9 % each way.
    const float vibratoDepth = n.vibratoCents / 1200.f * 0.6931472f;  // ln 2: cents to a small exponent
    double glide = 1.0;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        float hz = n.hz * float(glide);
        if (i < glideSamples) glide *= glideStep;
        if (n.vibratoHz > 0.f) hz *= 1.f + vibratoDepth * Sin01(n.vibratoHz * t);
        const float dt1 = hz / float(kRate);
        float y = Osc(n.wave, p1, dt1);
        // Adding up steps, rather than multiplying pitch by time, keeps the phase continuous while
        // glide and vibrato change the pitch.
        p1 = Wrap01(p1 + dt1);
        if (n.detune != 0.f) {
            const float dt2 = dt1 * detuneRatio;
            y = 0.5f * (y + Osc(n.wave, p2, dt2));
            p2 = Wrap01(p2 + dt2);
        }
        y *= n.env.At(t, n.duration) * n.amp;
        if (n.cutoff > 0.f) {
            // The tangent and exponential are costly, so coefficients are renewed every 16
            // samples. Sample 0 is included, which sets the filter before its first Step.
            if ((i & 15) == 0)
                filter.Set(n.cutoff + n.cutoffEnv * std::exp(-t / std::max(n.env.decay, 1e-3f)), n.resonance);
            filter.Step(y, low, band);
            y = low;
        }
        b.Add(start + i, y);
    }
}

// Frequency modulation at 3.5 times the pitch gives inharmonic overtones, and the index decays
// faster than the body, so the tone grows purer. The sound is cut after five time constants, when
// the body is at e^-5, about 0.7 %.
void Bell(Buffer& b, double start, float hz, float amp, float decay, float brightness) {
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(decay * 5.f * kRate);
    const float kIndex = DecayPerSample(decay * 0.3f), kBody = DecayPerSample(decay),
                kSecond = DecayPerSample(decay * 0.5f);
    float index = brightness * 2.5f, body = 1.f, second = 0.3f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        // The index is in radians and Sin01 takes cycles, hence the division.
        const float mod = Sin01(hz * 3.5f * t) * index / kTwoPi;
        const float attack = std::min(1.f, t / 0.002f);
        const float y = (Sin01(hz * t + mod) * body + Sin01(hz * 2.f * t) * second) * attack * amp;
        index *= kIndex;
        body *= kBody;
        second *= kSecond;
        b.Add(s0 + i, y);
    }
}

// Modulator and carrier share one frequency, so the overtones stay harmonic; a brief partial at 14
// times the pitch, with a 20 ms time constant, marks the attack.
void EPiano(Buffer& b, double start, float duration, float hz, float amp) {
    const long long s0 = Buffer::At(start);
    const float release = 0.15f;
    const long long count = (long long)((duration + release) * kRate);
    const float kIndex = DecayPerSample(0.35f), kTine = DecayPerSample(0.02f), kBody = DecayPerSample(1.4f);
    float index = 1.6f / kTwoPi, tineEnv = 0.25f, decayEnv = 1.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        const float body = Sin01(hz * t + index * Sin01(hz * t));
        const float tine = Sin01(hz * 14.f * t) * tineEnv;
        float env = std::min(1.f, t / 0.003f) * decayEnv;
        if (t > duration) env *= std::max(0.f, 1.f - (t - duration) / release);
        index *= kIndex;
        tineEnv *= kTine;
        decayEnv *= kBody;
        b.Add(s0 + i, (body + tine) * env * amp);
    }
}

// A plucked string made from a noise-filled delay line whose length, rounded to whole samples,
// sets the pitch. Each trip averages neighbouring samples, so high frequencies die sooner than low
// ones.
void Pluck(Buffer& b, double start, float hz, float amp, float decay, Rng& rng) {
    const int period = std::max(2, int(float(kRate) / hz + 0.5f));
    std::vector<float> line(static_cast<size_t>(period));
    for (float& x : line) x = rng.Noise();
    // Loss per round trip so the string falls 60 dB in `decay` seconds.
    const float g = std::pow(10.f, -3.f / (decay * hz));
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(decay * kRate);
    float prev = 0.f;
    size_t pos = 0;
    for (long long i = 0; i < count; ++i) {
        const float x = line[pos];
        const float next = line[(pos + 1) % line.size()];
        // At 220 Hz with a 2 s decay there are 440 round trips, so g is 10^(-3/440), about 0.984.
        line[pos] = g * 0.5f * (x + next);
        pos = (pos + 1) % line.size();
        const float y = 0.5f * (x + prev);  // a touch darker
        prev = x;
        b.Add(s0 + i, y * amp);
    }
}

// Adds one decaying sine per ratio. A missing decay takes the longest one and a missing amplitude
// takes 0.5; with no decays at all the longest is 0 and nothing is written.
void Modal(Buffer& b, double start, float hz, const std::vector<float>& ratios, const std::vector<float>& decays,
           const std::vector<float>& amps, float amp) {
    const long long s0 = Buffer::At(start);
    float longest = 0.f;
    for (float d : decays) longest = std::max(longest, d);
    const long long count = (long long)(longest * 5.f * kRate);
    for (size_t k = 0; k < ratios.size(); ++k) {
        const float f = hz * ratios[k];
        // Partials above half the sample rate would fold back as false lower tones, so they are
        // left out with some margin.
        if (f >= kRate * 0.45f) continue;
        const float d = k < decays.size() ? decays[k] : longest;
        const float a = (k < amps.size() ? amps[k] : 0.5f) * amp;
        const long long n = std::min(count, (long long)(d * 5.f * kRate));
        const float fall = DecayPerSample(d);
        float env = 1.f;
        for (long long i = 0; i < n; ++i) {
            const float t = float(i) / float(kRate);
            b.Add(s0 + i, Sin01(f * t) * env * std::min(1.f, t / 0.0005f) * a);
            env *= fall;
        }
    }
}

void Kick(Buffer& b, double start, float amp, float punchHz, float bodyHz, float decay) {
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(decay * 3.5f * kRate);
    const float kSweep = DecayPerSample(0.035f), kBody = DecayPerSample(decay);
    float phase = 0.f, sweep = 1.f, env = 1.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        // Starts at punchHz and falls towards bodyHz: after 35 ms about 37 % of the gap is left.
        const float hz = bodyHz + (punchHz - bodyHz) * sweep;
        phase = Wrap01(phase + hz / float(kRate));
        const float click = t < 0.003f ? (1.f - t / 0.003f) * 0.3f : 0.f;
        const float y = (Sin01(phase) * env + click) * std::min(1.f, t / 0.001f);
        sweep *= kSweep;
        env *= kBody;
        // The amplitude is applied after the clip, so loudness does not change the distortion; a
        // value of 1.0 goes in as 1.5 and comes out at about 0.93.
        b.Add(s0 + i, SoftClip(y * 1.5f) * amp);
    }
}

void Snare(Buffer& b, double start, float amp, Rng& rng, float decay) {
    const long long s0 = Buffer::At(start);
    // The floor gives the drum tone at least 0.32 s, over six of its 50 ms time constants, even
    // when the wires are very short.
    const long long count = (long long)(std::max(decay, 0.08f) * 4.f * kRate);
    float hpPrev = 0.f, hpOut = 0.f;
    const float kTone = DecayPerSample(0.05f), kWires = DecayPerSample(decay);
    float toneEnv = 1.f, wiresEnv = 1.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        const float tone = (Sin01(185.f * t) + 0.5f * Sin01(330.f * t)) * toneEnv;
        const float n = rng.Noise();
        hpOut = 0.9f * (hpOut + n - hpPrev);  // rough high-pass: the wires are bright
        hpPrev = n;
        const float y = (0.55f * tone + 0.8f * hpOut * wiresEnv) * std::min(1.f, t / 0.0008f);
        toneEnv *= kTone;
        wiresEnv *= kWires;
        b.Add(s0 + i, y * amp);
    }
}

void Hat(Buffer& b, double start, float amp, Rng& rng, bool open) {
    const float decay = open ? 0.22f : 0.035f;
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(decay * 5.f * kRate);
    Svf f;
    f.Set(9000.f, 0.8f);
    float low = 0.f, band = 0.f;
    const float k = DecayPerSample(decay);
    float env = amp;
    for (long long i = 0; i < count; ++i) {
        f.Step(rng.Noise(), low, band);
        b.Add(s0 + i, band * env);
        env *= k;
    }
}

void Clap(Buffer& b, double start, float amp, Rng& rng) {
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(0.25f * kRate);
    Svf f;
    f.Set(1300.f, 1.2f);
    float low = 0.f, band = 0.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        // Three quick hands, then the room.
        float env = std::exp(-t / 0.06f) * 0.6f;
        // The envelope can pass 1: at time 0 it is 0.6 + 1 = 1.6.
        for (float at : {0.f, 0.011f, 0.022f})
            if (t >= at) env += std::exp(-(t - at) / 0.006f);
        f.Step(rng.Noise(), low, band);
        b.Add(s0 + i, band * env * amp);
    }
}

void Tom(Buffer& b, double start, float hz, float amp) {
    const long long s0 = Buffer::At(start);
    const long long count = (long long)(0.6f * kRate);
    float phase = 0.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        // Starts at 1.5 times hz and sinks towards hz with a 50 ms time constant.
        const float f = hz * (1.f + 0.5f * std::exp(-t / 0.05f));
        phase = Wrap01(phase + f / float(kRate));
        b.Add(s0 + i, Sin01(phase) * std::exp(-t / 0.18f) * std::min(1.f, t / 0.001f) * amp);
    }
}

void NoiseSweep(Buffer& b, double start, float duration, float amp, float fromHz, float toHz, float q, Adsr env,
                Rng& rng) {
    const long long s0 = Buffer::At(start);
    const long long count = (long long)((duration + env.release) * kRate);
    Svf f;
    float low = 0.f, band = 0.f;
    for (long long i = 0; i < count; ++i) {
        const float t = float(i) / float(kRate);
        if ((i & 15) == 0) {
            const float u = std::min(t / std::max(duration, 1e-3f), 1.f);
            // Equal times cover equal musical intervals: from 200 to 3200 Hz the halfway point is
            // 800 Hz. Both ends must be above zero. During the release u stays at 1.
            f.Set(fromHz * std::pow(toHz / fromHz, u), q);
        }
        f.Step(rng.Noise(), low, band);
        b.Add(s0 + i, band * env.At(t, duration) * amp);
    }
}

void LowPass(Buffer& b, float cutoff) {
    const float a = 1.f - std::exp(-kTwoPi * cutoff / float(kRate));
    float y = 0.f;
    // y is captured by reference, so it carries over from the warm-up pass into the real one.
    Process(b, [&](float x) { return y += (x - y) * a; });
}

void HighPass(Buffer& b, float cutoff) {
    const float a = 1.f - std::exp(-kTwoPi * cutoff / float(kRate));
    float low = 0.f;
    Process(b, [&](float x) {
        low += (x - low) * a;
        return x - low;
    });
}

void Reverb(Buffer& b, float mix, float roomSize, float damping) {
    // A small Schroeder/Moorer room: four damped combs in parallel, two all-passes in series.
    constexpr std::array<int, 4> combLengths{1215, 1293, 1390, 1476};
    constexpr std::array<int, 2> allpassLengths{605, 480};
    // Feedback runs from 0.70 to 0.98; at 1 or more the combs would not die away.
    const float feedback = 0.7f + 0.28f * std::clamp(roomSize, 0.f, 1.f);
    std::array<std::vector<float>, 4> combs;
    std::array<size_t, 4> combPos{};
    std::array<float, 4> combLow{};
    for (size_t i = 0; i < 4; ++i) combs[i].assign(size_t(combLengths[i]), 0.f);
    std::array<std::vector<float>, 2> alls;
    std::array<size_t, 2> allPos{};
    for (size_t i = 0; i < 2; ++i) alls[i].assign(size_t(allpassLengths[i]), 0.f);
    // In a looping buffer the warm-up pass fills the delay lines, so the tail of the end rings
    // into the start; otherwise the tail stops with the buffer.
    Process(b, [&](float x) {
        const float in = x * 0.25f;
        float wet = 0.f;
        for (size_t i = 0; i < 4; ++i) {
            float& slot = combs[i][combPos[i]];
            const float out = slot;
            // A low-pass inside the loop makes each echo duller than the last; damping 0 leaves
            // the echoes unfiltered.
            combLow[i] = out * (1.f - damping) + combLow[i] * damping;
            slot = in + combLow[i] * feedback;
            combPos[i] = (combPos[i] + 1) % combs[i].size();
            wet += out;
        }
        for (size_t i = 0; i < 2; ++i) {
            float& slot = alls[i][allPos[i]];
            const float delayed = slot;
            const float out = delayed - wet * 0.5f;
            slot = wet + delayed * 0.5f;
            allPos[i] = (allPos[i] + 1) % alls[i].size();
            wet = out;
        }
        return x + wet * mix;
    });
}

// Scales up or down so the largest sample equals the peak: a peak of 0.9 and a maximum of 0.3 give
// a gain of 3. Silence is left alone, which avoids dividing by zero.
void Normalize(std::vector<float>& s, float peak) {
    float m = 0.f;
    for (float x : s) m = std::max(m, std::fabs(x));
    if (m <= 0.f) return;
    const float g = peak / m;
    for (float& x : s) x *= g;
}

void FadeOut(std::vector<float>& s, float seconds) {
    const size_t n = std::min(s.size(), size_t(seconds * kRate));
    // Counts back from the end: with n = 4 the last four samples are multiplied by 0.75, 0.5, 0.25
    // and 0. A fade longer than the buffer is shortened to fit.
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(i) / float(n);
}

}  // namespace rl::synth
