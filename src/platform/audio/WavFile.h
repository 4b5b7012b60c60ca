#pragma once
// 16-bit PCM WAV files: a writer that streams samples as they are mixed (the sizes in the
// header are filled in when it closes), and a reader for tests and tools.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rl::audio {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with `error` set, when the file cannot be created.
    bool Open(const std::string& path, int sampleRate, int channels, std::string* error = nullptr);
    // Interleaved float samples (frames × channels), clipped to -1..1 and rounded.
    void Write(const float* samples, size_t count);
    // Fills in the header; false when a write failed along the way (the reason in error()).
    bool Close();
    const std::string& error() const { return error_; }
    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t samplesWritten() const { return samples_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t samples_ = 0;
    int sampleRate_ = 0;
    int channels_ = 1;
    bool failed_ = false;
    std::string error_;  // the first failed write's reason
    std::vector<std::int16_t> buffer_;
    void Failed();
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int audioFormat = 0;  // 1: PCM
    std::vector<float> samples;  // interleaved, -1..1
};

// False, with `error` set, for a missing file or one that is not 16-bit PCM WAV.
bool ReadWav(const std::string& path, WavData& out, std::string* error = nullptr);

}  // namespace rl::audio
