/*
 * Turns a race recording into compact bytes and back. The bytes are a magic, a version, the whole
 * length, then header, frames, controls, drawn states and result, and last a checksum over
 * everything before it. Each Write function has a Read partner that must take the same fields in
 * the same order and widths, so a change to one needs the same change in the other. Decoding
 * checks length and checksum before it reads any section, and gives back either a whole recording
 * or an error text.
 */
#include "race/replay/RecordingCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace rl {
namespace {

constexpr char kMagic[4] = {'R', 'L', 'R', 'C'};
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMaxFrames = kMaxRecordedSteps * 4;  // frames may be shorter than steps
// Bits 0 to 2 of a step's flag byte are clutch, throttle and brake; this bit says that a new
// slider value comes after the byte.
constexpr uint8_t kSliderFollows = 1 << 3;
constexpr uint8_t kStateFallen = 1, kStateRespawned = 2;
constexpr uint8_t kResultFinished = 1, kResultWin = 2;

// The multiplication is meant to wrap at 32 bits, which unsigned arithmetic guarantees.
uint32_t Fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

class Writer {
public:
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { Fixed(v, 2); }
    void U32(uint32_t v) { Fixed(v, 4); }
    void I32(int32_t v) { Fixed(uint32_t(v), 4); }
    void I64(int64_t v) { Fixed(uint64_t(v), 8); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Anything below 128 costs one byte.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(uint8_t(v) | 0x80);
            v >>= 7;
        }
        out.push_back(uint8_t(v));
    }
    // The length has one byte, so a text is cut after 255 bytes; these are bytes, not characters.
    void Text(std::string_view s) {
        const std::size_t n = std::min<std::size_t>(s.size(), 255);
        U8(uint8_t(n));
        out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
    }
    std::vector<uint8_t> out;

private:
    // Lowest byte first whatever the machine's own order: 0x1234 is written as 0x34 0x12.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
};

