#pragma once
// A small offline synthesiser for the game's clips: every interface sound, chime, cheer,
// crash, the wind loop, the start-light beeps and the four menu themes are made here, by
// code, the first time they are asked for (AudioClip::Find). Nothing is recorded or
// downloaded.
//
// A Buffer is mono float at 48 kHz; a looping buffer wraps writes past its end to its start,
// so note tails and reverb carry over the loop point and the loop is seamless.
#include <cstdint>
#include <string>
#include <vector>

namespace rl::synth {

constexpr int kRate = 48000;

float MidiToHz(float note);

class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    float Uniform();  // 0..1
    float Noise();    // -1..1
    float Range(float a, float b) { return a + (b - a) * Uniform(); }

private:
    std::uint32_t s_;
};

class Buffer {
public:
    Buffer(double seconds, bool loop = false);
    size_t size() const { return data_.size(); }
    bool loop() const { return loop_; }
    void Add(long long index, float value) {
        if (data_.empty()) return;
        if (loop_) {
            index %= (long long)data_.size();
            if (index < 0) index += (long long)data_.size();
        } else if (index < 0 || index >= (long long)data_.size()) {
            return;
        }
        data_[size_t(index)] += value;
    }
    static long long At(double seconds) { return (long long)(seconds * kRate + 0.5); }
    std::vector<float>& data() { return data_; }
    std::vector<float> Take() { return std::move(data_); }

private:
    std::vector<float> data_;
    bool loop_;
};

enum class Wave { Sine, Triangle, Saw, Square };

// Attack, decay to sustain, hold for the rest of the note, release after it.
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
    float At(float t, float duration) const;
};

// One note; `glideTo` (Hz, 0 none) slides the pitch over the note; `detune` adds a second
// oscillator that many cents apart; `cutoff` (Hz, 0 none) a gentle low-pass with resonance.
struct Note {
    double start = 0.0;
    float duration = 0.2f;
    float hz = 440.f;
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    Adsr env{};
    float glideTo = 0.f;
    float detune = 0.f;
    float cutoff = 0.f;
    float resonance = 0.7f;
    float cutoffEnv = 0.f;  // extra cutoff (Hz) at the note's start, decaying with `decay`
    float vibratoHz = 0.f, vibratoCents = 0.f;
};
void Play(Buffer& b, const Note& n);

// Struck or plucked sounds.
void Bell(Buffer& b, double start, float hz, float amp, float decay, float brightness = 1.f);
void EPiano(Buffer& b, double start, float duration, float hz, float amp);
void Pluck(Buffer& b, double start, float hz, float amp, float decay, Rng& rng);
// Inharmonic partials (ratios to `hz`), each decaying on its own: metal, glass, wood.
void Modal(Buffer& b, double start, float hz, const std::vector<float>& ratios, const std::vector<float>& decays,
           const std::vector<float>& amps, float amp);

// Drums.
void Kick(Buffer& b, double start, float amp, float punchHz = 150.f, float bodyHz = 48.f, float decay = 0.35f);
void Snare(Buffer& b, double start, float amp, Rng& rng, float decay = 0.18f);
void Hat(Buffer& b, double start, float amp, Rng& rng, bool open = false);
void Clap(Buffer& b, double start, float amp, Rng& rng);
void Tom(Buffer& b, double start, float hz, float amp);

// Band-passed noise whose centre moves from `fromHz` to `toHz` over the burst.
void NoiseSweep(Buffer& b, double start, float duration, float amp, float fromHz, float toHz, float q, Adsr env,
                Rng& rng);

// Whole-buffer effects (loop-aware: a looping buffer is processed as a steady loop).
void LowPass(Buffer& b, float cutoff);
void HighPass(Buffer& b, float cutoff);
void Reverb(Buffer& b, float mix, float roomSize = 0.8f, float damping = 0.4f);
void Normalize(std::vector<float>& s, float peak);
void FadeOut(std::vector<float>& s, float seconds);

// Every clip this library makes, by name (registered as generators at start-up).
const std::vector<std::string>& GameClipNames();
// Makes one clip now (empty for an unknown name).
std::vector<float> MakeGameClip(const std::string& name);

}  // namespace rl::synth
