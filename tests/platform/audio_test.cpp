// Sound: the mixer heard through a capture (gain by decibels down the mixer chain, loops,
// pitch by resampling, distance from the listener, restarts and one-shots), the WAV file
// it writes, the hand-over between the game and the mixing thread, and the game's clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "frontend/MusicSoundSO.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Scene.h"
#include "support/ContentFixture.h"
#include "support/RunProgram.h"

namespace rl {
namespace {

// Sample positions in the captures below are worked out from this rate: a 1/60 s frame is 48000 /
// 60 = 800 samples, so frame n starts at sample n * 800. A change to the rate or to kFrame shifts
// each literal 800 in the tests.
constexpr int kRate = 48000;
constexpr float kFrame = 1.f / 60.f;  // 800 samples
constexpr float kAmp = 0.5f;

// The wave starts at phase zero, and its root mean square is amp / sqrt(2), about 0.354 for kAmp,
// which is the level the tests compare with.
std::vector<float> Sine(float hz, float seconds, float amp = kAmp) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2.f * float(M_PI) * hz * float(i) / kRate);
    return s;
}

// The clips hold whole numbers of cycles: 500 Hz for 0.5 s is 250 cycles of 96 samples, and 1000
// Hz for 0.1 s is 100 cycles of 48. Looped, they join without a phase jump, which the steady-tone
// checks need.
void RegisterTestClips() {
    AudioClip::Register(std::make_shared<AudioClip>("Test Sine 500", Sine(500.f, 0.5f), kRate));
    AudioClip::Register(std::make_shared<AudioClip>("Test Short", Sine(1000.f, 0.1f), kRate));
    // Half the output rate: played at pitch 1 it must still sound at 500 Hz.
    AudioClip::Register(std::make_shared<AudioClip>("Test Sine 500 @24k", [] {
        // 12000 samples at 24000 per second last half a second, the same as the 48 kHz clip, so
        // both share one expected length and frequency.
        std::vector<float> s(12000);
        for (size_t i = 0; i < s.size(); ++i) s[i] = kAmp * std::sin(2.f * float(M_PI) * 500.f * float(i) / 24000.f);
        return s;
    }(), 24000));
}

// Root mean square over the half-open range [from, to), with the end cut to the capture's length.
// An empty range, or one that starts past the end, gives 0, the same value as silence.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.f;
}

