#pragma once
// Simple particles for tyre smoke and exhaust: emitted from a cone along the object's
// forward axis, they fly, fall with gravity, slow with drag, grow and fade out, and are
// drawn as soft camera-facing quads. The simulation runs in Update (headless runs too); its
// random draws come from a stream seeded from the engine's Random when the system starts
// playing (or from randomSeed), so a seeded game makes the same smoke every time.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/Types.h"

namespace rl {

class RenderWorld;

struct Particle {
    Vec3 position{0.f};  // world space, or the object's space when simulating locally
    Vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float startSize = 1.f;
    Vec4 startColor{1.f};
};

class ParticleSystem : public Component {
    RL_COMPONENT(ParticleSystem)
public:
    float duration = 5.f;  // seconds of emission per cycle
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10.f;  // particles per second
    bool emissionEnabled = true;
    int maxParticles = 500;
    float startLifetime = 2.f;
    float startSpeed = 2.f;
    float startSize = 0.5f;
    Vec4 startColor{1.f};  // sRGB
    float gravityModifier = 0.f;
    float drag = 0.f;              // share of the speed lost per second
    float sizeOverLifetime = 1.f;  // size multiplier reached at the end of a particle's life
    float shapeAngle = 25.f;       // half-angle of the emission cone, degrees
    float shapeRadius = 0.f;       // particles start anywhere on a disc this wide
    bool worldSpace = true;        // false: particles move with the object
    bool lit = true;               // tinted by the sun and ambient light
    std::uint32_t randomSeed = 0;  // 0: drawn from the engine's Random on Play

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("emissionRate", emissionRate);
        v("emissionEnabled", emissionEnabled);
        v("maxParticles", maxParticles);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startColor", startColor);
        v("gravityModifier", gravityModifier);
        v("drag", drag);
        v("sizeOverLifetime", sizeOverLifetime);
        v("shapeAngle", shapeAngle);
        v("shapeRadius", shapeRadius);
        v("worldSpace", worldSpace);
        v("lit", lit);
        v("randomSeed", randomSeed);
    }

    // Starts (or resumes) emitting from the beginning of a cycle.
    void Play();
    // Stops emitting; particles in the air live out their lives.
    void Stop();
    // Removes every particle.
    void Clear();
    // Emits this many particles at once.
    void Emit(int count);
    // Advances the simulation (Update calls it with the frame time).
    void Simulate(float dt);

    // Playing until emission ends and the last particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const;
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Size and colour (sRGB) of a particle at its age.
    float SizeOf(const Particle& p) const;
    Vec4 ColorOf(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EmitOne();

    RenderWorld* world_ = nullptr;
    RandomStream random_;
    std::vector<Particle> particles_;
    float cycleTime_ = 0.f;
    float emitDebt_ = 0.f;
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
};

}  // namespace rl
