/*
 * Emits particles from a cone, moves them under gravity and drag, and removes them when their
 * lifetime ends. Each Update runs Simulate, which ages and removes the old particles first and
 * then emits new ones through EmitOne, as Emit also does. Two flags carry the state: one says the
 * effect is running, the other that it still emits, so a one-shot effect keeps running until its
 * last particle is gone. Stop ends emission but leaves living particles to finish; Clear removes
 * them.
 */
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/json/FieldIO.h"
#include "platform/render/RenderWorld.h"

namespace rl {
namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Play() {
    // Seeded once per component, so a later Play continues the random sequence instead of
    // repeating it. A randomSeed of 0 asks for a random seed.
    if (!seeded_) {
        random_.InitState(randomSeed != 0 ? randomSeed : std::uint32_t(Random::Range(1, INT_MAX)));
        seeded_ = true;
    }
    // Calling Play during emission must not restart the cycle or lose the fraction of a particle
    // still owed.
    if (!emitting_) {
        cycleTime_ = 0.f;
        emitDebt_ = 0.f;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const { return playing_ && emitting_ && emissionEnabled; }

void ParticleSystem::Emit(int count) {
    if (!seeded_) {
        random_.InitState(randomSeed != 0 ? randomSeed : std::uint32_t(Random::Range(1, INT_MAX)));
        seeded_ = true;
    }
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (int(particles_.size()) >= std::max(maxParticles, 0)) return;
    // A direction inside the cone around +Z, uniform over the cap of the unit sphere.
    const float cosMax = std::cos(Clamp(shapeAngle, 0.f, 180.f) * kDeg2Rad);
    // Equal steps of the cosine cover equal areas of the sphere. An angle of 0 gives cosMax 1,
    // straight ahead; 180 gives -1, every direction.
    const float cosTheta = 1.f - random_.value() * (1.f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    const float phi = random_.Range(0.f, 2.f * kPi);
    const Vec3 localDir(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    // A start point on the disc of the cone's base.
    const float r = shapeRadius * std::sqrt(random_.value());
    const float a = random_.Range(0.f, 2.f * kPi);
    const Vec3 localStart(r * std::cos(a), r * std::sin(a), 0.f);

    Particle p;
    if (worldSpace) {
        p.position = transform().TransformPoint(localStart);
        p.velocity = transform().TransformDirection(localDir) * startSpeed;
    } else {
        p.position = localStart;
        p.velocity = localDir * startSpeed;
    }
    // The floor keeps the age / lifetime divisions in SizeOf and ColorOf away from zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.startSize = startSize;
    p.startColor = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    Vec3 gravity(0.f, -kGravity * gravityModifier, 0.f);
    // Local particles need world down expressed in the emitter's axes, or they would fall sideways
    // under a tilted emitter.
    if (!worldSpace) gravity = transform().InverseTransformDirection(gravity);
    // Held at 0 because drag * dt above 1 would turn the velocity around.
    const float keep = std::max(0.f, 1.f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Removal comes before emission, so the dead make room under maxParticles for this frame's new
    // particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (isEmitting()) {
        float span = dt;
        // A one-shot emits only for what is left of its duration: at 0.95 of 1 second, a 0.1 step
        // counts as 0.05.
        if (!looping) span = std::min(dt, std::max(0.f, duration - cycleTime_));
        emitDebt_ += std::max(emissionRate, 0.f) * span;
        const int count = int(emitDebt_ + 1e-4f);  // 0.4 * 25 frames must make 10, not 9
        emitDebt_ -= float(count);
        // Spread the new particles over the frame so that a moving emitter leaves a trail.
        for (int i = 0; i < count; ++i) {
            const size_t before = particles_.size();
            EmitOne();
            // At the particle limit the rest of this frame's count is dropped, not owed, since the
            // debt has already been paid down.
            if (particles_.size() == before) break;
            Particle& p = particles_.back();
            // With 4 particles over 0.02 s the ages are 0.015, 0.01, 0.005 and 0, oldest first.
            p.age = span * (1.f - float(i + 1) / float(count));
            p.position += p.velocity * p.age;
        }
        cycleTime_ += dt;
        if (cycleTime_ >= duration) {
            if (looping) {
                cycleTime_ = duration > 0.f ? std::fmod(cycleTime_, duration) : 0.f;
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime);
    return p.startSize * LerpUnclamped(1.f, sizeOverLifetime, t);
}

Vec4 ParticleSystem::ColorOf(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime);
    // Fades in over the first 8% of life while falling steadily to 0 at the end: t = 0.04 gives
    // 0.5 * 0.96 = 0.48.
    const float fade = Clamp01(t / 0.08f) * (1.f - t);
    return {Vec3(p.startColor), p.startColor.w * fade};
}

void ParticleSystem::OnEnable() {
    world_ = &scene().System<RenderWorld>();
    world_->Add(*this);
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() {
    if (world_) world_->Remove(*this);
}

void ParticleSystem::Update() {
    // While presentation is culled the particles stand still and resume where they were, with no
    // catching up.
    if (!scene().presentationCulled()) Simulate(time().deltaTime);
}

RL_REGISTER_COMPONENT(ParticleSystem)

}  // namespace rl
