#include "platform/audio/Audio.h"

#include <map>
#include <mutex>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Clips() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    return clips;
}

std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

float AudioClip::length() const { return float(samples_.size()) / float(sampleRate_); }

void AudioClip::Register(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    Clips()[clip->name()] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClip::Find(std::string_view name) {
    auto& clips = Clips();
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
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

AudioListener* AudioListener::Current() {
    auto& l = Listeners();
    return l.empty() ? nullptr : l.back();
}

void AudioListener::OnEnable() { Listeners().push_back(this); }

void AudioListener::OnDisable() {
    auto& l = Listeners();
    std::erase(l, this);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    auto c = AudioClip::Find(clip);
    if (!c) {
        if (!clip.empty()) Log::Error("AudioSource on '" + name() + "': no clip named '" + clip + "'");
        playing_ = false;
        return;
    }
    length_ = c->length();
    position_ = 0.f;
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0.f;
}

void AudioSource::PlayOneShot(std::string_view clipName, float /*volumeScale*/) {
    if (!AudioClip::Find(clipName)) Log::Error("AudioSource on '" + name() + "': no clip named '" + std::string(clipName) + "'");
}

bool AudioSource::isPlaying() const { return playing_; }

void AudioSource::Update() {
    if (!playing_) return;
    position_ += time().deltaTime * (pitch > 0.f ? pitch : 0.f);
    if (position_ >= length_) {
        if (loop && length_ > 0.f) {
            while (position_ >= length_) position_ -= length_;
        } else {
            playing_ = false;
            position_ = 0.f;
        }
    }
}

void AudioSource::OnDisable() { Stop(); }

RL_REGISTER_RESOURCE(AudioMixer)
RL_REGISTER_COMPONENT(AudioListener)
RL_REGISTER_COMPONENT(AudioSource)

}  // namespace rl