// Every read checks the bytes left; the first failure names the section and sticks.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    const char* section = "header";
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Later failures are mostly results of the first, so only that one is kept, with the place
    // where it happened.
    void Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " (in the " + section + ", byte " + std::to_string(at_) + ")";
    }

    uint8_t U8() { return uint8_t(Fixed(1)); }
    uint16_t U16() { return uint16_t(Fixed(2)); }
    uint32_t U32() { return uint32_t(Fixed(4)); }
    int32_t I32() { return int32_t(uint32_t(Fixed(4))); }
    int64_t I64() { return int64_t(Fixed(8)); }
    float F32() { return std::bit_cast<float>(U32()); }
    // Ten bytes at most, as the shift goes from 0 to 63 by sevens. A failure gives 0, so callers
    // must ask ok() before they trust the number.
    uint64_t Var() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8();
            if (!ok()) return 0;
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a number runs on too long");
        return 0;
    }
    // A count of things each at least `minBytes` long that must fit in what is left.
    std::size_t Count(std::size_t max, std::size_t minBytes, const char* what) {
        // Checked before the caller reserves memory, so a false count cannot ask for more than the
        // file could fill: 100 steps of at least 3 bytes need 300 bytes left. Testing max first
        // also keeps the product small.
        const uint64_t n = Var();
        if (!ok()) return 0;
        if (n > max || n * minBytes > left()) {
            Fail(std::string("it claims ") + std::to_string(n) + " " + what + ", more than the file can hold");
            return 0;
        }
        return std::size_t(n);
    }
    std::string Text() {
        const std::size_t n = U8();
        if (!ok()) return {};
        if (n > left()) {
            Fail("a text runs past the end");
            return {};
        }
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    // After a failure this gives 0 and does not move, so at_ never passes the end and left()
    // cannot wrap round.
    uint64_t Fixed(int bytes) {
        if (!ok()) return 0;
        if (left() < std::size_t(bytes)) {
            Fail("it ends early");
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(bytes_[at_ + std::size_t(i)]) << (8 * i);
        at_ += std::size_t(bytes);
        return v;
    }
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string error_;
};

void WriteHeader(Writer& w, const RecordingHeader& h) {
    w.Text(h.gameVersion);
    w.U8(uint8_t(h.kind));
    w.I32(h.bike);
    for (int32_t v : h.abilitySteps) w.I32(v);
    w.I32(h.skinIndex);
    for (int32_t v : h.riderLook) w.I32(v);
    w.I32(h.missionIndex);
    w.I32(h.distanceIndex);
    w.F32(h.distanceMeters);
    w.I32(h.trackIndex);
    w.I32(h.daytime);
    for (uint32_t v : h.randomState) w.U32(v);
    w.I64(h.dateUnixSeconds);
    w.Text(h.playerName);
}

void ReadHeader(Reader& r, RecordingHeader& h) {
    h.gameVersion = r.Text();
    const uint8_t kind = r.U8();
    // The cast below still runs after a failure, but DecodeRecording then drops the whole
    // recording, so the odd value goes nowhere.
    if (r.ok() && kind > uint8_t(RecordedRaceKind::Online)) r.Fail("unknown race kind " + std::to_string(kind));
    h.kind = RecordedRaceKind(kind);
    h.bike = r.I32();
    for (int32_t& v : h.abilitySteps) v = r.I32();
    h.skinIndex = r.I32();
    for (int32_t& v : h.riderLook) v = r.I32();
    h.missionIndex = r.I32();
    h.distanceIndex = r.I32();
    h.distanceMeters = r.F32();
    h.trackIndex = r.I32();
    h.daytime = r.I32();
    for (uint32_t& v : h.randomState) v = r.U32();
    h.dateUnixSeconds = r.I64();
    h.playerName = r.Text();
}

// Frame lengths as runs (a steady frame rate is one run), step counts two bits a frame.
void WriteFrames(Writer& w, const std::vector<RecordedFrame>& frames) {
    w.Var(frames.size());
    std::vector<std::pair<uint32_t, float>> runs;
    for (const RecordedFrame& f : frames) {
        // The bits are compared, not the floats, so that every length comes back exactly, with 0
        // and -0 kept apart.
        if (!runs.empty() && std::bit_cast<uint32_t>(runs.back().second) == std::bit_cast<uint32_t>(f.deltaTime)) {
            ++runs.back().first;
        } else {
            runs.push_back({1, f.deltaTime});
        }
    }
    w.Var(runs.size());
    // A frame's length differs from the one before in the low bits only: stored as the bits
    // that changed, a wobbling frame rate costs about three bytes a frame instead of five.
    uint32_t previous = 0;
    for (const auto& [count, dt] : runs) {
        w.Var(count);
        const uint32_t bits = std::bit_cast<uint32_t>(dt);
        w.Var(bits ^ previous);
        previous = bits;
    }
    // Two bits hold 0 to 2 steps; 3 means three or more, with the rest in extras. Frames of 1, 0,
    // 5 and 2 steps pack into 0xB1, the first frame in the lowest bits, and the 5 leaves an extra
    // of 2.
    std::vector<uint32_t> extras;
    for (std::size_t i = 0; i < frames.size(); i += 4) {
        uint8_t packed = 0;
        for (std::size_t j = 0; j < 4 && i + j < frames.size(); ++j) {
            const uint32_t steps = frames[i + j].steps;
            if (steps >= 3) extras.push_back(steps - 3);
            packed |= uint8_t(std::min<uint32_t>(steps, 3) << (2 * j));
        }
        w.U8(packed);
    }
    for (uint32_t e : extras) w.Var(e);
}

void ReadFrames(Reader& r, std::vector<RecordedFrame>& frames) {
    r.section = "frames";
    // A long run of equal frames takes only a few bytes, so no least size per frame can be asked
    // for and kMaxFrames is the only bound here. A run itself takes at least two bytes, its count
    // and its changed bits.
    const std::size_t count = r.Count(kMaxFrames, 0, "frames");
    const std::size_t runCount = r.Count(count, 2, "frame-length runs");
    frames.reserve(count);
    uint32_t previous = 0;
    for (std::size_t i = 0; i < runCount && r.ok(); ++i) {
        const uint64_t n = r.Var();
        const uint64_t changed = r.Var();
        if (r.ok() && changed > 0xffffffffu) r.Fail("a frame length is out of range");
        if (!r.ok()) break;
        previous ^= uint32_t(changed);
        const float dt = std::bit_cast<float>(previous);
        // frames never grows beyond count, so the subtraction cannot wrap, and a run that would
        // overfill it is refused before anything is inserted.
        if (n > count - frames.size() || !std::isfinite(dt) || dt < 0.f) {
            r.Fail("a frame-length run does not fit");
            break;
        }
        frames.insert(frames.end(), std::size_t(n), RecordedFrame{dt, 0});
    }
    if (r.ok() && frames.size() != count) r.Fail("the frame-length runs do not add up to the frames");
    if (!r.ok()) return;
    // Four frames share a byte, rounded up: 5 frames need 2 bytes.
    if ((count + 3) / 4 > r.left()) {
        r.Fail("it ends early");
        return;
    }
    // The extras come after all the packed bytes, so the frames that need one are remembered until
    // then, in the order they were written.
    std::vector<std::size_t> escaped;
    for (std::size_t i = 0; i < count; i += 4) {
        const uint8_t packed = r.U8();
        for (std::size_t j = 0; j < 4 && i + j < count; ++j) {
            frames[i + j].steps = (packed >> (2 * j)) & 3;
            if (frames[i + j].steps == 3) escaped.push_back(i + j);
        }
    }
    for (std::size_t index : escaped) {
        const uint64_t more = r.Var();
        if (!r.ok()) return;
        // This bound also keeps the sum below from overflowing 32 bits.
        if (more > kMaxRecordedSteps) {
            r.Fail("a frame claims too many steps");
            return;
        }
        frames[index].steps = 3 + uint32_t(more);
    }
}

void WriteSteps(Writer& w, const RaceRecording& rec) {
    w.Var(rec.steps.size());
    // Writer and reader both start from a slider of 0 and carry the last value on. A step with an
    // unchanged slider costs one byte here, a changed one five.
    uint32_t slider = std::bit_cast<uint32_t>(0.f);
    for (const RecordedControls& c : rec.steps) {
        const uint32_t bits = std::bit_cast<uint32_t>(c.slider);
        uint8_t flags = uint8_t((c.clutch ? 1 : 0) | (c.throttle ? 2 : 0) | (c.brake ? 4 : 0));
        if (bits != slider) flags |= kSliderFollows;
        w.U8(flags);
        if (bits != slider) w.U32(bits);
        slider = bits;
    }
    // Exactly one check is written per step, so no count is needed. A race handed on before
    // another BeginStep has no check for its last step yet, and 0 fills the place.
    for (std::size_t i = 0; i < rec.steps.size(); ++i) w.U16(i < rec.stepChecks.size() ? rec.stepChecks[i] : 0);
    w.Var(rec.taps.size());
    uint32_t previous = 0;
    for (const RecordedGearTap& t : rec.taps) {
        // Only the distance from the tap before is stored: steps 10, 10 and 25 become 10, 0 and
        // 15. The taps must therefore be in step order, as the tape adds them.
        w.Var(t.step - previous);
        previous = t.step;
        // The kind sits in the low four bits, with clutch and throttle above it.
        w.U8(uint8_t(uint8_t(t.kind) | (t.clutch ? 0x10 : 0) | (t.throttle ? 0x20 : 0)));
    }
    w.Var(rec.fightFrame);
    w.Var(rec.signalStep);
}

void ReadSteps(Reader& r, RaceRecording& rec) {
    r.section = "controls";
    // A step takes at least 3 bytes: its flags here and its two-byte check further on.
    const std::size_t count = r.Count(kMaxRecordedSteps, 3, "steps");
    rec.steps.reserve(count);
    float slider = 0.f;
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        const uint8_t flags = r.U8();
        if (flags & ~uint8_t(0x0f)) r.Fail("a step's controls use unknown bits");
        if (flags & kSliderFollows) slider = r.F32();
        if (r.ok() && !std::isfinite(slider)) r.Fail("a slider value is not a number");
        rec.steps.push_back({bool(flags & 1), bool(flags & 2), bool(flags & 4), slider});
    }
    r.section = "step checks";
    rec.stepChecks.reserve(count);
    for (std::size_t i = 0; i < count && r.ok(); ++i) rec.stepChecks.push_back(r.U16());
    r.section = "gear taps";
    const std::size_t taps = r.Count(count + 1, 2, "gear taps");
    uint64_t step = 0;
    for (std::size_t i = 0; i < taps && r.ok(); ++i) {
        step += r.Var();
        const uint8_t kind = r.U8();
        if (!r.ok()) break;
        // The step may equal the count, for a tap made after the last step began.
        if ((kind & 0x0f) > uint8_t(GearTapKind::AutoUp) || (kind & 0xc0) || step > count) {
            r.Fail("a gear tap is not one the game makes");
            break;
        }
        rec.taps.push_back({uint32_t(step), GearTapKind(kind & 0x0f), bool(kind & 0x10), bool(kind & 0x20)});
    }
    // Values too large are brought down to the limit instead of failing the file.
    rec.fightFrame = uint32_t(std::min<uint64_t>(r.Var(), kMaxFrames));
    rec.signalStep = uint32_t(std::min<uint64_t>(r.Var(), kMaxRecordedSteps));
}

