#pragma once
// The process's sound output: one mixer and where its sound goes.
//
//   - realtime: SDL's audio device; the mixer runs in SDL's audio callback thread;
//   - frame-clocked (silent): nothing is heard, and the scene's AudioSystem mixes each
//     frame's length of sound on the main thread (a captured run exactly, so a run with fixed
//     frames is reproducible; an unrecorded one at most 1/60 s a frame). Headless runs, screenshot runs and machines without sound use this.
// Either can capture what was mixed to a 16-bit PCM WAV file (`--audio-capture`).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"

namespace rl {

class Scene;

class AudioDevice {
public:
    struct Options {
        bool realtime = false;    // try SDL's device; a silent frame-clocked one when it fails
        std::string capturePath;  // empty: no capture
        int sampleRate = audio::kSampleRate;
        bool prefetchClips = false;  // AudioRun: make the game's clips ahead on a worker thread, from the start
    };

    // Opens the output, closing one already open. False (nothing open) only when the capture
    // file cannot be created; a failing SDL device falls back to silence with a log line.
    static bool Open(const Options& options, std::string* error = nullptr);
    // Stops the sound and finishes the capture file; false (with the reason) when the capture
    // could not be written whole.
    static bool Close(std::string* error = nullptr);
    static AudioDevice* Current();

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    audio::Mixer& mixer() { return mixer_; }
    bool frameClocked() const { return sdlDevice_ == 0; }
    int sampleRate() const { return mixer_.sampleRate(); }
    // Frame-clocked: mixes `seconds` more sound now (whole samples; the rest is carried).
    // Without a capture file nothing hears the mix, and a frame mixes at most 1/60 s of it.
    void Advance(double seconds);
    // Realtime: writes what the callback mixed since the last call to the capture file.
    void Pump();
    std::uint64_t framesMixed() const;

    // The one scene that feeds the mixer (the first to ask, until it lets go).
    bool Claim(const void* owner);
    void Release(const void* owner);

private:
    explicit AudioDevice(int sampleRate);
    static void Callback(void* self, unsigned char* stream, int bytes);
    bool OpenSdl(std::string& error);
    // Stops SDL's device and finishes the capture file (once); false when the file failed.
    bool Shut(std::string* error);

    audio::Mixer mixer_;
    std::uint32_t sdlDevice_ = 0;
    bool sdlAudioUp_ = false;  // SDL's audio subsystem, up even when no device opened
    int channels_ = 1;
    audio::WavWriter capture_;
    std::string capturePath_;
    std::vector<float> block_;
    double carry_ = 0.0;
    const void* owner_ = nullptr;
    mutable std::mutex captureMutex_;
    std::vector<float> captured_;  // realtime: mixed by the callback, not yet written
    std::vector<float> draining_;
    std::atomic<std::uint64_t> framesMixed_{0};
};

// Opens the output for one run of the game and feeds it from `scene`; closes it when it goes.
class AudioRun {
public:
    AudioRun(Scene& scene, const AudioDevice::Options& options);
    ~AudioRun();
    AudioRun(const AudioRun&) = delete;
    AudioRun& operator=(const AudioRun&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // Closes the output now; false (with the reason in error()) when the capture file could
    // not be written whole, so that a run never reports a file it did not write.
    bool Finish();
    // Makes the game's clips ahead on a worker thread (once; those already made or asked for
    // are skipped).
    void PrefetchClips();

private:
    bool ok_ = false;
    std::string error_;
};

}  // namespace rl
