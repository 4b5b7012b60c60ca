/*
 * Streams float samples to a 16-bit PCM WAV file and reads such files back into floats. The writer
 * first puts down a header that claims no samples, appends each block as it comes, and on closing
 * seeks back to fill in the final sizes, so the header is right only after Close. A write error
 * does not stop the stream: it is latched and comes out as the result of Close. The byte helpers
 * below serve both directions.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>

#include "platform/core/TextFile.h"

namespace rl::audio {
namespace {

// A capture of several minutes; a WAV file past this is not one of ours.
constexpr std::size_t kMaxWavBytes = std::size_t(512) << 20;

void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)((v >> (8 * i)) & 0xFF);
}
void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8);
}
std::uint32_t GetU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t GetU16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

// `samples` counts single values over all channels, so the data size needs no channel factor:
// 48000 values give 96000 data bytes and a RIFF size of 96036. The cap keeps 36 + dataBytes within
// 32 bits; a longer recording gets the largest size the field can hold.
void Header(unsigned char* h, int sampleRate, int channels, std::uint64_t samples) {
    const std::uint64_t dataBytes64 = samples * 2;
    const std::uint32_t dataBytes = std::uint32_t(std::min<std::uint64_t>(dataBytes64, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);  // PCM
    PutU16(h + 22, std::uint16_t(channels));
    PutU32(h + 24, std::uint32_t(sampleRate));
    PutU32(h + 28, std::uint32_t(sampleRate * channels * 2));
    PutU16(h + 32, std::uint16_t(channels * 2));
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

// False only when the file cannot be created. A header that fails to write still returns true and
// shows up at Close. Reopening wipes the previous file's error, so read it first.
bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* error) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = std::max(channels, 1);
    samples_ = 0;
    failed_ = false;
    error_.clear();
    unsigned char h[44];
    Header(h, sampleRate_, channels_, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) Failed();
    return true;
}

void WavWriter::Write(const float* samples, size_t count) {
    if (!file_ || count == 0) return;
    buffer_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // NaN would pass through clamp and has no defined rounding, so non-finite input becomes
        // silence. 1.5 is clamped to 1 and stored as 32767; -1 is stored as -32767.
        const float x = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.f, 1.f) : 0.f;
        buffer_[i] = std::int16_t(std::lround(x * 32767.f));
    }
    // WAV is little-endian; so is every machine we build for, but be explicit.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer_.data());
    // Works in place: each sample is read by value before its own two bytes are overwritten.
    for (size_t i = 0; i < count; ++i) PutU16(bytes + 2 * i, std::uint16_t(buffer_[i]));
    if (std::fwrite(bytes, 2, count, file_) != count) Failed();
    samples_ += count;
}

// With no file open this only repeats the last outcome, so the destructor may follow an explicit
// Close.
bool WavWriter::Close() {
    if (!file_) return !failed_;
    unsigned char h[44];
    Header(h, sampleRate_, channels_, samples_);
    // A failed seek must skip the write, or the header would land after the samples.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) Failed();
    // fclose flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(file_) != 0) Failed();
    file_ = nullptr;
    return !failed_;
}

// Call right after the failing operation, while errno is still its own; later failures keep the
// first reason.
void WavWriter::Failed() {
    if (!failed_) error_ = std::strerror(errno);
    failed_ = true;
}

bool ReadWav(const std::string& path, WavData& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    std::vector<std::uint8_t> bytes;
    if (std::string why; !ReadBinaryFile(path, kMaxWavBytes, bytes, why)) return fail("cannot read it (" + why + ")");
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    out = WavData{};
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t size = GetU32(bytes.data() + pos + 4);
        const unsigned char* body = bytes.data() + pos + 8;
        const size_t avail = bytes.size() - pos - 8;
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return fail("short format chunk");
            out.audioFormat = GetU16(body);
            out.channels = GetU16(body + 2);
            out.sampleRate = int(GetU32(body + 4));
            out.bitsPerSample = GetU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
            if (!haveFormat) return fail("data before format");
            if (out.audioFormat != 1 || out.bitsPerSample != 16) return fail("not 16-bit PCM");
            // The declared size is capped by the bytes present, so a cut-off file yields what it
            // has; an odd last byte is dropped (5 bytes give 2 samples).
            const size_t n = std::min<size_t>(size, avail) / 2;
            out.samples.resize(n);
            // The int16 cast restores the sign (0xFFFF is -1), and the divisor mirrors the
            // writer's scale.
            for (size_t i = 0; i < n; ++i) out.samples[i] = float(std::int16_t(GetU16(body + 2 * i))) / 32767.f;
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return fail("no data chunk");
}

}  // namespace rl::audio
