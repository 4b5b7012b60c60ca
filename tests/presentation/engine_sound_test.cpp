// The engine sound: the module's settings, per-frame feeding and shift pitch, and what the
// synthesised engine sounds like in a capture of a scripted launch (its pitch, measured from
// the audio, follows the RPM up through a gear and drops at each shift).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/DrivetrainSim.h"
#include "frontend/FightLighSoundFX.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/EngineSound.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Mathf.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "presentation/ExhoustSoundModule.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

constexpr int kRate = 48000;
constexpr const char* kModuleTemplate = "Sound/Engine Sound Module";

// Fundamental frequency of a window by the YIN difference function (the first dip below the
// threshold, refined by a parabola); 0 when the window has no clear period.
float Fundamental(const std::vector<float>& s, size_t start, float minHz = 25.f, float maxHz = 500.f) {
    const int window = 2400;
    const int minLag = int(kRate / maxHz), maxLag = int(kRate / minHz);
    if (start + size_t(window + maxLag + 1) > s.size()) return 0.f;
    const float* x = s.data() + start;
    std::vector<double> d(size_t(maxLag + 2), 0.0), norm(size_t(maxLag + 2), 1.0);
    double running = 0.0;
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (int i = 0; i < window; ++i) {
            const double e = double(x[i]) - double(x[i + lag]);
            sum += e * e;
        }
        d[size_t(lag)] = sum;
        running += sum;
        norm[size_t(lag)] = running > 0.0 ? sum * lag / running : 1.0;
    }
    for (int lag = minLag; lag < maxLag; ++lag) {
        if (norm[size_t(lag)] >= 0.2) continue;
        while (lag + 1 < maxLag && norm[size_t(lag + 1)] < norm[size_t(lag)]) ++lag;
        const double a = norm[size_t(lag - 1)], b = norm[size_t(lag)], c = norm[size_t(lag + 1)];
        const double den = a - 2.0 * b + c;
        const double offset = den != 0.0 ? 0.5 * (a - c) / den : 0.0;
        return float(kRate / (lag + offset));
    }
    return 0.f;
}

float Rms(const std::vector<float>& s, size_t start, size_t count) {
    double sum = 0.0;
    count = std::min(count, s.size() - std::min(start, s.size()));
    for (size_t i = 0; i < count; ++i) sum += double(s[start + i]) * s[start + i];
    return count ? float(std::sqrt(sum / double(count))) : 0.f;
}

// Magnitude of one frequency over a Hann window of 4096 samples (Goertzel).
double Magnitude(const std::vector<float>& s, size_t start, double hz) {
    const int n = 4096;
    const double w = 2.0 * M_PI * hz / kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n && start + size_t(i) < s.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
        const double s0 = double(s[start + size_t(i)]) * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

// Spectral centroid (Hz) up to 6 kHz, averaged over windows: higher for a brighter sound.
float Centroid(const std::vector<float>& s, size_t start, size_t count) {
    double weighted = 0.0, total = 0.0;
    for (size_t at = start; at + 4096 <= start + count; at += 4096) {
        for (double hz = 20.0; hz < 6000.0; hz += 23.4375) {
            const double m = Magnitude(s, at, hz);
            weighted += hz * m;
            total += m;
        }
    }
    return total > 0.0 ? float(weighted / total) : 0.f;
}

class EngineSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Clear();
        Templates::Clear();
        wav_ = (folder_.path() / "engine.wav").string();
    }
    void TearDown() override {
        AudioDevice::Close();
        Resources::Clear();
        Templates::Clear();
    }
    void OpenCapture() {
        AudioDevice::Options o;
        o.capturePath = wav_;
        ASSERT_TRUE(AudioDevice::Open(o));
    }
    std::vector<float> CloseCapture() {
        AudioDevice::Close();
        audio::WavData data;
        std::string error;
        EXPECT_TRUE(audio::ReadWav(wav_, data, &error)) << error;
        return data.samples;
    }
    ExhoustSoundModule& MakeModule(Vec3 at = Vec3(0.f, 0.f, 4.f)) {
        GameObject* made = Templates::Instantiate(scene_, kModuleTemplate, at, EulerToQuat(Vec3(0.f)));
        EXPECT_NE(made, nullptr);
        return *made->GetComponent<ExhoustSoundModule>();
    }
    // Runs `seconds` of frames at a fixed RPM percentage and throttle; returns the samples.
    std::vector<float> Hold(ExhoustSoundModule& m, float percent, bool gas, float seconds) {
        OpenCapture();
        for (int i = 0; i < int(seconds / 0.02f); ++i) {
            m.SetRPM(percent, gas);
            scene_.Tick(0.02f);
        }
        return CloseCapture();
    }

    test::TempFolder folder_;
    std::string wav_;
    Scene scene_;
};