// 14 bytes a state, the least size ReadStates counts with. Some precision is given up: RPM is
// rounded to whole numbers and the angle to hundredths of a degree, so 37.256 is stored as 3726
// and comes back as 37.26. The clamps keep values outside a field's range from wrapping.
void WriteStates(Writer& w, const std::vector<DrawnState>& states) {
    w.Var(states.size());
    for (const DrawnState& s : states) {
        w.F32(s.distance);
        w.F32(s.speed);
        w.U16(uint16_t(std::clamp(std::lround(s.rpm), 0L, 65535L)));
        w.U8(uint8_t(std::clamp(s.gear, 0, 255)));
        w.U16(uint16_t(int16_t(std::clamp(std::lround(s.wheelieAngle * 100.f), -32768L, 32767L))));
        w.U8(uint8_t((s.fallen ? kStateFallen : 0) | (s.respawned ? kStateRespawned : 0)));
    }
}

void ReadStates(Reader& r, std::vector<DrawnState>& states) {
    r.section = "drawn states";
    const std::size_t count = r.Count(kMaxRecordedSteps / RaceRecording::kStateEvery + 1, 14, "drawn states");
    states.reserve(count);
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        DrawnState s;
        s.distance = r.F32();
        s.speed = r.F32();
        s.rpm = float(r.U16());
        s.gear = r.U8();
        // Going through int16_t brings back the sign of a negative angle.
        s.wheelieAngle = float(int16_t(r.U16())) / 100.f;
        const uint8_t flags = r.U8();
        s.fallen = flags & kStateFallen;
        s.respawned = flags & kStateRespawned;
        if (r.ok() && (!std::isfinite(s.distance) || !std::isfinite(s.speed))) r.Fail("a drawn state is not a number");
        states.push_back(s);
    }
}

