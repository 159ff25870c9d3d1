#pragma once

// The particle record of the legacy particle components and the state an emitter shares with the
// animator, world collider and renderer on its game object.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// The generator each legacy particle class owns, shared by all its instances.
using XorshiftRand = RandomGenerator;

// One particle, zero when made. Positions and velocities are in world space for a world-space emitter, else in the
// emitter's local space; a particle with energy at or below 0 is dead.
struct LegacyParticle
{
    Vector3f position;
    Vector3f velocity;            // units per second
    float size = 0.0f;            // the quad's edge in world units
    float rotation = 0.0f;        // radians
    float angularVelocity = 0.0f; // radians per second
    float energy = 0.0f;          // seconds left to live
    float startEnergy = 0.0f;     // the lifetime drawn at birth
    ColorRGBA32 color;
};

static_assert(sizeof(LegacyParticle) == 48);
static_assert(offsetof(LegacyParticle, position) == 0);
static_assert(offsetof(LegacyParticle, velocity) == 12);
static_assert(offsetof(LegacyParticle, size) == 24);
static_assert(offsetof(LegacyParticle, rotation) == 28);
static_assert(offsetof(LegacyParticle, angularVelocity) == 32);
static_assert(offsetof(LegacyParticle, energy) == 36);
static_assert(offsetof(LegacyParticle, startEnergy) == 40);
static_assert(offsetof(LegacyParticle, color) == 44);

// Labelled "Particles", 16-byte aligned; the emitter only ever grows its capacity.
using LegacyParticleArray = dynamic_array<LegacyParticle, 16>;

struct ParticleEmitterState
{
    // Of the particle positions, sizes left out; emission widens it, the animator recomputes it.
    MinMaxAABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    float maxParticleSize = 0.0f;
    // The emitter sets it to "maxSize" each frame; the animator's size growth raises it.
    float maxGrownParticleSize = 0.0f;
    float maxEnergy = 0.0f; // "maxEnergy" clamped to [0, 1e20]
    bool worldSpace = false;
    bool everEmitted = false; // cleared when the emitter is deactivated
    bool emitting = false;    // emission was on in the latest update
};