TEST_F(EngineSoundTest, TheTemplateBuildsTheModuleOnTheEngineSound) {
    ExhoustSoundModule& m = MakeModule();
    ASSERT_NE(m.engineSound, nullptr);
    EXPECT_EQ(m.engineSound, m.gameObject().GetComponent<EngineSound>());
    EXPECT_FALSE(m.masterVolume_On_ESV.empty());
    EXPECT_FALSE(m.pitch_On_ESV.empty());
    EXPECT_LT(m.ShiftPitch, 1.f);
    EXPECT_GT(m.ShiftPitchWaitingTime, 0.f);
}

TEST_F(EngineSoundTest, SettingsFeedingAndOwnerReachTheEngineSound) {
    ExhoustSoundModule& m = MakeModule();
    EngineSound& e = *m.engineSound;
    m.masterVolume_On_ESV = Curve::Linear(0.f, 0.2f, 1.f, 1.f);
    m.pitch_On_ESV = Curve::Linear(0.f, 0.9f, 1.f, 1.1f);
    m.AdjustExhoustSoundSettings(0.5f, 1.f);
    EXPECT_FLOAT_EQ(e.masterVolume, 0.6f);
    EXPECT_FLOAT_EQ(m.capacityPitch, 1.1f);
    EXPECT_FLOAT_EQ(m.currentPitch, 1.1f);

    struct Case {
        float percent;
        bool gas;
        float rpm;
    };
    for (Case c : {Case{100.f, true, 10000.f}, Case{0.f, false, 0.f}, Case{37.5f, true, 3750.f}}) {
        m.SetRPM(c.percent, c.gas);
        EXPECT_FLOAT_EQ(e.rpm, c.rpm) << c.percent;
        EXPECT_EQ(e.isGasPedal, c.gas) << c.percent;
        EXPECT_FLOAT_EQ(e.pitch, 1.1f);
    }

    m.SetUseForMine(false);
    EXPECT_TRUE(e.isOpponent);
    m.SetUseForMine(true);
    EXPECT_FALSE(e.isOpponent);
    // Written straight into the field, the owner still reaches the engine with the next frame's feed.
    m.isMine = false;
    m.SetRPM(10.f, false);
    EXPECT_TRUE(e.isOpponent);

    GameObject& ears = scene_.CreateGameObject("Ears");
    AudioListener& listener = ears.AddComponent<AudioListener>();
    m.SetListener(&listener);
    EXPECT_EQ(e.listener, &listener);
    EXPECT_EQ(e.effectiveListener(), &listener);
    // A listener that goes is not used any more: the scene's current one (none here) is.
    scene_.Destroy(ears);
    scene_.Tick(0.02f);
    EXPECT_EQ(e.effectiveListener(), nullptr);
}

TEST_F(EngineSoundTest, TheFirstShiftWaitToEndRestoresTheBasePitch) {
    ExhoustSoundModule& m = MakeModule();
    m.pitch_On_ESV = Curve::Constant(1.05f);
    m.AdjustExhoustSoundSettings(0.f, 0.f);
    m.ShiftPitch = 0.8f;
    m.ShiftPitchWaitingTime = 0.25f;  // frames of 0.125 s: exact in binary
    m.OnShift();
    EXPECT_FLOAT_EQ(m.currentPitch, 0.8f);
    scene_.Tick(0.125f);
    m.OnShift();  // a second shift before the first wait is over
    scene_.Tick(0.125f);
    EXPECT_FLOAT_EQ(m.currentPitch, 1.05f) << "the first shift's wait ended";
    m.SetRPM(50.f, true);
    EXPECT_FLOAT_EQ(m.engineSound->pitch, 1.05f);
    scene_.Tick(0.125f);
    EXPECT_FLOAT_EQ(m.currentPitch, 1.05f);
    // The second shift's own wait has ended too, changing nothing; a lone shift lasts its
    // whole wait.
    m.OnShift();
    scene_.Tick(0.125f);
    EXPECT_FLOAT_EQ(m.currentPitch, 0.8f);
    scene_.Tick(0.125f);
    EXPECT_FLOAT_EQ(m.currentPitch, 1.05f);
}

TEST_F(EngineSoundTest, AModuleWithoutAnEngineSoundIsSilentAndHarmless) {
    GameObject& o = scene_.CreateGameObject("Bare");
    ExhoustSoundModule& m = o.AddComponent<ExhoustSoundModule>();
    EXPECT_EQ(m.engineSound, nullptr);
    m.SetUseForMine(true);
    m.SetListener(nullptr);
    m.AdjustExhoustSoundSettings(1.f, 1.f);
    m.SetRPM(80.f, true);
    m.OnShift();
    scene_.RunFrames(20, 0.02f);
    EXPECT_TRUE(scene_.System<AudioSystem>().lastSnapshot().engines.empty());
}

