#pragma once
// Sound: clips, sources that play them, the listener, and mixers with exposed parameters.
//
// A clip is mono float samples at the output rate, made by our own code (synthesis) and
// looked up by name. A source plays one clip (looping or not) at a volume and pitch, into a
// mixer group; the mixer applies its group's gain (exposed parameters in decibels) and the
// master volume. The listener is where the ears are: sources farther from it are quieter.
//
// Headless runs and tests use a silent device: sources still advance and report isPlaying
// exactly as they would when heard.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    float length() const;  // seconds

    // Clips are registered by name (synthesised at start-up or by the code that needs them).
    static void Register(std::shared_ptr<AudioClip> clip);
    static std::shared_ptr<AudioClip> Find(std::string_view name);

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_ = 48000;
};

// A mixer asset ("Audio/FX Mixer"): groups, and float parameters in decibels exposed by name.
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

    // False (and nothing changes) for a name the mixer does not expose.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;

    template <class V>
    void Fields(V& v) {
        v("exposedParameters", exposedParameters);
    }
};

class AudioListener : public Component {
    RL_COMPONENT(AudioListener)
public:
    static AudioListener* Current();  // the enabled listener, or none

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V&) {}
};

class AudioSource : public Component {
    RL_COMPONENT(AudioSource)
public:
    std::string clip;  // clip name, see AudioClip::Find
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0.f;  // 0: flat, 1: quieter with distance from the listener
    std::shared_ptr<AudioMixer> mixer;  // none: straight to the master
    std::string mixerParameter;          // the mixer's exposed gain this source follows, if any

    void Play();
    void Stop();
    void PlayOneShot(std::string_view clipName, float volumeScale = 1.f);
    bool isPlaying() const;
    float playTime() const { return position_; }  // seconds into the clip

    void Awake() override;
    void Update() override;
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
    }

private:
    bool playing_ = false;
    float position_ = 0.f;
    float length_ = 0.f;
};

}  // namespace rl
