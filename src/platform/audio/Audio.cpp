/*
 * Turns clip names and the state of the scene's sources into one mixer snapshot per frame. A clip
 * comes from a registry or, failing that, from its registered generator, run on the spot or ahead
 * of time by a background worker. The registries are plain statics without locks, so only the main
 * thread may use them. Sources hold just their settings, a play clock and a restart counter;
 * EndFrame reads these, works out each gain from volume, mixer route and distance, and advances
 * the clocks. The snapshot then goes to the device, provided this system can claim it.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/core/CpuTime.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/EngineSound.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// A function-local static exists from its first use, so a registration that runs during static
// initialisation finds it ready. The transparent std::less<> lets a string_view be looked up
// without building a string.
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Clips() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    return clips;
}

struct GeneratorEntry {
    AudioClip::Generator make = nullptr;
    int sampleRate = 48000;
};

std::map<std::string, GeneratorEntry, std::less<>>& Generators() {
    static std::map<std::string, GeneratorEntry, std::less<>> generators;
    return generators;
}

// Generated clips being made ahead of use. The worker only runs generators (pure functions)
// and fulfils promises; the registry itself is touched by the main thread alone.
class Prefetcher {
public:
    // The flag is set under the lock so the worker cannot miss it between testing its condition
    // and going to sleep. Queued jobs are dropped, but one already running is finished before join
    // returns.
    ~Prefetcher() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    void Add(const std::string& name, AudioClip::Generator make) {
#ifdef __EMSCRIPTEN__
        // A page has no threads here: the clip is made when it is first played.
        (void)name;
        (void)make;
        return;
#endif
        if (pending_.count(name)) return;
        std::promise<std::vector<float>> promise;
        pending_[name] = promise.get_future().share();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back({name, make, std::move(promise)});
        }
        // The thread starts with the first job. A notify sent before it waits does no harm,
        // because the wait tests the queue first.
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }
    // The samples of a clip in the making (waiting for them), or false when the caller should
    // make it: not asked for, or still waiting its turn (then it is taken off the queue rather
    // than waited for behind the others).
    bool Take(std::string_view name, std::vector<float>& samples) {
        auto it = pending_.find(name);
        if (it == pending_.end()) return false;
        {
            // The lock makes "still queued" and "already taken by the worker" the only two cases.
            // A queued job is removed together with its future, so the caller can make the clip
            // without it being made twice.
            std::lock_guard<std::mutex> lock(mutex_);
            auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.name == name; });
            if (queued != queue_.end()) {
                queue_.erase(queued);
                pending_.erase(it);
                return false;
            }
        }
        // The worker has the job by now, so this blocks until it is done or returns at once. The
        // samples are copied out before the erase drops the future that holds them.
        samples = it->second.get();
        pending_.erase(it);
        return true;
    }

private:
    struct Job {
        std::string name;
        AudioClip::Generator make = nullptr;
        std::promise<std::vector<float>> promise;
    };
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                // Tested before the queue is touched, since a stop also wakes the wait with
                // nothing to pop.
                if (stop_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs outside the lock, so Add and Take on the main thread are not held up by a long
            // synthesis.
            job.promise.set_value(job.make());
        }
    }

    // Belongs to the main thread and needs no lock; mutex_ guards queue_ and stop_, which the
    // worker shares.
    std::map<std::string, std::shared_future<std::vector<float>>, std::less<>> pending_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stop_ = false;
    std::thread worker_;
};

Prefetcher& Prefetches() {
    static Prefetcher prefetcher;
    return prefetcher;
}

std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

// Holds every listener from construction to destruction, enabled or not, whereas Listeners() holds
// the enabled ones in the order they were enabled.
std::unordered_set<const AudioListener*>& LiveListeners() {
    static std::unordered_set<const AudioListener*> live;
    return live;
}

// Atomic, so ids stay distinct whichever thread asks; counting starts at 1.
std::atomic<std::uint64_t> nextVoiceId{1};

constexpr const char* kMasterMixer = "Audio/Master Mixer";

}  // namespace

std::uint64_t NewVoiceId() { return nextVoiceId++; }

// --- clips --------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

// 24000 samples at 48000 per second give 0.5 s. The constructor replaces a rate of zero or less,
// so the divisor is positive.
float AudioClip::length() const { return float(samples_.size()) / float(sampleRate_); }

void AudioClip::Register(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    // std::move is only a cast here, so name() still reads a valid clip before the assignment
    // takes the pointer. A clip of the same name is replaced, while sources already playing the
    // old one keep it alive.
    Clips()[clip->name()] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClip::Find(std::string_view name) {
    auto& clips = Clips();
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    auto& gens = Generators();
    auto g = gens.find(name);
    if (g == gens.end() || !g->second.make) return nullptr;
    std::vector<float> samples;
    // Take fails for a clip that was never prefetched or is still queued; it is then made here, on
    // the calling thread.
    if (!Prefetches().Take(name, samples)) samples = g->second.make();
    auto clip = std::make_shared<AudioClip>(std::string(name), std::move(samples), g->second.sampleRate);
    clips[std::string(name)] = clip;
    return clip;
}

// A prefetched clip is not found here until Find has collected it, even if the worker has finished
// it.
std::shared_ptr<AudioClip> AudioClip::FindMade(std::string_view name) {
    auto& clips = Clips();
    auto it = clips.find(name);
    return it != clips.end() ? it->second : nullptr;
}

void AudioClip::Prefetch(const std::vector<std::string>& names) {
    auto& gens = Generators();
    for (const std::string& name : names) {
        if (Clips().count(name)) continue;
        auto g = gens.find(name);
        if (g != gens.end() && g->second.make) Prefetches().Add(name, g->second.make);
    }
}

void AudioClip::RegisterGenerator(std::string name, Generator make, int sampleRate) {
    // Replacing a generator does not affect a clip already made from the earlier one, because Find
    // looks at the made clips first.
    Generators()[std::move(name)] = {make, sampleRate};
}

bool AudioClip::Known(std::string_view name) {
    return Clips().find(name) != Clips().end() || Generators().find(name) != Generators().end();
}

// --- mixers -------------------------------------------------------------------

float DecibelsToGain(float dB) {
    // Written as a negation so that NaN also gives silence.
    if (!(dB > -80.f)) return 0.f;
    // -20 dB gives 0.1 and +20 dB gives 10; the cap at 24 dB limits the gain to about 15.8.
    return std::pow(10.f, std::min(dB, 24.f) / 20.f);
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    for (auto& p : exposedParameters) {
        if (p.name == name) {
            p.value = value;
            return true;
        }
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    for (const auto& p : exposedParameters) {
        if (p.name == name) {
            value = p.value;
            return true;
        }
    }
    return false;
}

float AudioMixer::GroupGain(std::string_view parameter) const {
    float gain = 1.f;
    float dB = 0.f;
    // The mixer's own volume is skipped here because the loop below applies it; otherwise, at -20
    // dB, it would count twice and give 0.01 instead of 0.1.
    if (!parameter.empty() && parameter != volumeParameter && GetFloat(parameter, dB)) gain *= DecibelsToGain(dB);
    // Down the output chain; a loop in authored data ends after a few hops.
    const AudioMixer* m = this;
    for (int depth = 0; m && depth < 8; ++depth, m = m->output.get())
        if (m->GetFloat(m->volumeParameter, dB)) gain *= DecibelsToGain(dB);
    return gain;
}

// --- listener -----------------------------------------------------------------

AudioListener::AudioListener() { LiveListeners().insert(this); }

AudioListener::~AudioListener() {
    LiveListeners().erase(this);
    std::erase(Listeners(), this);
}

// The listener enabled last wins, and disabling it hands the role back to the one enabled before
// it.
AudioListener* AudioListener::Current() {
    auto& l = Listeners();
    return l.empty() ? nullptr : l.back();
}

bool AudioListener::Alive(const AudioListener* listener) {
    // The address is looked up before anything is read through it, so a dangling pointer is never
    // dereferenced.
    return listener && LiveListeners().count(listener) != 0 && !listener->isDestroyed();
}

void AudioListener::OnEnable() { Listeners().push_back(this); }

void AudioListener::OnDisable() { std::erase(Listeners(), this); }

float DistanceGain(const AudioListener* listener, Vec3 position, float spatialBlend, float minDistance,
                   float maxDistance) {
    const float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (!listener || blend <= 0.f) return 1.f;
    const Vec3 d = position - listener->transform().position();
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The floor keeps the division below away from zero.
    const float near = std::max(minDistance, 0.01f);
    float g = distance <= near ? 1.f : near / distance;
    // The cut-off is never nearer than the full-gain radius, even if maxDistance is set below
    // minDistance.
    if (distance >= std::max(maxDistance, near)) g = 0.f;
    // With minDistance 1 and a distance of 4, g is 0.25; a blend of 0.5 then gives 0.625. Past
    // maxDistance the same blend still leaves 0.5, so only a full blend reaches silence.
    return 1.f + (g - 1.f) * blend;
}

// --- sources ------------------------------------------------------------------

AudioSource::AudioSource() : voiceId_(NewVoiceId()) {}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnEnable() { scene().System<AudioSystem>().Add(this); }

void AudioSource::Play() {
    // Nobody listens to a simulation run: a clip not made yet is not made for it, and the
    // sound is over as soon as it starts.
    const bool unheard = scene().presentationCulled();
    auto c = unheard ? AudioClip::FindMade(clip) : AudioClip::Find(clip);
    // Failing to find a clip also ends whatever was playing. An empty name is not logged, nor is a
    // known clip that an unheard run chose not to make.
    if (!c) {
        if (!clip.empty() && !(unheard && AudioClip::Known(clip)))
            Log::Error("AudioSource on '" + name() + "': no clip named '" + clip + "'");
        playing_ = false;
        return;
    }
    clip_ = std::move(c);
    length_ = clip_->length();
    position_ = 0.f;
    playing_ = true;
    ++serial_;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0.f;
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    auto c = AudioClip::Find(clipName);
    if (!c) {
        Log::Error("AudioSource on '" + name() + "': no clip named '" + std::string(clipName) + "'");
        return;
    }
    // Checked after the lookup, so a wrong name is reported even on a disabled source. The shot is
    // dropped, not kept for later.
    if (!isActiveAndEnabled()) return;
    scene().System<AudioSystem>().QueueOneShot(voiceId_, std::move(c), volumeScale);
}

bool AudioSource::isPlaying() const { return playing_; }

void AudioSource::Advance(float seconds) {
    if (!playing_) return;
    position_ += seconds * (std::isfinite(pitch) ? std::clamp(pitch, 0.f, 8.f) : 1.f);  // as the mixer plays it
    if (position_ >= length_) {
        // Looping keeps the overshoot: at 2.2 s in a 2 s clip the clock goes to 0.2 s. An empty
        // clip ends instead, which avoids a remainder by zero.
        if (loop && length_ > 0.f) {
            position_ = std::fmod(position_, length_);
        } else {
            playing_ = false;
            position_ = 0.f;
        }
    }
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* system = scene().FindSystem<AudioSystem>()) system->Remove(this);
}

// --- the scene's side ---------------------------------------------------------

AudioSystem::AudioSystem(Scene& scene)
    : scene_(scene),
      pendingOneShots_(std::make_unique<audio::MixSnapshot>()),
      last_(std::make_unique<audio::MixSnapshot>()) {
    // The error_code overload reports failure as false instead of throwing. Without the file
    // master_ stays null and RouteGain answers 1.
    std::error_code ec;
    if (std::filesystem::exists(Resources::FileFor(kMasterMixer), ec)) master_ = Resources::Load<AudioMixer>(kMasterMixer);
}

AudioSystem::~AudioSystem() {
    if (auto* device = AudioDevice::Current()) device->Release(this);
}

void AudioSystem::Add(AudioSource* source) {
    // A source listed twice would appear twice in the snapshot and its clock would run at double
    // speed.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::Add(EngineSound* engine) {
    if (std::find(engines_.begin(), engines_.end(), engine) == engines_.end()) engines_.push_back(engine);
}

void AudioSystem::Remove(EngineSound* engine) { std::erase(engines_, engine); }

void AudioSystem::QueueOneShot(std::uint64_t ownerId, std::shared_ptr<AudioClip> clip, float volumeScale) {
    pendingOneShots_->oneShots.push_back({ownerId, std::move(clip), volumeScale});
}

float AudioSystem::RouteGain(const std::shared_ptr<AudioMixer>& mixer, std::string_view parameter) const {
    const AudioMixer* m = mixer ? mixer.get() : master_.get();
    return m ? m->GroupGain(parameter) : 1.f;
}

void AudioSystem::EndFrame() {
    frameCpuMs_ = 0.0;
    const ScopedCpuTime cpu(frameCpuMs_, scene_.profiling());
    const float dt = scene_.time().unscaledDeltaTime;
    if (scene_.presentationCulled()) {
        // Nothing is mixed; the play clocks still run for the code that waits on them.
        for (AudioSource* src : sources_) src->Advance(dt);
        // Without this, shots queued during a culled run would pile up, as only the swap further
        // down empties the list otherwise.
        pendingOneShots_->oneShots.clear();
        return;
    }
    audio::MixSnapshot s;
    const AudioListener* listener = AudioListener::Current();
    s.sources.reserve(sources_.size());
    for (const AudioSource* src : sources_) {
        audio::SourceParams p;
        p.id = src->voiceId_;
        p.clip = src->clip_;
        const float gain = std::max(src->volume, 0.f) * RouteGain(src->mixer, src->mixerParameter) *
                           DistanceGain(listener, src->transform().position(), src->spatialBlend, src->minDistance,
                                        src->maxDistance);
        // A volume or pitch set by game code may be NaN or infinite; such a gain becomes silence
        // here, and such a pitch becomes 1, matching Advance.
        p.gain = std::isfinite(gain) ? std::min(gain, 4.f) : 0.f;
        p.pitch = std::isfinite(src->pitch) ? std::clamp(src->pitch, 0.f, 8.f) : 1.f;
        p.loop = src->loop;
        p.playing = src->playing_;
        p.serial = src->serial_;
        s.sources.push_back(std::move(p));
    }
    s.engines.reserve(engines_.size());
    for (const EngineSound* e : engines_) s.engines.push_back(e->MixParams(*this));
    // The new snapshot's list is empty, so the swap also leaves the pending list clear for the
    // next frame.
    s.oneShots.swap(pendingOneShots_->oneShots);
    *last_ = s;

    // The play clocks move with the sound: this frame's length was (or is being) mixed.
    for (AudioSource* src : sources_) src->Advance(dt);

    // Reached only after the clocks have moved, so isPlaying and playTime carry on with no device
    // or with one that refuses the claim. That frame's snapshot, one-shots included, is then not
    // submitted.
    AudioDevice* device = AudioDevice::Current();
    if (!device || !device->Claim(this)) return;
    device->mixer().Submit(std::move(s));
    if (device->frameClocked())
        device->Advance(double(dt));
    else
        device->Pump();
}

RL_REGISTER_RESOURCE(AudioMixer)
RL_REGISTER_COMPONENT(AudioListener)
RL_REGISTER_COMPONENT(AudioSource)

}  // namespace rl