// Frequency from upward zero crossings.
float ZeroCrossingHz(const std::vector<float>& s, size_t from, size_t to) {
    // N crossings enclose N - 1 periods, so the frequency is (N - 1) * kRate / (last - first).
    // Half a second of 500 Hz crosses about every 96 samples from 96 to 23904: 249 crossings, 248
    // periods over 23808 samples, giving 500. The first sample has no predecessor and cannot
    // count. Fewer than two crossings give 0.
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < std::min(to, s.size()); ++i) {
        if (s[i - 1] < 0.f && s[i] >= 0.f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? float(crossings - 1) * kRate / float(last - first) : 0.f;
}

// Tests that listen open the device on a capture file, run a scene for a known number of frames,
// then close the device and measure the samples read back from that file.
class Sound : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        RegisterTestClips();
        wav_ = (content_.path() / "capture.wav").string();
    }
    // Closes the device even when a test left early through a failed ASSERT, so that it does not
    // stay open into the next test. This comes before the base teardown because the capture lies
    // in the base fixture's content folder.
    void TearDown() override {
        AudioDevice::Close();
        ContentFixture::TearDown();
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
    // calling test carries on.
    void Open() {
        AudioDevice::Options o;
        o.capturePath = wav_;
        ASSERT_TRUE(AudioDevice::Open(o));
    }
    // The device is closed before the file is read, so the samples come from a finished capture. A
    // failed read is recorded with EXPECT, and the test goes on with whatever samples were read.
    std::vector<float> Close() {
        AudioDevice::Close();
        audio::WavData data;
        std::string error;
        EXPECT_TRUE(audio::ReadWav(wav_, data, &error)) << error;
        return data.samples;
    }
    AudioSource& Source(Scene& scene, const std::string& clip, bool loop = true, Vec3 at = Vec3(0.f)) {
        GameObject& o = scene.CreateGameObject("Source");
        o.transform().setPosition(at);
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    // Both mixers expose a parameter called masterVolume, each with its own value, and the FX
    // mixer's output names the master. A source on the FX mixer therefore passes three levels: its
    // group's parameter, the FX volume and the master volume.
    void WriteMixers(float masterDb, float fxDb, float groupDb) {
        WriteResource("Audio/Master Mixer", R"({"$type":"AudioMixer","exposedParameters":[{"name":"masterVolume","value":)" +
                                                std::to_string(masterDb) + "}]}");
        WriteResource("Audio/FX Mixer",
                      R"({"$type":"AudioMixer","output":"Audio/Master Mixer","exposedParameters":[{"name":"masterVolume","value":)" +
                          std::to_string(fxDb) + R"(},{"name":"windNoiseVolume","value":)" + std::to_string(groupDb) +
                          "}]}");
    }

    std::string wav_;
};

TEST_F(Sound, GainFollowsVolumeGroupAndTheMixerChainInDecibels) {
    struct Case {
        const char* what;
        float volume, masterDb, fxDb, groupDb;
        bool throughFx;
        const char* parameter;
        float gain;
    };
    // Decibels become a factor of 10^(dB / 20), so -6.0206 dB is 0.5 and -20 dB is 0.1. Levels
    // along the chain multiply: the third row is volume 0.5 x group 0.5 x FX 0.5 = 0.125. The
    // muted rows want 0; plain conversion of -80 dB gives 0.0001, which the tolerance does not
    // tell from silence.
    const Case cases[] = {
        {"all at 0 dB", 1.f, 0.f, 0.f, 0.f, true, "windNoiseVolume", 1.f},
        {"group -6 dB", 1.f, 0.f, 0.f, -6.0206f, true, "windNoiseVolume", 0.5f},
        {"volume, group and fx", 0.5f, 0.f, -6.0206f, -6.0206f, true, "windNoiseVolume", 0.125f},
        {"master under fx", 1.f, -20.f, 0.f, 0.f, true, "windNoiseVolume", 0.1f},
        {"master muted", 1.f, -80.f, 0.f, 0.f, true, "windNoiseVolume", 0.f},
        {"group muted", 1.f, 0.f, 0.f, -80.f, true, "windNoiseVolume", 0.f},
        {"no mixer: through the master", 1.f, -6.0206f, -40.f, -40.f, false, "", 0.5f},
        {"unknown parameter is 0 dB", 1.f, 0.f, 0.f, -40.f, true, "nothing", 1.f},
    };
    for (const Case& c : cases) {
        // Dropped before the new files are written, so that the Load below takes this case's
        // levels and not a mixer kept from the case before.
        Resources::Clear();
        WriteMixers(c.masterDb, c.fxDb, c.groupDb);
        Scene scene;
        Open();
        AudioSource& s = Source(scene, "Test Sine 500");
        s.volume = c.volume;
        if (c.throughFx) s.mixer = Resources::Load<AudioMixer>("Audio/FX Mixer");
        s.mixerParameter = c.parameter;
        s.Play();
        scene.RunFrames(12, kFrame);
        const std::vector<float> out = Close();
        ASSERT_EQ(out.size(), 12u * 800u) << c.what;
        const float expected = kAmp / std::sqrt(2.f) * c.gain;
        EXPECT_NEAR(Rms(out, 800, out.size()), expected, 0.01f * kAmp + 1e-4f) << c.what;
    }
}

TEST_F(Sound, AnExposedParameterSetWhilePlayingChangesTheGainFromTheNextFrame) {
    WriteMixers(0.f, 0.f, 0.f);
    Scene scene;
    Open();
    auto fx = Resources::Load<AudioMixer>("Audio/FX Mixer");
    AudioSource& s = Source(scene, "Test Sine 500");
    s.mixer = fx;
    s.mixerParameter = "windNoiseVolume";
    s.Play();
    scene.RunFrames(6, kFrame);
    // The source holds the same mixer object, so the new value reaches it without being assigned
    // again. A name the mixer does not expose is refused with false.
    EXPECT_TRUE(fx->SetFloat("windNoiseVolume", -12.f));
    EXPECT_FALSE(fx->SetFloat("noSuchParameter", -12.f));
    float value = 0.f;
    EXPECT_TRUE(fx->GetFloat("windNoiseVolume", value));
    EXPECT_FLOAT_EQ(value, -12.f);
    scene.RunFrames(6, kFrame);
    const std::vector<float> out = Close();
    // The change falls at the start of frame 6. Frames 1 to 5 are measured before it and frames 8
    // to 11 after it; the two frames straight after the change stay out of both. Dividing one by
    // the other cancels the clip's own level and leaves 10^(-12 / 20), about 0.25.
    const float before = Rms(out, 800, 6 * 800), after = Rms(out, 8 * 800, 12 * 800);
    EXPECT_NEAR(after / before, std::pow(10.f, -12.f / 20.f), 0.01f);
}

TEST_F(Sound, LoopsKeepPlayingAndOneShotClipsEndWithTheirLength) {
    Scene scene;
    Open();
    AudioSource& once = Source(scene, "Test Short", false);
    AudioSource& looped = Source(scene, "Test Short", true, Vec3(1.f, 0.f, 0.f));
    once.Play();
    scene.RunFrames(3, kFrame);  // 0.05 s
    EXPECT_TRUE(once.isPlaying());
    scene.RunFrames(4, kFrame);  // 0.117 s: past the clip
    EXPECT_FALSE(once.isPlaying());
    looped.Play();
    // 57 frames are 0.95 s, nine and a half passes of the 0.1 s clip. The play time has to wrap at
    // each pass to stay below 0.1.
    scene.RunFrames(57, kFrame);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_GT(looped.playTime(), 0.f);
    EXPECT_LT(looped.playTime(), 0.1f);
    const std::vector<float> out = Close();
    // 4800 samples, which is six frames. The seventh frame, up to sample 5600, must then be
    // exactly zero, because the looped source starts only after it.
    const size_t clip = size_t(0.1 * kRate);
    EXPECT_NEAR(Rms(out, 0, clip), kAmp / std::sqrt(2.f), 0.01f);
    EXPECT_EQ(Rms(out, clip, 7 * 800), 0.f) << "the one-shot clip ended, nothing follows";
    // The loop: a full second of steady tone with no gap at the loop points.
    const size_t loopStart = 7 * 800;
    // Each frame is measured by itself, since a short dropout would vanish in an average over the
    // whole second. Within one window, a silent gap of about 90 of the 800 samples already takes
    // the level out of tolerance.
    for (size_t at = loopStart + 800; at + 800 <= out.size(); at += 800)
        EXPECT_NEAR(Rms(out, at, at + 800), kAmp / std::sqrt(2.f), 0.02f) << "at sample " << at;
}

TEST_F(Sound, PitchResamplesTheClipAndShortensOrLengthensIt) {
    struct Case {
        const char* clip;
        float pitch, hz, seconds;
    };
    // Pitch divides the length and multiplies the frequency: at pitch 2 the half-second clip lasts
    // 0.25 s and sounds at 1000 Hz. The 24 kHz clip must advance half a source sample for each
    // output sample to keep its 500 Hz.
    for (Case c : {Case{"Test Sine 500", 1.f, 500.f, 0.5f}, Case{"Test Sine 500", 2.f, 1000.f, 0.25f},
                   Case{"Test Sine 500", 0.5f, 250.f, 1.f}, Case{"Test Sine 500 @24k", 1.f, 500.f, 0.5f}}) {
        Scene scene;
        Open();
        AudioSource& s = Source(scene, c.clip, false);
        s.pitch = c.pitch;
        s.Play();
        int frames = 0;
        // The limit of 200 frames, about 3.3 s, keeps a clip that does not end from hanging the
        // test. The longest case lasts 1 s.
        while (s.isPlaying() && frames < 200) {
            scene.Tick(kFrame);
            ++frames;
        }
        // Extra frames give the capture a tail after the clip, so the silence check has samples to
        // measure.
        scene.RunFrames(3, kFrame);
        const std::vector<float> out = Close();
        // The end is noticed only at a frame boundary, hence a tolerance of one frame.
        EXPECT_NEAR(frames * kFrame, c.seconds, kFrame + 1e-4f) << c.clip << " at pitch " << c.pitch;
        const size_t end = size_t(c.seconds * kRate);
        EXPECT_NEAR(ZeroCrossingHz(out, 0, end), c.hz, 0.01f * c.hz) << c.clip << " at pitch " << c.pitch;
        EXPECT_NEAR(Rms(out, 0, end), kAmp / std::sqrt(2.f), 0.01f) << c.clip << " at pitch " << c.pitch;
        EXPECT_LT(Rms(out, end + 4, out.size()), 1e-3f) << "silent after the clip";
    }
}

TEST_F(Sound, SourcesFartherFromTheListenerAreQuieterBySpatialBlend) {
    Scene scene;
    GameObject& ears = scene.CreateGameObject("Ears");
    const AudioListener& listener = ears.AddComponent<AudioListener>();
    struct Case {
        float distance, blend, minDistance, maxDistance, gain;
    };
    // Gain is 1 inside the minimum distance, then minimum / distance, and 0 beyond the maximum.
    // The blend mixes that with full volume: at 4 m with blend 0.5 it is 0.5 x 1 + 0.5 x 0.25 =
    // 0.625. With a minimum of 5 m, a source 10 m away gets 0.5.
    for (Case c : {Case{0.5f, 1.f, 1.f, 500.f, 1.f}, Case{4.f, 1.f, 1.f, 500.f, 0.25f}, Case{4.f, 0.5f, 1.f, 500.f, 0.625f},
                   Case{4.f, 0.f, 1.f, 500.f, 1.f}, Case{10.f, 1.f, 5.f, 500.f, 0.5f}, Case{600.f, 1.f, 1.f, 500.f, 0.f}}) {
        EXPECT_FLOAT_EQ(DistanceGain(&listener, Vec3(0.f, c.distance, 0.f), c.blend, c.minDistance, c.maxDistance), c.gain)
            << c.distance << " m, blend " << c.blend;
    }
    EXPECT_FLOAT_EQ(DistanceGain(nullptr, Vec3(0.f, 0.f, 40.f), 1.f, 1.f, 500.f), 1.f) << "no listener: no attenuation";

    // Heard: 4 m away, then the listener walks up to it.
    Open();
    AudioSource& s = Source(scene, "Test Sine 500", true, Vec3(0.f, 0.f, 4.f));
    s.spatialBlend = 1.f;
    s.Play();
    scene.RunFrames(6, kFrame);
    // The distance drops from 4 m to 0.5 m, inside the minimum distance, so the gain goes from
    // 0.25 to 1. Frame 6, where the change happens, is left out of both measurements.
    ears.transform().setPosition(Vec3(0.f, 0.f, 3.5f));
    scene.RunFrames(6, kFrame);
    const std::vector<float> out = Close();
    EXPECT_NEAR(Rms(out, 800, 6 * 800), 0.25f * kAmp / std::sqrt(2.f), 0.005f);
    EXPECT_NEAR(Rms(out, 7 * 800, 12 * 800), kAmp / std::sqrt(2.f), 0.01f);
}

TEST_F(Sound, StopSilencesAtOnceAndPlayRestartsFromTheStart) {
    Scene scene;
    Open();
    AudioSource& s = Source(scene, "Test Sine 500", false);
    s.Play();
    scene.RunFrames(6, kFrame);
    EXPECT_NEAR(s.playTime(), 6 * kFrame, 1e-4f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    scene.RunFrames(6, kFrame);
    s.Play();
    EXPECT_EQ(s.playTime(), 0.f);
    scene.RunFrames(3, kFrame);
    // The timeline in frames is: play 0 to 5, stopped 6 to 11, first restart at 12, second at 15,
    // end at 18. The sample offsets below follow from it and must move with any change to these
    // runs.
    s.Play();  // again while playing: from the start
    scene.RunFrames(3, kFrame);
    const std::vector<float> out = Close();
    EXPECT_LT(Rms(out, 7 * 800, 12 * 800), 1e-4f) << "stopped: silent after a short fade";
    // Each Play starts the clip's first sample again: the waveform at the second restart
    // repeats the one at the first.
    // (past the old voice's few-millisecond fade).
    for (size_t i = 300; i < 800; i += 37) EXPECT_NEAR(out[15 * 800 + i], out[12 * 800 + i], 1e-3f) << i;
    EXPECT_NEAR(Rms(out, 12 * 800, out.size()), kAmp / std::sqrt(2.f), 0.02f);
}

TEST_F(Sound, OneShotsLayerOverEachOtherAtTheSourcesGain) {
    Scene scene;
    Open();
    AudioSource& s = Source(scene, "Test Sine 500", false);
    s.volume = 0.5f;
    s.PlayOneShot("Test Sine 500");
    s.PlayOneShot("Test Sine 500", 0.5f);
    // An unknown clip name is tolerated and adds nothing to the mix, so the level checked below
    // comes from the first two calls alone.
    s.PlayOneShot("No Such Clip");
    scene.RunFrames(6, kFrame);
    EXPECT_FALSE(s.isPlaying()) << "one-shots are not the source's own clip";
    const std::vector<float> out = Close();
    // Same phase: the two add up to 0.5 × (1 + 0.5) of the clip.
    EXPECT_NEAR(Rms(out, 0, 6 * 800), 0.75f * kAmp / std::sqrt(2.f), 0.01f);
}

TEST_F(Sound, CaptureIsA16BitPcmWavOfEverySampleMixed) {
    Scene scene;
    Open();
    AudioSource& s = Source(scene, "Test Sine 500");
    s.Play();
    scene.RunFrames(30, kFrame);
    AudioDevice::Close();

    // The raw bytes are checked here without ReadWav, so a mistake shared by the writer and the
    // reader cannot hide.
    std::ifstream file(wav_, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 24000 samples of 2 bytes, 48044 bytes in all. This is an ASSERT
    // because the lambdas below index the bytes without a bounds check.
    ASSERT_EQ(bytes.size(), 44u + 30u * 800u * 2u);
    // WAV fields are little-endian. The top byte is widened to unsigned before its shift, because
    // a value of 128 or more shifted by 24 would not fit a signed int.
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
    auto tag = [&](size_t at) { return std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4); };
    EXPECT_EQ(tag(0), "RIFF");
    // The RIFF size does not count its own tag and size field: 48044 - 8 = 48036.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(tag(8), "WAVE");
    EXPECT_EQ(tag(12), "fmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);  // PCM
    EXPECT_EQ(u16(22), 1u);  // mono
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(28), 96000u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(tag(36), "data");
    EXPECT_EQ(u32(40), 30u * 800u * 2u);
    // The samples are the clip's, rounded to 16 bits.
    const std::vector<float> sine = Sine(500.f, 0.5f);
    // The picks cover different parts of the 96-sample cycle: 25 is near the crest, 96 starts a
    // new cycle, 9000 is 72 into its cycle and so at the trough, where the sign must survive, and
    // 23999 is the capture's last sample.
    for (size_t i : {size_t(1), size_t(25), size_t(96), size_t(9000), size_t(23999)}) {
        const int16_t v = int16_t(u16(44 + 2 * i));
        EXPECT_NEAR(v, std::lround(sine[i % sine.size()] * 32767.f), 2) << "sample " << i;
    }

    // A capture path that cannot be created must fail at Open, name the path in the error and
    // leave no current device behind.
    AudioDevice::Options bad;
    bad.capturePath = (content_.path() / "no such folder" / "x.wav").string();
    std::string error;
    EXPECT_FALSE(AudioDevice::Open(bad, &error));
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
    EXPECT_EQ(AudioDevice::Current(), nullptr);
}

// A slow frame on a silent device mixes no more than a 60 Hz frame's sound (nobody hears it, and
// a longer mix would only make the next frame slower); a recorded one keeps every sample, and
// the game's play clocks keep the frame's whole time either way.
TEST_F(Sound, AnUnheardSlowFrameMixesAtMostASixtiethOfASecond) {
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded" : "unheard");
        Scene scene;
        AudioDevice::Options o;
        if (recorded) o.capturePath = wav_;
        ASSERT_TRUE(AudioDevice::Open(o));
        AudioSource& s = Source(scene, "Test Sine 500", /*loop=*/false);
        s.Play();
        scene.RunFrames(3, 0.25f);
        // A quarter-second frame is 12000 samples. The recorded run keeps all 36000 of its three
        // frames, the unheard one just 2400, or 0.05 s of sound. If the play clock followed the
        // mixed samples, the clip would still be playing at the next check.
        EXPECT_EQ(AudioDevice::Current()->framesMixed(), recorded ? 3u * 12000u : 3u * 800u);
        EXPECT_FALSE(s.isPlaying());  // the half-second clip ended by the game's clock
        AudioDevice::Close();
    }
}

TEST(SoundMixer, OneShotsOfASnapshotTheMixerHasNotTakenAreKept) {
    RegisterTestClips();
    audio::Mixer mixer;
    auto clip = AudioClip::Find("Test Short");
    audio::MixSnapshot a;
    a.sources.push_back({7, nullptr, 1.f, 1.f, false, false, 0});
    a.oneShots.push_back({7, clip, 1.f});
    audio::MixSnapshot b = a;  // the next frame, another one-shot, before the mixer ran
    // Two snapshots arrive with no Render between them. The later one may replace the source
    // state, but the one-shots of both must survive: two voices, in step from their first sample,
    // hence twice the clip's value.
    mixer.Submit(std::move(a));
    mixer.Submit(std::move(b));
    std::vector<float> out(256);
    mixer.Render(out.data(), int(out.size()));
    EXPECT_EQ(mixer.voiceCount(), 2);
    EXPECT_NEAR(out[3], 2.f * clip->samples()[3], 1e-5f);
}

TEST(SoundMixer, SnapshotsHandedOverWhileAnotherThreadMixes) {
    RegisterTestClips();
    audio::Mixer mixer;
    auto clip = AudioClip::Find("Test Sine 500");
    std::atomic<bool> done{false};
    // The loop below has no pauses, so how frames and renders interleave differs from run to run.
    // Nothing is asserted until mixing has stopped, and the outcome must not depend on that order.
    std::thread mixing([&] {
        std::vector<float> out(512);
        while (!done) mixer.Render(out.data(), int(out.size()));
    });
    for (int frame = 0; frame < 3000; ++frame) {
        audio::MixSnapshot s;
        // The source flags change every 50 frames and differ by id: id 1 is on for frames 0 to 99
        // and off for 100 to 149. The last field steps every 200 frames, and the engine below is
        // present for 300 of every 400, so the mixer meets sources and engines coming and going.
        for (int id = 1; id <= 8; ++id)
            s.sources.push_back({std::uint64_t(id), clip, 0.1f, 1.f + 0.01f * float(id), true, (frame / 50 + id) % 3 != 0,
                                 std::uint32_t(frame / 200)});
        if (frame % 7 == 0) s.oneShots.push_back({1, clip, 0.5f});
        audio::EngineParams e;
        e.id = 99;
        e.input.rpm = float(frame % 10000);
        e.input.gas = frame % 2;
        if (frame % 400 < 300) s.engines.push_back(e);
        mixer.Submit(std::move(s));
    }
    mixer.Submit({});
    // The mixer settles on the last snapshot: nothing plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    // Joined before the main thread renders, so two threads never call Render at once.
    mixing.join();
    std::vector<float> out(4096);
    // 20 passes of 4096 samples are about 1.7 s, longer than the half-second clip, so one-shots
    // still sounding can run out. The buffer then holds only the last pass, which must be pure
    // zeros.
    for (int i = 0; i < 20; ++i) mixer.Render(out.data(), int(out.size()));
    EXPECT_EQ(mixer.voiceCount(), 0);
    for (float x : out) ASSERT_EQ(x, 0.f);
}

TEST_F(Sound, EveryClipTheGameNamesIsMadeAndThemesLoopSeamlessly) {
    // Leaves the test's own content folder and drops what was loaded from it, so the clip names
    // come from the game's real settings.
    SetContentFolder({});  // the real content
    Resources::Clear();
    auto music = MusicSoundSO::GetLocalFile();
    ASSERT_NE(music, nullptr);
    std::vector<std::string> names = {music->TranssisionSlideClip, music->PlayButtonClip, music->CanvasButtonButtonClip,
                                      music->TabButtonClip, music->ItemButtonClip, music->SelectButtonClip,
                                      music->EquipmentButtonClip, music->UnEquipmentButtonClip, music->AddAbilityClip,
                                      music->RecoverAbilityClip, music->FullAbilityClip, music->OKmessengerButtonClip,
                                      music->CANCELmessengerButtonClip, music->SingleLabelClip, music->PopupClip,
                                      music->CongratulationsClip, music->NotificationClip, music->QuestionClip,
                                      music->ErrorClip, music->WarningClip};
    const std::vector<std::string> themes = {music->PlayStateThemeClip, music->GarageStateThemeClip,
                                             music->RacerCustomThemeClip, music->InRoomThemeClip};
    names.insert(names.end(), music->CrowdReactionClips.begin(), music->CrowdReactionClips.end());
    for (const char* n : {"Crash Metal 1", "Crash Metal 2", "Crash Metal 3", "Crash Thud 1", "Crash Thud 2",
                          "Light Waiting", "Light Timer", "Light Fight", "Wind Noise Loop"})
        names.emplace_back(n);
    EXPECT_EQ(music->CrowdReactionClips.size(), 4u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "one clip per sound";

    // A missing clip is reported with ADD_FAILURE and returned as null, so the remaining names are
    // still checked. The peak must be above 0.2, which rules out a nearly silent clip, and at most
    // 1, the full scale of a sample.
    auto check = [](const std::string& name) {
        auto clip = AudioClip::Find(name);
        EXPECT_TRUE(AudioClip::Known(name)) << name;
        if (!clip) {
            ADD_FAILURE() << "no clip \"" << name << "\"";
            return std::shared_ptr<AudioClip>();
        }
        float peak = 0.f;
        for (float x : clip->samples()) {
            EXPECT_TRUE(std::isfinite(x)) << name;
            peak = std::max(peak, std::fabs(x));
        }
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LE(peak, 1.f) << name;
        return clip;
    };
    for (const std::string& n : names) {
        auto clip = check(n);
        // The wind noise is a loop and is spared the five-second limit, but it still goes through
        // the checks above.
        if (clip && n != "Wind Noise Loop") {
            EXPECT_LT(clip->length(), 5.f) << n;
        }
    }
    std::set<size_t> lengths;
    for (const std::string& n : themes) {
        auto clip = check(n);
        if (!clip) continue;
        EXPECT_GE(clip->length(), 10.f) << n;
        lengths.insert(clip->samples().size());
        // Seamless: the step from the last sample back to the first is an ordinary one, no
        // bigger than 999 in 1000 of the clip's own steps.
        const auto& s = clip->samples();
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        // nth_element puts just the element at this index in its sorted place, which is enough
        // here. For 480000 samples there are 479999 steps and the index is 479519, leaving 479
        // steps at or above it. The comparison below must use the same index.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000), steps.end());
        EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 999 / 1000]) << n;
    }
    // Length stands in for identity here: two themes of equal length would count as one, and a
    // missing theme lowers the count too.
    EXPECT_EQ(lengths.size(), 4u) << "four different themes";
}

TEST(SoundClips, PrefetchedClipsAreTheSameAsThoseMadeOnDemand) {
    const std::vector<std::string> names = {"UI Click Canvas", "UI Click Tab", "Chime Error", "Light Timer", "UI Select"};
    AudioClip::Prefetch(names);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {  // last first: some still queued
        auto clip = AudioClip::Find(*it);
        ASSERT_NE(clip, nullptr) << *it;
        // The samples must match exactly, so making a clip has to give the same result on each
        // call, whether it was prefetched or not.
        EXPECT_EQ(clip->samples(), synth::MakeGameClip(*it)) << *it;
        EXPECT_EQ(AudioClip::Find(*it), clip) << "made once, then kept";
    }
    EXPECT_EQ(AudioClip::Find("No Such Clip"), nullptr);
    EXPECT_FALSE(AudioClip::Known("No Such Clip"));
}

TEST(SoundCommandLine, AudioCaptureWritesTheHeadlessRunsSound) {
    test::TempFolder folder;
    const std::string wav = (folder.path() / "run.wav").string();
    // The paths are in single quotes so that one with spaces stays a single argument.
    auto [code, out] = test::RunRevline("--headless --frames 30 --seed 1 --data-dir '" + folder.path().string() +
                                        "' --audio-capture '" + wav + "'");
    ASSERT_EQ(code, 0) << out;
    audio::WavData data;
    std::string error;
    ASSERT_TRUE(audio::ReadWav(wav, data, &error)) << error;
    EXPECT_EQ(data.sampleRate, 48000);
    EXPECT_EQ(data.channels, 1);
    EXPECT_EQ(data.samples.size(), 30u * 800u) << "one 60th of a second per frame";

    auto [badCode, badOut] = test::RunRevline("--headless --frames 3 --data-dir '" + folder.path().string() +
                                              "' --audio-capture '" + (folder.path() / "none" / "x.wav").string() + "'");
    // The folder "none" does not exist, so the capture cannot be opened. The run must end with
    // code 1 and name the option at fault.
    EXPECT_EQ(badCode, 1);
    EXPECT_NE(badOut.find("--audio-capture"), std::string::npos) << badOut;

    // A device that takes nothing: the run fails and says so, never that the file was written.
    auto [fullCode, fullOut] = test::RunRevline("--headless --frames 3 --data-dir '" + folder.path().string() +
                                                "' --audio-capture /dev/full");
    // On Linux /dev/full opens normally and fails only when written to, so this reaches the error
    // path for writing, which the missing folder above does not.
    EXPECT_EQ(fullCode, 1);
    EXPECT_NE(fullOut.find("--audio-capture: writing /dev/full failed: No space left on device"), std::string::npos)
        << fullOut;
    EXPECT_EQ(fullOut.find("samples written"), std::string::npos) << fullOut;
}

}  // namespace
}  // namespace rl
