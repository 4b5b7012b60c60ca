#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace rl {
namespace {

std::unique_ptr<AudioDevice>& Instance() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}

constexpr int kCallbackFrames = 512;  // ~11 ms at 48 kHz
constexpr size_t kCaptureReserve = 48000 * 4;
// A silent device that nobody records mixes at most one 60 Hz frame of sound per frame:
// nothing hears it, so a slow frame (a software renderer, a loaded machine) must not cost a
// longer mix and make the next frame slower still. The game's play clocks keep the frame's
// own time; only the unheard mix is shortened.
constexpr double kUnheardMixSeconds = 1.0 / 60.0;

}  // namespace

AudioDevice::AudioDevice(int sampleRate) : mixer_(sampleRate) { block_.resize(4096); }

AudioDevice::~AudioDevice() { Shut(nullptr); }

bool AudioDevice::Shut(std::string* error) {
    if (sdlDevice_ != 0) {
        SDL_CloseAudioDevice(sdlDevice_);  // waits for a callback in progress
        sdlDevice_ = 0;
    }
    if (sdlAudioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp_ = false;
    Pump();
    if (!capture_.isOpen()) return true;
    const std::uint64_t n = capture_.samplesWritten();
    if (capture_.Close()) {
        Log::Info("audio capture: " + std::to_string(n) + " samples written to " + capturePath_);
        return true;
    }
    const std::string why = "writing " + capturePath_ + " failed: " + capture_.error();
    Log::Error("audio capture: " + why);
    if (error) *error = why;
    return false;
}

bool AudioDevice::Open(const Options& options, std::string* error) {
    Close();
    auto device = std::unique_ptr<AudioDevice>(new AudioDevice(options.sampleRate));
    if (!options.capturePath.empty()) {
        std::string why;
        if (!device->capture_.Open(options.capturePath, device->sampleRate(), 1, &why)) {
            if (error) *error = why;
            return false;
        }
        device->capturePath_ = options.capturePath;
        device->captured_.reserve(kCaptureReserve);
        device->draining_.reserve(kCaptureReserve);
    }
    if (options.realtime) {
        std::string why;
        if (!device->OpenSdl(why)) Log::Info("no sound device (" + why + "); sound is mixed silently");
    }
    Instance() = std::move(device);
    return true;
}

bool AudioDevice::Close(std::string* error) {
    if (!Instance()) return true;
    const bool ok = Instance()->Shut(error);
    Instance().reset();
    return ok;
}

AudioDevice* AudioDevice::Current() { return Instance().get(); }

bool AudioDevice::OpenSdl(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlAudioUp_ = true;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    // SDL converts to whatever the hardware wants; we always get float stereo at our rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        // The subsystem stays up until the device closes: quitting it now would wait for
        // SDL's device-watching thread to wake (a tenth of a second), on the way to the
        // first frame.
        error = SDL_GetError();
        return false;
    }
    channels_ = have.channels;
    sdlDevice_ = id;
    Log::Info(std::string("sound device open (") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
              ")");
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    float* out = reinterpret_cast<float*>(stream);
    const int channels = std::max(d->channels_, 1);
    int frames = bytes / int(sizeof(float)) / channels;
    while (frames > 0) {
        const int n = std::min(frames, int(d->block_.size()));
        d->mixer_.Render(d->block_.data(), n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) out[i * channels + c] = d->block_[size_t(i)];
        if (d->capture_.isOpen()) {
            std::lock_guard<std::mutex> lock(d->captureMutex_);
            d->captured_.insert(d->captured_.end(), d->block_.begin(), d->block_.begin() + n);
        }
        d->framesMixed_ += std::uint64_t(n);
        out += n * channels;
        frames -= n;
    }
}

void AudioDevice::Advance(double seconds) {
    if (!frameClocked() || !(seconds > 0.0)) return;
    // Frame times arrive as floats: 0.02 s is 959.99998 samples, meant as 960.
    double exact = seconds * double(sampleRate());
    if (std::fabs(exact - std::round(exact)) < 1e-3) exact = std::round(exact);
    carry_ += exact;
    long long frames = (long long)std::floor(carry_ + 1e-9);
    carry_ -= double(frames);
    if (!capture_.isOpen()) frames = std::min(frames, (long long)std::ceil(kUnheardMixSeconds * sampleRate()));
    while (frames > 0) {
        const int n = int(std::min<long long>(frames, (long long)block_.size()));
        mixer_.Render(block_.data(), n);
        capture_.Write(block_.data(), size_t(n));
        framesMixed_ += std::uint64_t(n);
        frames -= n;
    }
}

void AudioDevice::Pump() {
    if (!capture_.isOpen()) return;
    {
        std::lock_guard<std::mutex> lock(captureMutex_);
        draining_.swap(captured_);
    }
    capture_.Write(draining_.data(), draining_.size());
    draining_.clear();
}

std::uint64_t AudioDevice::framesMixed() const { return framesMixed_; }

bool AudioDevice::Claim(const void* owner) {
    if (!owner_) owner_ = owner;
    return owner_ == owner;
}

void AudioDevice::Release(const void* owner) {
    if (owner_ == owner) {
        mixer_.Submit({});  // nothing of that scene sounds any more
        owner_ = nullptr;
    }
}

AudioRun::AudioRun(Scene& scene, const AudioDevice::Options& options) {
    ok_ = AudioDevice::Open(options, &error_);
    if (!ok_) return;
    // The scene mixes (and captures) every frame even when nothing in it makes a sound.
    scene.System<AudioSystem>();
    // Someone watches or listens: make the game's clips ahead, so no first use stalls a frame.
    if (options.prefetchClips) PrefetchClips();
}

void AudioRun::PrefetchClips() {
    if (ok_) AudioClip::Prefetch(synth::GameClipNames());
}

AudioRun::~AudioRun() {
    if (ok_) AudioDevice::Close();
}

bool AudioRun::Finish() {
    if (!ok_) return error_.empty();
    ok_ = false;
    return AudioDevice::Close(&error_);
}

}  // namespace rl