void WriteResult(Writer& w, const RecordedResult& res) {
    w.U8(uint8_t((res.finished ? kResultFinished : 0) | (res.isWin ? kResultWin : 0)));
    w.F32(res.time);
    w.F32(res.speed);
    w.F32(res.points);
    w.Var(res.finishStep);
}

void ReadResult(Reader& r, RecordedResult& res) {
    r.section = "result";
    const uint8_t flags = r.U8();
    res.finished = flags & kResultFinished;
    res.isWin = flags & kResultWin;
    res.time = r.F32();
    res.speed = r.F32();
    res.points = r.F32();
    res.finishStep = uint32_t(std::min<uint64_t>(r.Var(), kMaxRecordedSteps));
}

}  // namespace

std::vector<uint8_t> EncodeRecording(const RaceRecording& rec) {
    Writer w;
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.U16(kRecordingFormatVersion);
    w.U32(0);  // the whole length, filled in below
    WriteHeader(w, rec.header);
    WriteFrames(w, rec.frames);
    WriteSteps(w, rec);
    WriteStates(w, rec.states);
    WriteResult(w, rec.result);
    const uint32_t length = uint32_t(w.out.size() + kChecksumBytes);
    // The length starts at byte 6, after four bytes of magic and two of version, and counts the
    // checksum still to come.
    for (int i = 0; i < 4; ++i) w.out[6 + std::size_t(i)] = uint8_t(length >> (8 * i));
    // Must follow the length being filled in, since the checksum covers those bytes too.
    w.U32(Fnv1a(w.out));
    // out is a member of w, so without the move the return would copy the whole buffer.
    return std::move(w.out);
}

