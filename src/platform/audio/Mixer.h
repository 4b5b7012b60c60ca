#pragma once
// The mixing engine. The main thread describes what should sound (a snapshot: every source
// with its gain, pitch and play state, every engine sound with its inputs, and the one-shots
// started since the last snapshot) and submits it; the mixing side (the audio callback
// thread, or the main thread itself for a frame-clocked device) takes the newest snapshot at
// the start of each block and renders. Only the hand-over is locked, and only for a swap.
//
// Voices: a source's voice restarts when its play count changes, fades out over a few
// milliseconds when it stops, and follows gain changes with a short ramp; pitch resamples the
// clip (cubic interpolation). Engine sounds are synthesised (EngineSynth). The sum goes
// through a soft limiter that leaves everything below -2 dB untouched.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/EngineSynth.h"

namespace rl {
class AudioClip;
}

namespace rl::audio {

constexpr int kSampleRate = 48000;

struct SourceParams {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    float gain = 1.f;  // volume × mixer route × distance
    float pitch = 1.f;
    bool loop = false;
    bool playing = false;
    std::uint32_t serial = 0;  // changes on every Play
};

struct EngineParams {
    std::uint64_t id = 0;
    EngineInput input;
    float gain = 1.f;  // master volume × volume × mixer route × distance × opponent factor
};

struct OneShotRequest {
    std::uint64_t ownerId = 0;  // plays at its owner's gain and pitch; stops when the owner goes
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.f;
};

struct MixSnapshot {
    std::vector<SourceParams> sources;
    std::vector<EngineParams> engines;
    std::vector<OneShotRequest> oneShots;
};

class Mixer {
public:
    explicit Mixer(int sampleRate = kSampleRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // Any thread. One-shots of a snapshot not yet taken are kept for the next.
    void Submit(MixSnapshot snapshot);
    // The mixing side: writes `frames` mono samples (overwrites `out`).
    void Render(float* out, int frames);
    // Voices sounding after the last Render (sources, one-shots, fading tails, engines).
    int voiceCount() const { return voiceCount_; }

private:
    struct Voice {
        std::uint64_t id = 0;  // 0: a one-shot or a fading tail
        std::uint64_t ownerId = 0;
        std::shared_ptr<const AudioClip> clip;
        double cursor = 0.0;  // in clip samples
        float gain = 0.f;
        float target = 0.f;
        float pitch = 1.f;
        float volumeScale = 1.f;
        bool loop = false;
        bool fading = false;
        bool done = false;
        std::uint32_t serial = 0;
    };
    struct EngineVoice {
        std::uint64_t id = 0;
        std::unique_ptr<EngineSynth> synth;
        EngineInput input;
        float gain = 0.f;
        bool seen = false;
        int leavingBlocks = -1;  // counting down once its engine sound went away
    };

    void TakeSnapshot();
    void Apply(const MixSnapshot& s);
    void RenderVoice(Voice& v, float* out, int frames);

    int sampleRate_;
    std::mutex mutex_;
    MixSnapshot pending_;
    bool hasPending_ = false;
    MixSnapshot current_;
    std::vector<Voice> voices_;
    std::vector<EngineVoice> engines_;
    int voiceCount_ = 0;
};

// Linear below the knee, then smoothly towards full scale.
float SoftLimit(float x);

}  // namespace rl::audio
