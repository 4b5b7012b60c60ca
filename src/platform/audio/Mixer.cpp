/*
 * Turns submitted snapshots into mono samples. Submit parks a snapshot under the mutex; Render
 * swaps it in, matches the running voices to it outside the lock, adds voices and engines block by
 * block and limits the sum. The voice and engine lists are used without a lock, so Render must not
 * run on two threads at once. When no new snapshot has arrived, voices carry on with their last
 * parameters.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"

namespace rl::audio {
namespace {

// Gain ramps and voice fade-outs last one block, at most about 5.3 ms at 48000 Hz (256 / 48000),
// so this size also sets how quickly levels change.
constexpr int kBlock = 256;

const SourceParams* FindSource(const MixSnapshot& s, std::uint64_t id) {
    for (const auto& p : s.sources)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

float SoftLimit(float x) {
    constexpr float knee = 0.8f;
    // A NaN or infinity in the sum becomes silence here.
    if (!std::isfinite(x)) return 0.f;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    // tanh has slope 1 at zero, so the curve joins the straight part without a kink; an input of
    // 1.0 gives 0.8 + 0.2 × tanh(1), about 0.952.
    const float y = knee + (1.f - knee) * std::tanh((a - knee) / (1.f - knee));
    return x < 0.f ? -y : y;
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

Mixer::~Mixer() = default;

void Mixer::Submit(MixSnapshot snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only one-shots are carried over, ahead of the new ones; older sources and engines are
    // replaced.
    if (hasPending_ && !pending_.oneShots.empty()) {
        // The mixer has not seen the previous snapshot: its one-shots must still start.
        snapshot.oneShots.insert(snapshot.oneShots.begin(), std::make_move_iterator(pending_.oneShots.begin()),
                                 std::make_move_iterator(pending_.oneShots.end()));
    }
    pending_ = std::move(snapshot);
    hasPending_ = true;
}

void Mixer::TakeSnapshot() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hasPending_) return;
        // The swap keeps the locked part short; the slower matching in Apply runs after the lock
        // is released.
        std::swap(current_, pending_);
        hasPending_ = false;
    }
    Apply(current_);
    current_.oneShots.clear();
}

void Mixer::Apply(const MixSnapshot& s) {
    // Voices whose source went away, or stopped, fade out; ended ones are dropped.
    for (auto& v : voices_) {
        if (v.id == 0 && v.ownerId == 0) continue;  // fading tail
        const SourceParams* p = FindSource(s, v.id != 0 ? v.id : v.ownerId);
        if (v.id == 0) {  // one-shot: follows its owner
            if (!p) {
                v.fading = true;
            } else {
                v.target = p->gain * v.volumeScale;
                v.pitch = p->pitch;
            }
            continue;
        }
        // A restart changes the serial, so the old voice gives up its id and fades as a tail,
        // while the loop below finds no voice for the source and starts a fresh one. An ended
        // voice whose source still plays with the same serial keeps its id.
        if (!p || !p->playing || !p->clip || p->serial != v.serial || p->clip != v.clip) {
            if (v.done) {
                v.id = 0;  // removed below
            } else {
                v.id = 0;
                v.fading = true;
            }
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done && (v.id == 0 || v.fading); });

    for (const auto& p : s.sources) {
        if (!p.playing || !p.clip) continue;
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == p.id; });
        if (it == voices_.end()) {
            Voice v;
            v.id = p.id;
            v.clip = p.clip;
            v.gain = v.target = p.gain;
            v.pitch = p.pitch;
            v.loop = p.loop;
            v.serial = p.serial;
            voices_.push_back(std::move(v));
        } else {
            it->target = p.gain;
            it->pitch = p.pitch;
            it->loop = p.loop;
        }
    }
    for (const auto& r : s.oneShots) {
        const SourceParams* p = FindSource(s, r.ownerId);
        if (!p || !r.clip) continue;
        Voice v;
        v.ownerId = r.ownerId;
        v.clip = r.clip;
        v.volumeScale = r.volumeScale;
        v.gain = v.target = p->gain * r.volumeScale;
        v.pitch = p->pitch;
        voices_.push_back(std::move(v));
    }

    for (auto& e : engines_) e.seen = false;
    for (const auto& p : s.engines) {
        auto it = std::find_if(engines_.begin(), engines_.end(), [&](const EngineVoice& e) { return e.id == p.id; });
        if (it == engines_.end()) {
            EngineVoice e;
            e.id = p.id;
            // The seed depends only on the id, so an engine that leaves and returns gets the same
            // seed again.
            e.synth = std::make_unique<EngineSynth>(std::uint32_t(p.id * 0x9E3779B1u + 17u), sampleRate_);
            engines_.push_back(std::move(e));
            it = engines_.end() - 1;
        }
        it->input = p.input;
        it->gain = p.gain;
        it->seen = true;
        it->leavingBlocks = -1;
    }
    // Engines that went away ramp down over a few blocks at zero gain, then go.
    for (auto& e : engines_) {
        if (e.seen) continue;
        e.gain = 0.f;
        // The countdown starts once and later snapshots do not restart it; 12 full blocks are 64
        // ms at 48000 Hz. An engine that returns in time keeps its synth.
        if (e.leavingBlocks < 0) e.leavingBlocks = 12;
    }
}

void Mixer::RenderVoice(Voice& v, float* out, int frames) {
    if (v.done || !v.clip) {
        v.done = true;
        return;
    }
    const std::vector<float>& s = v.clip->samples();
    const long long n = (long long)s.size();
    if (n == 0) {
        v.done = true;
        return;
    }
    // Clip samples moved per output sample: a 24000 Hz clip at pitch 1.5 in a 48000 Hz mixer moves
    // 0.75. A negative pitch counts as 0.
    const double step = double(std::max(v.pitch, 0.f)) * double(v.clip->sampleRate()) / double(sampleRate_);
    const float g0 = v.gain;
    const float g1 = v.fading ? 0.f : v.target;
    const float dg = (g1 - g0) / float(frames);
    float g = g0;
    // Interpolation reads one sample before the cursor and two after it. Past the ends a loop
    // wraps, so index -1 reads the last sample, and other clips give silence.
    auto at = [&](long long i) -> float {
        if (i >= 0 && i < n) return s[size_t(i)];
        if (!v.loop) return 0.f;
        i %= n;
        if (i < 0) i += n;
        return s[size_t(i)];
    };
    for (int i = 0; i < frames; ++i) {
        if (v.cursor >= double(n)) {
            if (v.loop) {
                v.cursor = std::fmod(v.cursor, double(n));
            } else {
                v.done = true;
                break;
            }
        }
        const long long idx = (long long)v.cursor;
        const float t = float(v.cursor - double(idx));
        const float y0 = at(idx - 1), y1 = at(idx), y2 = at(idx + 1), y3 = at(idx + 2);
        // Catmull-Rom between y1 and y2.
        const float c1 = 0.5f * (y2 - y0);
        const float c2 = y0 - 2.5f * y1 + 2.f * y2 - 0.5f * y3;
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        const float value = ((c3 * t + c2) * t + c1) * t + y1;
        out[i] += value * g;
        g += dg;
        v.cursor += step;
    }
    // Storing the exact end value keeps the rounding of the repeated additions out of the next
    // ramp.
    v.gain = g1;
    if (v.fading) v.done = true;
}

void Mixer::Render(float* out, int frames) {
    TakeSnapshot();
    std::fill(out, out + frames, 0.f);
    for (int start = 0; start < frames; start += kBlock) {
        const int count = std::min(kBlock, frames - start);
        float* block = out + start;
        for (auto& v : voices_) RenderVoice(v, block, count);
        for (auto& e : engines_) {
            e.synth->Render(block, count, e.input, e.gain);
            if (e.leavingBlocks > 0) --e.leavingBlocks;
        }
        std::erase_if(engines_, [](const EngineVoice& e) { return e.leavingBlocks == 0; });
    }
    for (int i = 0; i < frames; ++i) out[i] = SoftLimit(out[i]);
    // Fading tails and ended one-shots are finished; ended source voices stay (marked done)
    // until their source says it stopped, so they are not started again.
    std::erase_if(voices_, [](const Voice& v) { return v.done && v.id == 0; });
    voiceCount_ = int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }) +
                      engines_.size());
}

}  // namespace rl::audio
