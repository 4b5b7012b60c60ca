#pragma once
// Sound: clips, sources that play them, the listener, and mixers with exposed parameters.
//
// A clip is mono float samples, made by our own code (synthesis) and looked up by name;
// clips the game names are synthesised the first time they are asked for (see Synth.h).
// A source plays one clip (looping or not) at a volume and pitch, into a mixer group; the
// mixer applies its group's gain (exposed parameters in decibels) and its own volume, then
// that of the mixer it feeds. The listener is where the ears are: sources farther from it
// are quieter, as much as their spatial blend says.
//
// Game state stays on the main thread: once per frame the scene's AudioSystem hands the
// mixer a snapshot of every source (see Mixer.h). Headless runs use a silent device that
// still mixes, advanced by the frame time, so captures are reproducible; sources advance
// and report isPlaying exactly as they would when heard.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

namespace audio {
struct MixSnapshot;
}
class EngineSound;

class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    float length() const;  // seconds

    // Clips are registered by name (synthesised at start-up or by the code that needs them).
    static void Register(std::shared_ptr<AudioClip> clip);
    // A registered clip; else one made by the generator registered under that name (made
    // once, then kept); else none.
    static std::shared_ptr<AudioClip> Find(std::string_view name);
    // A clip already registered or made; never makes one.
    static std::shared_ptr<AudioClip> FindMade(std::string_view name);
    // A clip made on first use by `make` (mono samples at `sampleRate`).
    using Generator = std::vector<float> (*)();
    static void RegisterGenerator(std::string name, Generator make, int sampleRate);
    static bool Known(std::string_view name);  // registered or generated on demand
    // Starts making these generated clips on a background thread, in this order, so that
    // the first Find of each does not stall a frame (Find waits for a clip still in the making).
    static void Prefetch(const std::vector<std::string>& names);

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_ = 48000;
};

// A fresh id for a mixer voice (a source's or an engine sound's).
std::uint64_t NewVoiceId();

// Decibels to a linear gain; -80 dB and below are silence.
float DecibelsToGain(float dB);

// A mixer asset ("Audio/FX Mixer"): groups, and float parameters in decibels exposed by name.
// Its own volume is the exposed parameter named by `volumeParameter` ("masterVolume"); it
// feeds `output` (another mixer, or the device when none).
class AudioMixer : public ScriptableObject {
    RL_RESOURCE(AudioMixer)
public:
    struct Parameter {
        std::string name;
        float value = 0.f;  // dB
        template <class V>
        void Fields(V& v) {
            v("name", name);
            v("value", value);
        }
    };
    std::vector<Parameter> exposedParameters;
    std::string volumeParameter = "masterVolume";
    std::shared_ptr<AudioMixer> output;

    // False (and nothing changes) for a name the mixer does not expose.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;

    // Linear gain of a group: its parameter (none or unknown: 0 dB), this mixer's volume
    // and that of every mixer down the output chain.
    float GroupGain(std::string_view parameter) const;

    template <class V>
    void Fields(V& v) {
        v("exposedParameters", exposedParameters);
        v("volumeParameter", volumeParameter);
        v("output", output);
    }
};

class AudioListener : public Component {
    RL_COMPONENT(AudioListener)
public:
    AudioListener();
    ~AudioListener() override;

    static AudioListener* Current();  // the enabled listener, or none
    // False once the listener is gone: a pointer held elsewhere can be checked before use.
    static bool Alive(const AudioListener* listener);

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V&) {}
};

// Gain for a sound at `position` heard by `listener` (none: no attenuation): full inside
// minDistance, then falling as minDistance / distance, silent past maxDistance; blended with
// full gain by spatialBlend (0 flat, 1 fully by distance).
float DistanceGain(const AudioListener* listener, Vec3 position, float spatialBlend, float minDistance,
                   float maxDistance);

class AudioSource : public Component {
    RL_COMPONENT(AudioSource)
public:
    AudioSource();

    std::string clip;  // clip name, see AudioClip::Find
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0.f;  // 0: flat, 1: quieter with distance from the listener
    std::shared_ptr<AudioMixer> mixer;  // none: through the master mixer
    std::string mixerParameter;          // the mixer's exposed gain this source follows, if any
    float minDistance = 1.f;
    float maxDistance = 500.f;

    // Plays the clip from its start (restarting it when it is playing).
    void Play();
    void Stop();
    // Plays a clip over whatever this source plays, at this source's volume and pitch.
    void PlayOneShot(std::string_view clipName, float volumeScale = 1.f);
    bool isPlaying() const;
    float playTime() const { return position_; }  // seconds into the clip, as far as it was mixed

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("spatialBlend", spatialBlend);
        v("mixer", mixer);
        v("mixerParameter", mixerParameter);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
    }

private:
    friend class AudioSystem;
    void Advance(float seconds);  // the play clock, by the frame just mixed

    std::uint64_t voiceId_;
    std::uint32_t serial_ = 0;  // counts Play calls: the mixer restarts the voice on a change
    std::shared_ptr<AudioClip> clip_;
    bool playing_ = false;
    float position_ = 0.f;
    float length_ = 0.f;
};

// The scene's side of the sound: collects every enabled source and engine sound, and once a
// frame (after LateUpdate) hands the mixer their snapshot; with a frame-clocked device it
// then mixes this frame's length of sound.
class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;

    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void Add(EngineSound* engine);
    void Remove(EngineSound* engine);
    void QueueOneShot(std::uint64_t ownerId, std::shared_ptr<AudioClip> clip, float volumeScale);

    // The group gain of a source's mixer route; sources with no mixer go through the master
    // mixer ("Audio/Master Mixer", when the content has one).
    float RouteGain(const std::shared_ptr<AudioMixer>& mixer, std::string_view parameter) const;

    void EndFrame() override;
    // What the last EndFrame handed the mixer (tests read it).
    const audio::MixSnapshot& lastSnapshot() const { return *last_; }
    // This thread's CPU time in the last EndFrame: the snapshot, and the mixing itself when
    // the sound is mixed frame by frame (no sound device) rather than by the device's thread.
    double frameCpuMs() const { return frameCpuMs_; }

private:
    Scene& scene_;
    std::vector<AudioSource*> sources_;
    std::vector<EngineSound*> engines_;
    std::unique_ptr<audio::MixSnapshot> pendingOneShots_;
    std::unique_ptr<audio::MixSnapshot> last_;
    std::shared_ptr<AudioMixer> master_;
    double frameCpuMs_ = 0.0;
};

}  // namespace rl
