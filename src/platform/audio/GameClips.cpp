// The game's clips, made by code: interface sounds, message chimes, menu themes, crowd
// cheers, crashes, the wind loop and the start-light beeps. Each is registered by name as a
// generator at start-up and made the first time something plays it.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"

namespace rl::synth {
namespace {

using Clip = std::vector<float>;

Adsr Env(float a, float d, float s, float r) { return Adsr{a, d, s, r}; }

// Levels the clip first and fades afterwards. Since the peak is set here, amplitudes inside a clip
// matter only relative to each other. Loops pass a fade of 0, because a faded end would be heard
// as a dip at every repeat.
Clip Finish(Buffer& b, float peak, float fade = 0.02f) {
    Clip c = b.Take();
    Normalize(c, peak);
    if (fade > 0.f) FadeOut(c, fade);
    return c;
}

// Fills in the basics and leaves glide, filter, detune and vibrato at the defaults of Note.
// Callers that want those set them on the returned note before handing it to Play.
Note Tone(double start, float dur, float hz, float amp, Wave w, Adsr env) {
    Note n;
    n.start = start;
    n.duration = dur;
    n.hz = hz;
    n.amp = amp;
    n.wave = w;
    n.env = env;
    return n;
}

// --- interface sounds -----------------------------------------------------------

Clip TransitionWhoosh() {
    Buffer b(0.6);
    // The seed is a constant, and each clip that needs noise owns its generator, so the order in
    // which clips are made does not affect their random draws.
    Rng rng(101);
    NoiseSweep(b, 0.0, 0.42f, 0.9f, 350.f, 3600.f, 1.4f, Env(0.26f, 0.1f, 0.6f, 0.15f), rng);
    NoiseSweep(b, 0.05, 0.35f, 0.4f, 900.f, 6000.f, 2.5f, Env(0.22f, 0.1f, 0.4f, 0.1f), rng);
    Note low = Tone(0.0, 0.4f, 220.f, 0.25f, Wave::Sine, Env(0.2f, 0.2f, 0.3f, 0.1f));
    low.glideTo = 70.f;
    Play(b, low);
    return Finish(b, 0.7f);
}

Clip PlayStart() {
    Buffer b(1.3);
    Rng rng(102);
    // A rising rev into a power-chord stab.
    Note rev = Tone(0.0, 0.34f, 110.f, 0.35f, Wave::Saw, Env(0.02f, 0.3f, 0.9f, 0.05f));
    // The rev climbs from 110 to 330 Hz, an octave and a fifth, and so lands on a note of the
    // chord that follows. It lasts 0.34 s, exactly when the stab and the kick start; move all
    // three together.
    rev.glideTo = 330.f;
    rev.cutoff = 900.f;
    rev.cutoffEnv = 0.f;
    rev.detune = 14.f;
    Play(b, rev);
    NoiseSweep(b, 0.0, 0.32f, 0.35f, 500.f, 4000.f, 1.2f, Env(0.25f, 0.05f, 0.8f, 0.05f), rng);
    // Only roots and fifths (A, E, A, E), with no third, so the chord is neither major nor minor.
    for (float m : {57.f, 64.f, 69.f, 76.f}) {
        Note stab = Tone(0.34, 0.45f, MidiToHz(m), 0.2f, Wave::Saw, Env(0.003f, 0.25f, 0.5f, 0.4f));
        stab.detune = 12.f;
        stab.cutoff = 1800.f;
        stab.cutoffEnv = 3000.f;
        Play(b, stab);
    }
    Kick(b, 0.34, 0.8f);
    Reverb(b, 0.25f, 0.7f);
    return Finish(b, 0.75f, 0.1f);
}

// A short struck sound with partials off the whole-number ratios, the higher ones dying sooner,
// plus a few milliseconds of noise for the contact. A thumpHz of 0 leaves out the low sine; of the
// click clips, only the tab one uses it.
Clip Tick(float hz, float decay, float thumpHz, std::uint32_t seed) {
    Buffer b(0.12);
    Rng rng(seed);
    Modal(b, 0.0, hz, {1.f, 2.01f, 3.2f}, {decay, decay * 0.6f, decay * 0.4f}, {1.f, 0.35f, 0.15f}, 0.6f);
    NoiseSweep(b, 0.0, 0.004f, 0.5f, 5000.f, 3000.f, 0.8f, Env(0.0005f, 0.002f, 0.5f, 0.003f), rng);
    if (thumpHz > 0.f) Play(b, Tone(0.0, 0.02f, thumpHz, 0.4f, Wave::Sine, Env(0.001f, 0.02f, 0.f, 0.02f)));
    return Finish(b, 0.6f, 0.01f);
}

// Plays the MIDI notes one after another, step seconds apart. The caller must choose total to hold
// the last note and its tail: four notes at 0.045 s put the last start at 0.135 s, and with a
// length of 0.07 s it is held until 0.205 s of the 0.4 s buffer.
Clip Blips(std::initializer_list<float> notes, float step, float amp, Wave w, float len, float total) {
    Buffer b(total);
    double t = 0.0;
    for (float m : notes) {
        Note n = Tone(t, len, MidiToHz(m), amp, w, Env(0.002f, len * 0.5f, 0.4f, 0.05f));
        // A sine has no upper harmonics to trim, so only the other waves get the filter.
        if (w != Wave::Sine) n.cutoff = 4000.f;
        Play(b, n);
        t += step;
    }
    return Finish(b, 0.6f);
}

Clip Select() {
    Buffer b(0.35);
    Bell(b, 0.0, MidiToHz(88), 0.4f, 0.06f, 0.6f);
    Bell(b, 0.055, MidiToHz(95), 0.5f, 0.08f, 0.6f);
    return Finish(b, 0.6f);
}

// One recipe serves both directions so that they sound related. Putting on uses a higher knock and
// a blip rising a fifth, 72 to 79; taking off uses a lower, softer knock and the same fifth
// falling.
Clip Equip(bool on) {
    Buffer b(0.5);
    Rng rng(on ? 103 : 104);
    const float base = on ? 520.f : 380.f;
    Modal(b, 0.0, base, {1.f, 2.1f, 3.7f, 5.2f}, {0.12f, 0.08f, 0.05f, 0.03f}, {1.f, 0.6f, 0.4f, 0.25f},
          on ? 0.5f : 0.35f);
    NoiseSweep(b, 0.0, 0.01f, 0.4f, 3000.f, 1500.f, 1.f, Env(0.0005f, 0.005f, 0.5f, 0.01f), rng);
    Note blip = Tone(0.05, 0.16f, MidiToHz(on ? 72 : 79), 0.3f, Wave::Triangle, Env(0.003f, 0.1f, 0.4f, 0.06f));
    blip.glideTo = MidiToHz(on ? 79 : 72);
    Play(b, blip);
    return Finish(b, 0.65f);
}

Clip AbilityAdd() { return Blips({72, 76, 79, 84}, 0.045f, 0.35f, Wave::Square, 0.07f, 0.4f); }

Clip AbilityRecover() {
    Buffer b(0.6);
    Rng rng(105);
    // Falls two octaves, from 1200 to 300 Hz, while the noise below sweeps down over the same 0.4
    // s, so both layers move as one.
    Note fall = Tone(0.0, 0.4f, 1200.f, 0.35f, Wave::Triangle, Env(0.005f, 0.3f, 0.5f, 0.1f));
    fall.glideTo = 300.f;
    Play(b, fall);
    NoiseSweep(b, 0.0, 0.4f, 0.3f, 4000.f, 500.f, 1.5f, Env(0.02f, 0.3f, 0.5f, 0.1f), rng);
    return Finish(b, 0.6f);
}

Clip AbilityFull() {
    Buffer b(1.3);
    // The start time comes from the pitch: 84, 88, 91 and 96 begin at 0, 16, 28 and 48 ms, which
    // strums the chord upwards. Changing a note therefore also moves its start.
    for (float m : {84.f, 88.f, 91.f, 96.f}) Bell(b, 0.0 + (m - 84.f) * 0.004, MidiToHz(m), 0.3f, 0.35f, 1.2f);
    Note shimmer = Tone(0.0, 0.7f, MidiToHz(96), 0.08f, Wave::Sine, Env(0.05f, 0.3f, 0.6f, 0.3f));
    shimmer.vibratoHz = 7.f;
    shimmer.vibratoCents = 30.f;
    Play(b, shimmer);
    Reverb(b, 0.3f, 0.8f);
    return Finish(b, 0.65f, 0.1f);
}

Clip MessageOk() {
    Buffer b(0.45);
    // Rises a fourth, from 79 to 84, whereas the cancel sound falls from 76 to 69; the direction
    // tells the two answers apart.
    Bell(b, 0.0, MidiToHz(79), 0.4f, 0.08f, 0.7f);
    Bell(b, 0.07, MidiToHz(84), 0.5f, 0.12f, 0.7f);
    return Finish(b, 0.6f);
}

Clip MessageCancel() {
    Buffer b(0.4);
    Play(b, Tone(0.0, 0.07f, MidiToHz(76), 0.4f, Wave::Triangle, Env(0.002f, 0.05f, 0.5f, 0.04f)));
    Play(b, Tone(0.08, 0.1f, MidiToHz(69), 0.4f, Wave::Triangle, Env(0.002f, 0.08f, 0.4f, 0.08f)));
    LowPass(b, 3000.f);
    return Finish(b, 0.55f);
}

Clip BusyLabel() {
    Buffer b(0.45);
    Play(b, Tone(0.0, 0.05f, 660.f, 0.4f, Wave::Sine, Env(0.004f, 0.04f, 0.5f, 0.04f)));
    Play(b, Tone(0.14, 0.05f, 660.f, 0.3f, Wave::Sine, Env(0.004f, 0.04f, 0.5f, 0.06f)));
    return Finish(b, 0.5f);
}

// --- message chimes ---------------------------------------------------------------

Clip ChimePopup() {
    Buffer b(0.5);
    Note pop = Tone(0.0, 0.045f, 300.f, 0.5f, Wave::Sine, Env(0.002f, 0.04f, 0.3f, 0.02f));
    pop.glideTo = 900.f;
    Play(b, pop);
    // Starts 5 ms before the pop ends, so the two overlap and are heard as one event.
    Bell(b, 0.04, MidiToHz(81), 0.35f, 0.12f, 0.8f);
    return Finish(b, 0.6f);
}

Clip ChimeCongratulations() {
    Buffer b(2.4);
    Rng rng(106);
    double t = 0.0;
    for (float m : {72.f, 76.f, 79.f}) {
        Note brass = Tone(t, 0.09f, MidiToHz(m), 0.25f, Wave::Saw, Env(0.01f, 0.05f, 0.7f, 0.05f));
        brass.cutoff = 2500.f;
        Play(b, brass);
        Bell(b, t, MidiToHz(m + 12), 0.15f, 0.15f);
        // After the three pickup notes t stands at 0.33 s. The chord, the noise shimmer and the
        // kick below all start from that value, so adding a pickup note delays them together.
        t += 0.11;
    }
    for (float m : {72.f, 76.f, 79.f, 84.f}) {
        Note chord = Tone(t, 0.8f, MidiToHz(m), 0.16f, Wave::Saw, Env(0.015f, 0.3f, 0.6f, 0.5f));
        chord.cutoff = 2200.f;
        chord.detune = 10.f;
        chord.vibratoHz = 5.5f;
        chord.vibratoCents = 12.f;
        Play(b, chord);
        Bell(b, t, MidiToHz(m + 12), 0.15f, 0.5f, 1.2f);
    }
    NoiseSweep(b, t, 0.9f, 0.12f, 7000.f, 11000.f, 2.f, Env(0.05f, 0.4f, 0.4f, 0.4f), rng);
    Kick(b, t, 0.4f);
    Reverb(b, 0.3f, 0.85f);
    return Finish(b, 0.7f, 0.2f);
}

Clip ChimeNotification() {
    Buffer b(1.0);
    Bell(b, 0.0, MidiToHz(88), 0.45f, 0.2f);
    Bell(b, 0.16, MidiToHz(84), 0.45f, 0.28f);
    Reverb(b, 0.15f, 0.6f);
    return Finish(b, 0.6f, 0.1f);
}

Clip ChimeQuestion() {
    Buffer b(0.8);
    Bell(b, 0.0, MidiToHz(79), 0.4f, 0.15f, 0.7f);
    Note up = Tone(0.14, 0.22f, MidiToHz(83), 0.3f, Wave::Triangle, Env(0.005f, 0.1f, 0.6f, 0.12f));
    // The second tone glides up from 83 to 86, like a voice rising at the end of a question.
    up.glideTo = MidiToHz(86);
    Play(b, up);
    Reverb(b, 0.12f, 0.5f);
    return Finish(b, 0.6f, 0.05f);
}

Clip ChimeError() {
    Buffer b(0.7);
    for (double t : {0.0, 0.2}) {
        // The two pitches are a semitone apart and beat against each other about 11 times a
        // second, which gives the buzz its harshness.
        for (float hz : {196.f, 185.f}) {
            Note buzz = Tone(t, 0.15f, hz, 0.3f, Wave::Square, Env(0.003f, 0.05f, 0.8f, 0.03f));
            buzz.cutoff = 2000.f;
            Play(b, buzz);
        }
    }
    return Finish(b, 0.6f);
}

Clip ChimeWarning() {
    Buffer b(0.95);
    double t = 0.0;
    for (int i = 0; i < 4; ++i) {
        Note beep = Tone(t, 0.15f, i % 2 == 0 ? 880.f : 660.f, 0.35f, Wave::Triangle, Env(0.004f, 0.05f, 0.8f, 0.03f));
        Play(b, beep);
        // The copy is taken after the beep is complete, so the quiet square layer shares its
        // start, pitch and envelope and only adds an edge to the triangle.
        Note edge = beep;
        edge.wave = Wave::Square;
        edge.amp = 0.06f;
        edge.cutoff = 3000.f;
        Play(b, edge);
        // Each beep lasts 0.15 s, so a step of 0.19 s leaves a short gap. The fourth starts at
        // 0.57 s and is held until 0.72 s, inside the 0.95 s buffer.
        t += 0.19;
    }
    return Finish(b, 0.6f);
}

// --- menu themes ----------------------------------------------------------------

void Stamp(Buffer& b, double start, const std::vector<float>& sample, float amp) {
    // No bounds are checked here: a hit near the end of a song passes indices beyond its last
    // sample, and the handling of those is left to the buffer's Add.
    const long long s0 = Buffer::At(start);
    for (size_t i = 0; i < sample.size(); ++i) b.Add(s0 + (long long)i, sample[i] * amp);
}

// Draws into a temporary buffer and returns the samples as they are, without levelling or fading,
// so a drum keeps the strength it was drawn with until Stamp scales it.
std::vector<float> Render(double seconds, const std::function<void(Buffer&)>& draw) {
    Buffer b(seconds);
    draw(b);
    return b.Take();
}

// A theme: a looping buffer, its beat, and a drum kit rendered once and stamped per hit.
struct Song {
    // The buffer holds exactly the given number of four-beat bars: 8 bars at 128 BPM are 32 beats
    // of 0.46875 s, or 15 s. The drums are rendered in the body, after rng has been initialised,
    // since most of them draw noise from it.
    Song(float bpm, int bars, std::uint32_t seed, float kickPunch = 150.f, float kickBody = 48.f,
         float kickDecay = 0.35f, float snareDecay = 0.18f)
        : b(bars * 4 * 60.0 / bpm, true), beat(60.0 / bpm), rng(seed) {
        // The synth:: prefix is needed in these lambdas: inside Song, plain Kick, Snare, Hat and
        // Clap would find the member functions of the same name.
        kick = Render(kickDecay * 3.5, [&](Buffer& x) { synth::Kick(x, 0.0, 1.f, kickPunch, kickBody, kickDecay); });
        // The generator runs on from one rendering to the next, so the two snares and three closed
        // hats differ slightly and repeated hits sound less mechanical.
        for (auto& s : snares) s = Render(0.75, [&](Buffer& x) { synth::Snare(x, 0.0, 1.f, rng, snareDecay); });
        for (auto& h : hats) h = Render(0.2, [&](Buffer& x) { synth::Hat(x, 0.0, 1.f, rng); });
        openHat = Render(1.1, [&](Buffer& x) { synth::Hat(x, 0.0, 1.f, rng, true); });
        clap = Render(0.25, [&](Buffer& x) { synth::Clap(x, 0.0, 1.f, rng); });
    }
    // Converts a bar and a beat, both counted from 0, to seconds. Beats may be fractional: at 128
    // BPM, bar 2 beat 1.5 is 9.5 * 0.46875, about 4.45 s.
    double T(int bar, double beats) const { return (bar * 4 + beats) * beat; }
    void Kick(double at, float amp) { Stamp(b, at, kick, amp); }
    void Snare(double at, float amp) { Stamp(b, at, snares[hits++ % 2], amp); }
    // Snares and closed hats advance the same counter, so which variant sounds depends on the
    // order of all such calls before it. An open hat has one recording and leaves the counter
    // alone.
    void Hat(double at, float amp, bool open = false) { Stamp(b, at, open ? openHat : hats[hits++ % 3], amp); }
    void Clap(double at, float amp) { Stamp(b, at, clap, amp); }