std::optional<RaceRecording> DecodeRecording(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 10 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a RevLine race recording";
        return std::nullopt;
    }
    Reader r(bytes);
    r.U32();  // the magic
    const uint16_t version = r.U16();
    const uint32_t length = r.U32();
    if (version == 0 || version > kRecordingFormatVersion) {
        error = "a recording of format " + std::to_string(version) + ", newer than this game reads (" +
                std::to_string(kRecordingFormatVersion) + ")";
        return std::nullopt;
    }
    if (bytes.size() < length) {
        error = "the recording is truncated: " + std::to_string(bytes.size()) + " of its " + std::to_string(length) +
                " bytes are there";
        return std::nullopt;
    }
    if (bytes.size() > length) {
        error = "the recording has " + std::to_string(bytes.size() - length) + " stray bytes after its end";
        return std::nullopt;
    }
    const auto body = bytes.first(length - kChecksumBytes);
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= uint32_t(bytes[body.size() + std::size_t(i)]) << (8 * i);
    if (length < 10 + kChecksumBytes || Fnv1a(body) != stored) {
        error = "the recording is damaged: its checksum does not match its bytes";
        return std::nullopt;
    }
    // This reader sees only the bytes before the checksum, so no section can run into it. It steps
    // over the opening ten bytes, which were examined above.
    Reader in(body);
    in.U32();
    in.U16();
    in.U32();
    RaceRecording rec;
    // No check is needed between the sections: after a failure each read gives 0 and the first
    // error stays until it is asked for below.
    ReadHeader(in, rec.header);
    ReadFrames(in, rec.frames);
    ReadSteps(in, rec);
    ReadStates(in, rec.states);
    ReadResult(in, rec.result);
    // Sections that all read well but leave bytes over do not match what was written, so this
    // counts as a failure too.
    if (in.ok() && in.left() != 0) in.Fail("bytes are left after the result");
    if (!in.ok()) {
        error = "the recording cannot be read: " + in.error();
        return std::nullopt;
    }
    return rec;
}

// Works on the exact bits of each value, in the order given, so even a tiny drift in one float can
// show. Different states can still share a check, as it has only 16 bits; an equal check is strong
// evidence, not proof.
uint16_t FoldStepCheck(std::span<const float> values, int32_t gear) {
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 16777619u;
    };
    for (float v : values) mix(std::bit_cast<uint32_t>(v));
    mix(uint32_t(gear));
    // The upper half is folded into the lower, so all 32 bits have a say in the 16 that are kept.
    return uint16_t(h ^ (h >> 16));
}

}  // namespace rl