// The launch of the drivetrain tool, heard: RPM from the simulation each step, an up-shift
// call on each gear change, the engine sound captured and its pitch measured from the audio.
// The start of a race, heard: the engine idles under the start lights (waiting, two timer
// beeps, fight), then launches as the drivetrain tool's launch script rides it: RPM from the
// simulation each step, an up-shift call on each gear change. The capture holds the light
// sounds at their moments, and the engine's pitch, measured from the audio, follows the RPM.
TEST_F(EngineSoundTest, CapturedLaunchHasTheLightsAndAPitchThatFollowsTheRpmAndDropsAtEachShift) {
    std::string error;
    DrivetrainRunOptions run;
    run.script = *ParseDrivetrainScript(BuiltinDrivetrainScript("launch"), "launch", error);
    run.seconds = 9.0;
    const DrivetrainRunResult trace = RunDrivetrain(run);
    ASSERT_TRUE(trace.ok) << trace.error;

    ExhoustSoundModule& m = MakeModule(Vec3(0.f, 0.f, 0.f));
    m.SetUseForMine(true);
    m.AdjustExhoustSoundSettings(0.5f, 0.5f);
    const EngineSound& e = *m.engineSound;
    GameObject& lightsObject = scene_.CreateGameObject("Start Lights");
    FightLighSoundFX& lights = lightsObject.AddComponent<FightLighSoundFX>();
    auto lightSource = [&](const char* clip) {
        AudioSource& s = scene_.CreateGameObject(clip, &lightsObject.transform()).AddComponent<AudioSource>();
        s.clip = clip;
        s.volume = 0.6f;
        return &s;
    };
    lights.Waiting_AS = lightSource("Light Waiting");
    lights.Timer_AS = lightSource("Light Timer");
    lights.Fight_AS = lightSource("Light Fight");
    struct LightEvent {
        size_t frame;
        void (FightLighSoundFX::*play)();
        float hz;  // the beep's tone
    };
    const LightEvent events[] = {{5, &FightLighSoundFX::Play_Waiting_Sound, 523.25f},
                                 {25, &FightLighSoundFX::Play_Timer_Sound, 659.25f},
                                 {45, &FightLighSoundFX::Play_Timer_Sound, 659.25f},
                                 {65, &FightLighSoundFX::Play_Fight_Sound, 1046.5f}};
    const size_t idleFrames = 75;

    OpenCapture();
    std::vector<float> expectedHz;  // per frame: the firing rate the synth should play
    std::vector<size_t> shiftFrames;
    int gear = trace.rows.empty() ? 0 : trace.rows.front().gear;
    for (size_t i = 0; i < idleFrames + trace.rows.size(); ++i) {
        for (const LightEvent& ev : events)
            if (ev.frame == i) (lights.*ev.play)();
        if (i < idleFrames) {
            m.SetRPM(0.f, false);
        } else {
            const DrivetrainRow& r = trace.rows[i - idleFrames];
            if (r.gear > gear) {
                shiftFrames.push_back(i);
                m.OnShift();
            }
            gear = r.gear;
            m.SetRPM(std::clamp(RpmFraction(r.outputRPM), 0.f, 1.f) * 100.f, true);
        }
        audio::EngineInput in;
        in.rpm = e.rpm;
        in.pitch = e.pitch;
        expectedHz.push_back(audio::EngineFiringHz(in));
        scene_.Tick(run.step);
    }
    const std::vector<float> s = CloseCapture();
    ASSERT_EQ(s.size(), size_t(std::llround((idleFrames + trace.rows.size()) * run.step * kRate)));
    ASSERT_GE(shiftFrames.size(), 2u) << "the launch should shift at least twice";

    // Each light sounds at its moment: its tone jumps up over the idling engine.
    for (const LightEvent& ev : events) {
        const size_t at = ev.frame * size_t(run.step * kRate);
        const double before = Magnitude(s, at - 4096 - 480, ev.hz), during = Magnitude(s, at + 480, ev.hz);
        EXPECT_GT(during, 20.0 * before) << "light at frame " << ev.frame;
    }
    // The idle between two beeps: the firing rate at 1000 RPM.
    EXPECT_NEAR(Fundamental(s, 38 * size_t(run.step * kRate), 16.f, 70.f), expectedHz[38], 0.05f * expectedHz[38]);

    const size_t perFrame = size_t(run.step * kRate);
    auto expected = [&](size_t frame) {
        // The synth follows its input within a few tens of milliseconds: compare with the
        // rate two frames earlier, where the window starts.
        return expectedHz[frame >= 2 ? frame - 2 : 0];
    };
    // The pitch of the window starting at a frame, searched from half to twice the expected
    // rate (short windows: the shift pitch lasts only a few frames).
    auto measured = [&](size_t frame) {
        const float hz = expected(frame);
        return Fundamental(s, frame * perFrame, 0.5f * hz, 2.f * hz);
    };

    // 1. Where the RPM holds still for a moment, the measured pitch is the firing rate.
    int steady = 0, matched = 0;
    for (size_t f = idleFrames + 4; f + 8 < expectedHz.size(); f += 5) {
        const float a = expectedHz[f - 4], b = expectedHz[f + 4];
        if (std::fabs(a - b) > 0.03f * b) continue;
        ++steady;
        const float hz = measured(f);
        if (hz > 0.f && std::fabs(hz - expectedHz[f]) < 0.05f * expectedHz[f]) ++matched;
    }
    ASSERT_GT(steady, 10);
    EXPECT_GE(matched, steady * 8 / 10) << matched << " of " << steady << " steady windows on pitch";

    // 2. Inside the gear after the first shift, pitch climbs with the RPM.
    const size_t from = shiftFrames[0] + 10, to = shiftFrames[1] - 5;
    ASSERT_GT(to, from + 20);
    std::vector<float> climb;
    for (size_t f = from; f <= to; f += (to - from) / 6) climb.push_back(measured(f));
    for (float hz : climb) EXPECT_GT(hz, 0.f);
    for (size_t i = 1; i < climb.size(); ++i) EXPECT_GT(climb[i], climb[i - 1] * 0.98f) << "window " << i;
    EXPECT_GT(climb.back(), climb.front() * 1.2f);
    EXPECT_NEAR(climb.front(), expected(from), 0.05f * expected(from));
    EXPECT_NEAR(climb.back(), expected(to), 0.05f * expected(to));

    // 3. Every shift drops the pitch: just after it, well below just before it.
    for (size_t shift : shiftFrames) {
        if (shift + 8 >= expectedHz.size()) continue;
        const float before = measured(shift - 5);
        const float after = measured(shift + 2);
        ASSERT_GT(before, 0.f);
        ASSERT_GT(after, 0.f);
        EXPECT_LT(after, before * 0.85f) << "shift at frame " << shift;
        EXPECT_NEAR(after / before, expected(shift + 2) / expected(shift - 5), 0.1f) << "shift at frame " << shift;
    }
}