    Buffer b;
    double beat;
    Rng rng;
    std::vector<float> kick, snares[2], hats[3], openHat, clap;
    unsigned hits = 0;
};

// Length is given in beats and converted with the song's tempo, while start is already in seconds,
// normally from T. Transpose is in semitones, so 12 lifts the whole chord by an octave.
void Chord(Song& s, double start, float beats, const std::vector<float>& notes, float amp, Wave w, Adsr env,
           float cutoff, float detune, float transpose = 0.f) {
    for (float m : notes) {
        Note n = Tone(start, float(beats * s.beat), MidiToHz(m + transpose), amp, w, env);
        n.cutoff = cutoff;
        n.detune = detune;
        Play(s.b, n);
    }
}

// Driving rock-electro in A minor for the play menu.
Clip ThemePlay() {
    Song s(128.f, 8, 201);
    // Four bars of harmony, played twice: A minor, F, C and G. The C chord is written with G
    // lowest so the upper voices move little; the bass takes its own note from roots.
    const std::vector<std::vector<float>> chords{{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const std::vector<float> roots{45, 41, 48, 43};
    // Semitones above the bar's root for the eight eighth notes: mostly the root, two octave
    // jumps, and the fifth leading into the next bar.
    const float bassPattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& chord = chords[size_t(bar % 4)];
        const float root = roots[size_t(bar % 4)];
        for (int beat = 0; beat < 4; ++beat) {
            s.Kick(s.T(bar, beat), 0.85f);
            if (beat % 2 == 1) s.Snare(s.T(bar, beat), 0.55f);
            s.Hat(s.T(bar, beat), 0.12f);
            // The last off-beat of each bar opens the hat, slightly softer than the closed ones
            // because it rings longer.
            s.Hat(s.T(bar, beat + 0.5), beat == 3 ? 0.16f : 0.2f, beat == 3);
            // Off-beat stabs.
            Chord(s, s.T(bar, beat + 0.5), 0.3f, chord, 0.07f, Wave::Saw, Env(0.004f, 0.1f, 0.5f, 0.08f), 2600.f,
                  12.f);
        }
        // Each eighth note fills half a beat but is held for only 0.45 of one, so repeated notes
        // stay separate.
        for (int e = 0; e < 8; ++e) {
            Note n = Tone(s.T(bar, e * 0.5), float(s.beat * 0.45), MidiToHz(root + bassPattern[e]), 0.3f, Wave::Saw,
                          Env(0.003f, 0.12f, 0.6f, 0.04f));
            n.cutoff = 600.f;
            n.cutoffEnv = 1400.f;
            n.resonance = 1.2f;
            Play(s.b, n);
        }
        // The second half of the loop adds a sustained pad and a sixteenth-note lead, so the tune
        // builds up before it starts again.
        if (bar >= 4) {
            Chord(s, s.T(bar, 0), 4.f, chord, 0.04f, Wave::Saw, Env(0.3f, 0.5f, 0.8f, 0.4f), 1200.f, 15.f);
            for (int k = 0; k < 16; ++k) {
                // Runs through the chord one octave up, then again two octaves up. For 57, 60, 64
                // the six steps are 69, 72, 76, 81, 84, 88; the pattern restarts with each bar.
                const float m = chord[size_t(k % 3)] + 12.f + (k % 6 >= 3 ? 12.f : 0.f);
                Note lead = Tone(s.T(bar, k * 0.25), float(s.beat * 0.2), MidiToHz(m), 0.05f, Wave::Square,
                                 Env(0.002f, 0.05f, 0.5f, 0.04f));
                lead.cutoff = 3200.f;
                Play(s.b, lead);
            }
        }
    }
    // A sixteenth-note fill on the last beat, growing from 0.3 to 0.6. Its first hit lands on top
    // of the regular snare of beat 3. The bar number 7 depends on the song having 8 bars.
    for (int k = 0; k < 4; ++k) s.Snare(s.T(7, 3 + k * 0.25), 0.3f + 0.1f * float(k));
    NoiseSweep(s.b, s.T(0, 0), 1.2f, 0.12f, 9000.f, 5000.f, 1.f, Env(0.001f, 0.6f, 0.3f, 0.5f), s.rng);
    Reverb(s.b, 0.18f, 0.6f);
    return Finish(s.b, 0.6f, 0.f);
}

// Laid-back swung groove in D dorian for the garage.
Clip ThemeGarage() {
    Song s(96.f, 8, 202, 120.f, 50.f, 0.35f, 0.2f);
    struct Bar {
        float root;
        std::vector<float> chord;
    };
    // None of these chords contains its own root: the first is F, A, C, E over a D. The bass line
    // supplies it, so muting or changing the bass changes the harmony that is heard.
    const std::vector<Bar> bars{{38, {53, 57, 60, 64}}, {43, {53, 59, 64, 69}}, {38, {53, 57, 60, 64}},
                                {43, {53, 59, 64, 69}}, {40, {50, 55, 59, 62}}, {45, {55, 61, 64, 67}},
                                {38, {53, 57, 60, 64}}, {43, {53, 59, 64, 69}}};
    // Off-beats fall at 0.58 of a beat instead of halfway. At 96 BPM a beat is 0.625 s, which
    // makes them 0.05 s late.
    const double swing = 0.58;
    for (int bar = 0; bar < 8; ++bar) {
        const Bar& c = bars[size_t(bar)];
        s.Kick(s.T(bar, 0), 0.8f);
        s.Kick(s.T(bar, 1 + swing), 0.5f);
        if (bar % 2 == 1) s.Kick(s.T(bar, 2.0), 0.6f);
        s.Snare(s.T(bar, 1), 0.5f);
        s.Snare(s.T(bar, 3), 0.5f);
        for (int beat = 0; beat < 4; ++beat) {
            s.Hat(s.T(bar, beat), 0.13f);
            s.Hat(s.T(bar, beat + swing), 0.08f);
        }
        for (float m : c.chord) {
            EPiano(s.b, s.T(bar, 0), float(1.4 * s.beat), MidiToHz(m), 0.07f);
            EPiano(s.b, s.T(bar, 2 + swing), float(0.9 * s.beat), MidiToHz(m), 0.05f);
        }
        // Positions are in beats and intervals in semitones above the bar's root: root, fifth,
        // octave, then minor seventh. For root 38 that is 38, 45, 50, 48. The last note sits on a
        // straight half beat, unlike the swung ones.
        const struct {
            double at;
            float interval, beats;
        } bass[] = {{0.0, 0.f, 0.9f}, {1 + swing, 7.f, 0.35f}, {2 + swing, 12.f, 0.4f}, {3.5, 10.f, 0.45f}};
        for (const auto& n : bass) {
            Note note = Tone(s.T(bar, n.at), float(n.beats * s.beat), MidiToHz(c.root + n.interval), 0.35f,
                             Wave::Triangle, Env(0.004f, 0.2f, 0.7f, 0.06f));
            note.cutoff = 700.f;
            Play(s.b, note);
        }
    }
    Reverb(s.b, 0.22f, 0.7f, 0.5f);
    return Finish(s.b, 0.6f, 0.f);
}

// Calm lo-fi in F major for dressing the rider.
Clip ThemeRacerCustom() {
    Song s(84.f, 8, 203, 100.f, 50.f, 0.3f);
    const std::vector<std::vector<float>> chords{{53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 52, 55, 59}};
    const std::vector<float> roots{41, 40, 38, 36};
    // Indices into the chord, so every chord above must have four notes. The first bar, an octave
    // up, plays 65, 69, 72, 76, 72, 69, 72, 76.
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& chord = chords[size_t(bar % 4)];
        const float root = roots[size_t(bar % 4)];
        Chord(s, s.T(bar, 0), 4.f, chord, 0.05f, Wave::Triangle, Env(0.4f, 0.5f, 0.8f, 0.8f), 1500.f, 10.f);
        for (int e = 0; e < 8; ++e)
            Pluck(s.b, s.T(bar, e * 0.5), MidiToHz(chord[size_t(arp[e])] + 12.f), e % 2 == 0 ? 0.2f : 0.14f, 0.9f,
                  s.rng);
        Play(s.b, Tone(s.T(bar, 0), float(2 * s.beat), MidiToHz(root), 0.3f, Wave::Sine, Env(0.01f, 0.4f, 0.7f, 0.2f)));
        // The fifth enters at beat 2.5, after the two-beat root, and is held until beat 3.8, just
        // short of the next bar.
        Play(s.b, Tone(s.T(bar, 2.5), float(1.3 * s.beat), MidiToHz(root + 7.f), 0.25f, Wave::Sine,
                       Env(0.01f, 0.4f, 0.7f, 0.2f)));
        s.Kick(s.T(bar, 0), 0.45f);
        s.Kick(s.T(bar, 2.5), 0.35f);
        // Two short, soft knocks take the place of a snare on the second and fourth beats, which
        // keeps the groove quiet.
        for (int beat : {1, 3})
            Modal(s.b, s.T(bar, beat), 1700.f, {1.f, 2.3f}, {0.02f, 0.01f}, {1.f, 0.4f}, 0.18f);
        for (int k = 0; k < 16; ++k) s.Hat(s.T(bar, k * 0.25), k % 2 ? 0.035f : 0.055f);
    }
    Reverb(s.b, 0.3f, 0.85f, 0.5f);
    return Finish(s.b, 0.6f, 0.f);
}

// Tense pulse in E minor for waiting in an online room.
Clip ThemeInRoom() {
    Song s(112.f, 8, 204);
    const std::vector<std::vector<float>> chords{{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {47, 50, 54}};
    const std::vector<float> roots{40, 36, 38, 35};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& chord = chords[size_t(bar % 4)];
        const float root = roots[size_t(bar % 4)];
        for (int k = 0; k < 16; ++k) {
            // Every fourth sixteenth jumps an octave, which gives the otherwise steady pulse its
            // accent; the short length and low filter keep it tight.
            Note n = Tone(s.T(bar, k * 0.25), float(s.beat * 0.2), MidiToHz(root + (k % 4 == 3 ? 12.f : 0.f)), 0.22f,
                          Wave::Square, Env(0.002f, 0.06f, 0.5f, 0.03f));
            n.cutoff = 450.f;
            n.cutoffEnv = 900.f;
            Play(s.b, n);
            s.Hat(s.T(bar, k * 0.25), k % 2 ? 0.09f : 0.05f);
        }
        s.Kick(s.T(bar, 0), 0.8f);
        s.Kick(s.T(bar, 2), 0.7f);
        // The claps wait for the third bar, so each pass through the loop opens sparsely.
        if (bar >= 2) {
            s.Clap(s.T(bar, 1), 0.35f);
            s.Clap(s.T(bar, 3), 0.35f);
        }
        Chord(s, s.T(bar, 0), 4.f, chord, 0.045f, Wave::Saw, Env(0.5f, 0.5f, 0.8f, 0.6f), 900.f, 20.f, 12.f);
        if (bar % 2 == 0) {
            // Bars 0 and 4 use 76, 71, 79, and bars 2 and 6 use 72, 67, 76. The odd bars stay
            // empty, leaving the bells room to ring.
            const float motif[3] = {bar % 4 == 0 ? 76.f : 72.f, bar % 4 == 0 ? 71.f : 67.f, bar % 4 == 0 ? 79.f : 76.f};
            const double at[3] = {0.0, 1.5, 3.0};
            for (int i = 0; i < 3; ++i) Bell(s.b, s.T(bar, at[i]), MidiToHz(motif[i]), 0.1f, 0.5f, 0.8f);
        }
    }
    const float toms[4] = {180.f, 150.f, 120.f, 100.f};
    // Four falling toms on the sixteenths of the last beat lead back to the start of the loop.
    for (int k = 0; k < 4; ++k) Tom(s.b, s.T(7, 3 + k * 0.25), toms[k], 0.45f);
    Reverb(s.b, 0.2f, 0.7f);
    return Finish(s.b, 0.6f, 0.f);
}

// --- crowd ---------------------------------------------------------------------------

struct CrowdStyle {
    float seconds;
    int voices;
    float claps;     // claps per second at the peak
    int whistles;
    float peakAt;    // seconds
    std::uint32_t seed;
};

// Layers voices, a noise bed, claps and whistles in one buffer, with reverb last so that all share
// the same space. All random values come from one generator in sequence, so adding or removing a
// draw changes everything drawn after it.
Clip Crowd(const CrowdStyle& style) {
    Buffer b(style.seconds);
    Rng rng(style.seed);
    const float len = style.seconds;
    // Loudness over time: a squared rise to the peak, an exponential fall, and a straight ramp to
    // zero over the last 0.3 s. For a 2.6 s cheer peaking at 0.7 s, it is 0.25 at 0.35 s and about
    // 0.37 at 1.555 s.
    auto swell = [&](float t) {
        const float rise = std::min(1.f, t / style.peakAt);
        const float fall = t > style.peakAt ? std::exp(-(t - style.peakAt) / (0.45f * (len - style.peakAt))) : 1.f;
        return rise * rise * fall * std::max(0.f, std::min(1.f, (len - t) / 0.3f));
    };
    // Computed once per sample and reused, since every voice and the bed need the same curve and
    // it contains an exponential.
    std::vector<float> level(b.size());
    for (size_t i = 0; i < level.size(); ++i) level[i] = swell(float(i) / float(kRate));
    // The roar: many voices on open vowels, each with its own pitch, vibrato and timing.
    const float formants[3][2] = {{750.f, 1150.f}, {500.f, 900.f}, {350.f, 2200.f}};
    for (int v = 0; v < style.voices; ++v) {
        Buffer voice(len);
        const float hz = rng.Range(150.f, 420.f);
        const float start = rng.Range(0.f, style.peakAt * 0.7f);
        // The upper limit has to stay above 0.6 s, so the cheer must be longer than 0.6 s plus the
        // latest start, which is 0.7 of the peak time.
        const float dur = rng.Range(0.6f, len - start);
        Note n = Tone(start, dur, hz, 1.f, Wave::Saw, Env(rng.Range(0.08f, 0.3f), 0.3f, 0.7f, 0.3f));
        n.glideTo = hz * rng.Range(1.05f, 1.35f);  // "woo" rises
        n.vibratoHz = rng.Range(4.5f, 7.f);
        n.vibratoCents = rng.Range(15.f, 50.f);
        Play(voice, n);
        const auto& f = formants[v % 3];
        // The filters below work in place, so each vowel resonance needs its own copy of the
        // voice.
        Buffer f1 = voice, f2 = voice;
        std::vector<float>& a = f1.data();
        std::vector<float>& c = f2.data();
        // Two vowel resonances.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<float>& s = pass == 0 ? a : c;
            const float fc = f[pass];
            // A band-pass made of a high-pass and a low-pass around the formant.
            const float lo = 1.f - std::exp(-6.2831853f * fc * 1.4f / float(kRate));
            const float hi = 1.f - std::exp(-6.2831853f * fc / 1.4f / float(kRate));
            // The filter memory starts empty for each pass. For a 750 Hz formant the two smoothers
            // sit at 1050 and about 536 Hz, and subtracting the slower from the faster leaves the
            // band between them.
            float l = 0.f, h = 0.f;
            for (float& x : s) {
                l += (x - l) * lo;
                h += (l - h) * hi;
                x = l - h;
            }
        }
        // Independent voices add up roughly with the square root of their number, so this division
        // keeps a crowd of 26 about as loud as one of 18 against the bed and the claps.
        const float amp = rng.Range(0.5f, 1.f) / std::sqrt(float(style.voices));
        for (size_t i = 0; i < a.size(); ++i) b.Add((long long)i, (a[i] + 0.6f * c[i]) * amp * level[i]);
    }
    // The bed: broadband crowd noise with a slow flutter.
    {
        Buffer bed(len);
        NoiseSweep(bed, 0.0, len - 0.2f, 0.5f, 900.f, 1100.f, 0.5f, Env(0.01f, 0.1f, 1.f, 0.2f), rng);
        auto& s = bed.data();
        for (size_t i = 0; i < s.size(); ++i) {
            const float t = float(i) / float(kRate);
            b.Add((long long)i, s[i] * level[i] * (0.8f + 0.2f * std::sin(6.2831853f * 3.1f * t)));
        }
    }
    if (style.claps > 0.f) {
        // Tries four times as often as the wanted rate and accepts at most a quarter of the tries.
        // With 8 claps per second there are 32 tries per second, hence about 8 claps at full swell
        // and fewer on either side. The small random delay breaks up the regular grid.
        for (float t = 0.05f; t < len - 0.2f; t += 1.f / (style.claps * 4.f)) {
            const float p = swell(t);
            if (rng.Uniform() < p * 0.25f) Clap(b, t + rng.Range(0.f, 0.02f), rng.Range(0.1f, 0.25f), rng);
        }
    }
    for (int w = 0; w < style.whistles; ++w) {
        // Whistles may start up to half a second after the peak. They do not follow the swell, so
        // their own envelope alone shapes them.
        const float at = rng.Range(0.2f, style.peakAt + 0.5f);
        Note n = Tone(at, 0.5f, rng.Range(2000.f, 2400.f), 0.12f, Wave::Sine, Env(0.03f, 0.2f, 0.8f, 0.1f));
        n.glideTo = n.hz * rng.Range(1.15f, 1.3f);
        n.vibratoHz = 6.f;
        n.vibratoCents = 20.f;
        Play(b, n);
    }
    Reverb(b, 0.25f, 0.85f, 0.5f);
    return Finish(b, 0.7f, 0.2f);
}

// --- crashes -------------------------------------------------------------------------

Clip CrashMetal(float base, float scrape, std::uint32_t seed) {
    // An impact of noise, ringing metal and a low thump, all within the first 20 ms. The base sets
    // the pitch of the ringing; scrape is the length in seconds of the sliding noise, and 0 leaves
    // it out.
    Buffer b(2.0);
    Rng rng(seed);
    NoiseSweep(b, 0.0, 0.03f, 1.f, 4000.f, 1200.f, 0.5f, Env(0.0005f, 0.02f, 0.4f, 0.03f), rng);
    Modal(b, 0.0, base, {1.f, 1.59f, 2.14f, 2.65f, 3.91f, 5.4f, 7.3f}, {0.6f, 0.45f, 0.35f, 0.3f, 0.2f, 0.12f, 0.08f},
          {1.f, 0.8f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, 0.35f);
    // A second, quieter set of partials, 1.37 times higher and 20 ms late, suggests another part
    // being struck.
    Modal(b, 0.02, base * 1.37f, {1.f, 2.76f, 5.4f}, {0.3f, 0.2f, 0.1f}, {0.6f, 0.4f, 0.2f}, 0.25f);
    Kick(b, 0.0, 0.5f, 120.f, 60.f, 0.15f);
    if (scrape > 0.f) {
        // The scrape gets its own buffer because the roughness must shake only this layer, not the
        // impact already in b.
        Buffer s(2.0);
        NoiseSweep(s, 0.05, scrape, 0.6f, 3500.f, 1800.f, 1.5f, Env(0.02f, 0.2f, 0.7f, 0.3f), rng);
        auto& d = s.data();
        for (size_t i = 0; i < d.size(); ++i) {
            const float t = float(i) / float(kRate);
            // Multiplying the 23 and 7 Hz sines yields movement at 16 and 30 Hz, less regular than
            // a single tremolo. The factor stays between 0.2 and 1, so the scrape never cuts out.
            const float rough = 0.6f + 0.4f * std::sin(6.2831853f * 23.f * t) * std::sin(6.2831853f * 7.f * t);
            b.Add((long long)i, d[i] * rough);
        }
    }
    Reverb(b, 0.15f, 0.6f);
    return Finish(b, 0.9f, 0.3f);
}

Clip CrashThud(float depth, bool bounce, std::uint32_t seed) {
    Buffer b(1.0);
    Rng rng(seed);
    // Depth scales the thump's pitches, so a smaller value sounds deeper: 0.8 turns 110 and 40 Hz
    // into 88 and 32 Hz.
    Kick(b, 0.0, 1.f, 110.f * depth, 40.f * depth, 0.28f);
    NoiseSweep(b, 0.0, 0.08f, 0.6f, 500.f, 200.f, 0.7f, Env(0.001f, 0.05f, 0.4f, 0.06f), rng);
    // The second hit comes 0.19 s later at less than half the strength, like a body landing again.
    if (bounce) {
        Kick(b, 0.19, 0.45f, 100.f * depth, 45.f * depth, 0.18f);
        NoiseSweep(b, 0.19, 0.05f, 0.3f, 600.f, 250.f, 0.7f, Env(0.001f, 0.03f, 0.4f, 0.05f), rng);
    }
    // Filtering after both hits are in the buffer dulls the thumps and the noise alike.
    LowPass(b, 2500.f);
    return Finish(b, 0.9f, 0.1f);
}

// --- wind and start lights -------------------------------------------------------------

Clip WindLoop() {
    // Whole numbers of gust cycles in four seconds, so the loop joins without a seam.
    const double len = 4.0;
    Buffer b(len, true);
    Rng rng(301);
    auto& d = b.data();
    for (float& x : d) x = rng.Noise();
    LowPass(b, 700.f);
    LowPass(b, 900.f);
    Buffer whistle(len, true);
    for (float& x : whistle.data()) x = rng.Noise();
    HighPass(whistle, 1200.f);
    LowPass(whistle, 1800.f);
    auto& w = whistle.data();
    for (size_t i = 0; i < d.size(); ++i) {
        const float t = float(i) / float(kRate);
        // The sines complete one and three cycles in the four seconds. The phase offset of the
        // second does not matter for the join, as it is the same at both ends.
        const float gust = 0.7f + 0.2f * std::sin(6.2831853f * 0.25f * t) + 0.1f * std::sin(6.2831853f * 0.75f * t + 1.f);
        // The whistle grows faster than the wind itself: its weight is 0.015 at a gust of 0.6 and
        // 0.075 at 1, so it stands out only in strong gusts.
        d[i] = d[i] * gust + w[i] * 0.15f * (gust - 0.5f);
    }
    return Finish(b, 0.5f, 0.f);
}

Clip Beep(float hz, float duration, float amp, bool bright) {
    // The extra 0.2 s leaves room for the release after the tone's nominal duration.
    Buffer b(duration + 0.2);
    Play(b, Tone(0.0, duration, hz, amp, Wave::Sine, Env(0.004f, 0.05f, 0.85f, 0.05f)));
    Play(b, Tone(0.0, duration, hz * 2.f, amp * 0.2f, Wave::Sine, Env(0.004f, 0.05f, 0.7f, 0.05f)));
    // Adds a faint square wave, so the countdown beep cuts through more than the waiting one.
    if (bright) {
        Note edge = Tone(0.0, duration, hz, amp * 0.15f, Wave::Square, Env(0.004f, 0.1f, 0.6f, 0.05f));
        edge.cutoff = 4000.f;
        Play(b, edge);
    }
    return Finish(b, 0.7f);
}

Clip LightFight() {
    Buffer b(1.4);
    // 1046.5 Hz is exactly an octave above the waiting beep, so the go signal is heard as the end
    // of the same sequence. The C major chord below starts with it to give it weight.
    Play(b, Tone(0.0, 0.8f, 1046.5f, 0.4f, Wave::Sine, Env(0.003f, 0.1f, 0.8f, 0.2f)));
    for (float m : {72.f, 76.f, 79.f, 84.f}) {
        Note brass = Tone(0.0, 0.7f, MidiToHz(m), 0.12f, Wave::Saw, Env(0.008f, 0.3f, 0.6f, 0.25f));
        brass.cutoff = 2400.f;
        brass.cutoffEnv = 2000.f;
        brass.detune = 8.f;
        Play(b, brass);
    }
    Kick(b, 0.0, 0.6f);
    Reverb(b, 0.15f, 0.6f);
    return Finish(b, 0.75f, 0.1f);
}

// --- the table -----------------------------------------------------------------------

struct Entry {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; their
    // settings are written inside as constants.
    Clip (*make)();
};

const std::vector<Entry>& Table() {
    // Built on the first call rather than as a global, so it is ready even when the registration
    // below runs during static initialisation.
    static const std::vector<Entry> table{
        // In the order they are first needed: a background thread makes them in this order.
        {"UI Whoosh Slide", TransitionWhoosh},
        {"UI Play Start", PlayStart},
        {"UI Click Canvas", [] { return Tick(1800.f, 0.012f, 0.f, 111); }},
        {"UI Click Tab", [] { return Tick(1200.f, 0.016f, 300.f, 112); }},
        {"UI Click Item", [] { return Tick(900.f, 0.02f, 0.f, 113); }},
        {"UI Select", Select},
        {"UI Equip", [] { return Equip(true); }},
        {"UI Unequip", [] { return Equip(false); }},
        {"UI Ability Add", AbilityAdd},
        {"UI Ability Recover", AbilityRecover},
        {"UI Ability Full", AbilityFull},
        {"UI Message OK", MessageOk},
        {"UI Message Cancel", MessageCancel},
        {"UI Busy Label", BusyLabel},
        {"Chime Popup", ChimePopup},
        {"Chime Congratulations", ChimeCongratulations},
        {"Chime Notification", ChimeNotification},
        {"Chime Question", ChimeQuestion},
        {"Chime Error", ChimeError},
        {"Chime Warning", ChimeWarning},
        {"Theme Play", ThemePlay},
        {"Light Waiting", [] { return Beep(523.25f, 0.3f, 0.5f, false); }},
        {"Light Timer", [] { return Beep(659.25f, 0.2f, 0.5f, true); }},
        {"Light Fight", LightFight},
        {"Wind Noise Loop", WindLoop},
        {"Crowd Cheer 1", [] { return Crowd({2.6f, 18, 0.f, 0, 0.7f, 401}); }},
        {"Crowd Cheer 2", [] { return Crowd({3.5f, 18, 8.f, 0, 0.9f, 402}); }},
        {"Crowd Cheer 3", [] { return Crowd({3.0f, 20, 3.f, 3, 0.8f, 403}); }},
        {"Crowd Cheer 4", [] { return Crowd({4.0f, 26, 10.f, 2, 1.2f, 404}); }},
        {"Crash Metal 1", [] { return CrashMetal(310.f, 0.f, 501); }},
        {"Crash Metal 2", [] { return CrashMetal(420.f, 0.5f, 502); }},
        {"Crash Metal 3", [] { return CrashMetal(260.f, 0.9f, 503); }},
        {"Crash Thud 1", [] { return CrashThud(1.f, false, 511); }},
        {"Crash Thud 2", [] { return CrashThud(0.8f, true, 512); }},
        {"Theme Garage", ThemeGarage},
        {"Theme Racer Custom", ThemeRacerCustom},
        {"Theme In Room", ThemeInRoom},
    };
    return table;
}

// The bool exists only so that its initialiser runs at program start. Just the name, the function
// and the rate are handed over; no clip is rendered here.
const bool registered = [] {
    for (const Entry& e : Table()) AudioClip::RegisterGenerator(e.name, e.make, kRate);
    return true;
}();

}  // namespace

const std::vector<std::string>& GameClipNames() {
    // Collected once, in table order, and returned by reference; later calls reuse the same list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : Table()) out.emplace_back(e.name);
        return out;
    }();
    return names;
}

// Searches the table for an exact, case-sensitive match and renders the clip anew on each call, so
// callers should keep the result. An unknown name gives an empty vector.
std::vector<float> MakeGameClip(const std::string& name) {
    for (const Entry& e : Table())
        if (name == e.name) return e.make();
    return {};
}

}  // namespace rl::synth