TEST_F(EngineSoundTest, InputsThatAreNotNumbersDoNotSilenceTheEngine) {
    ExhoustSoundModule& m = MakeModule();
    OpenCapture();
    for (int i = 0; i < 40; ++i) {
        m.SetRPM(i == 10 ? std::nanf("") : 50.f, true);  // a corrupt value from the network
        if (i == 20) m.engineSound->pitch = std::numeric_limits<float>::infinity();
        scene_.Tick(0.02f);
    }
    const std::vector<float> s = CloseCapture();
    for (float x : s) ASSERT_TRUE(std::isfinite(x));
    EXPECT_GT(Rms(s, s.size() - 9600, 9600), 0.01f) << "still sounding after the bad frames";
}

TEST_F(EngineSoundTest, ThrottleOpensTheSoundUpAndOpponentsAreQuieterAndDuller) {
    ExhoustSoundModule& m = MakeModule();
    m.SetUseForMine(true);
    const std::vector<float> open = Hold(m, 60.f, true, 1.f);
    const std::vector<float> closed = Hold(m, 60.f, false, 1.f);
    m.SetUseForMine(false);
    const std::vector<float> opponent = Hold(m, 60.f, true, 1.f);
    const size_t from = kRate / 4, count = kRate / 2;  // past the smoothing of each change

    EXPECT_GT(Rms(open, from, count), 1.3f * Rms(closed, from, count));
    EXPECT_LT(Rms(opponent, from, count), 0.6f * Rms(open, from, count));
    EXPECT_LT(Centroid(opponent, from, count), 0.8f * Centroid(open, from, count));

    // Not a beep: the firing rate (60 % of the range: 6400 RPM, four cylinders) carries
    // harmonics, several of them within 12 dB of the strongest.
    audio::EngineInput in;
    in.rpm = m.engineSound->rpm;
    in.pitch = m.engineSound->pitch;
    const double f0 = audio::EngineFiringHz(in);
    std::vector<double> harmonics;
    for (int h = 1; h <= 6; ++h) harmonics.push_back(Magnitude(open, from, f0 * h));
    const double strongest = *std::max_element(harmonics.begin(), harmonics.end());
    const auto loud = std::count_if(harmonics.begin(), harmonics.end(), [&](double x) { return x > strongest / 4.0; });
    EXPECT_GE(loud, 3) << "harmonic levels: " << harmonics[0] << " " << harmonics[1] << " " << harmonics[2];
}

}  // namespace
}  // namespace rl
