#pragma once

// The particle system's modules beyond emission, start values and shape: their stored fields,
// defaults and after-read repairs. Their per-step and per-draw work lives with the update.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/VoxelCollisionCache.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ParticleArrays;
class ParticleSystem;
class Transform;
struct ParticleSystemPlayback;
struct ParticleSystemSettings;
struct Matrix4x4f;
struct MinMaxAABB;

#define VORLA_PARTICLE_MODULE(Name)                                                                                    \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    template <class TransferT>                                                                                         \
    void Transfer(TransferT& transfer);

// Size over lifetime: scales the drawn size.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(SizeModule)

    // Multiplies each drawn size in [first, end) by the curve at the normalised age, never below 0.
    void Update(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const;

    MinMaxCurve curve;
};

// Rotation over lifetime: adds to the angular velocity.
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(RotationModule)

    // Adds the curve at the normalised age to the angular velocities; nothing without them.
    void Update(ParticleArrays& particles, size_t first, size_t end) const;
    // Closed form from birth: rotation += startLifetime x the curve's integral to the age.
    void UpdateProcedural(ParticleArrays& particles) const;

    MinMaxCurve curve;
};

// Colour over lifetime: tints the drawn colour.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(ColorModule)

    // Multiplies the render colours in [first, end) by the gradient at the normalised age.
    void Apply(const ParticleArrays& particles, uint32_t* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
};

// Texture-sheet animation: a flip-book frame per drawn particle.
class UVModule : public ParticleSystemModule
{
public:
    UVModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(UVModule)

    // In order: animation type into 0..1, tiles below 2 become 1, cycles truncated (below 2
    // become 1), row index into 0..tilesY - 1, the curve scalar into 0..1 with its quick curves rebuilt.
    void CheckConsistency();

    void GetTiles(int32_t& x, int32_t& y) const
    {
        x = tilesX;
        y = tilesY;
    }

    // One frame value per particle in [first, end): the fraction of the way through the sheet.
    void ComputeFrames(const ParticleArrays& particles, float* frames, size_t first, size_t end) const;

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0; // 0 whole sheet, 1 single row
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};

// Velocity over lifetime, per axis.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(VelocityModule)

    // How far the module can move a particle of the longest start lifetime, per axis: the range of
    // the integrated curves times the lifetime, turned into local axes when the curves are in world
    // space.
    void GetBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float longestLifetime) const;

    // Adds the curves at the normalised age to the animated velocities.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                ParticleArrays& particles, size_t first, size_t end) const;
    // Closed form from birth over every live particle.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                          ParticleArrays& particles) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
};

// Force over lifetime, per axis.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(ForceModule)

    // As VelocityModule::GetBounds with the doubly integrated curves times the lifetime squared.
    void GetBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float longestLifetime) const;

    // Raises the velocities by the curves at the normalised age times dt.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                ParticleArrays& particles, size_t first, size_t end, float dt);
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                          ParticleArrays& particles) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    ParticleRandom random; // the per-frame draws; starts at seed 0
};

// Wind zones acting on the particles.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(ExternalForcesModule)

    struct Zone
    {
        Vector3f position;
        Vector3f direction;
        int32_t mode;
        float radius;
        float strength;
        std::vector<Zone> zones; // not stored
    };

    // The engine's wind zones with their pulsed strengths, for one system update.
    void PrepareWindZones(double timeSinceLevelLoad);

    void ReleaseWindZones() { zones.clear(); }

    void Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                ParticleArrays& particles, size_t first, size_t end, float dt) const;

    float multiplier = 1.0f;
    std::vector<Zone> zones; // for one system update; not stored
};

// Limit velocity over lifetime.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(ClampVelocityModule)

    // Dampen into [0, 1]; the four curves' scalars at least 0, their quick curves rebuilt.
    void CheckConsistency();

    void Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                ParticleArrays& particles, size_t first, size_t end) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    float dampen = 1.0f;
};

// Size by speed: scales the drawn size by the speed mapped into "range".
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(SizeBySpeedModule)

    // x lowered to at most y - 0.001.
    void CheckConsistency();

    void Update(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const;

    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};

// Rotation by speed: adds to the angular velocity by the speed mapped into "range".
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(RotationBySpeedModule)

    // y raised to at least x + 0.001.
    void CheckConsistency();

    void Update(ParticleArrays& particles, size_t first, size_t end) const;

    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};

// Colour by speed: tints the drawn colour by the speed mapped into "range".
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(ColorBySpeedModule)

    // x lowered to at most y - 0.001.
    void CheckConsistency();

    void Apply(const ParticleArrays& particles, uint32_t* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
};

// Collision with planes given by transforms, or with the 3D physics world.
class IRaycast;

// What one collision step reads of its module, built afresh for every step so that a module
// changed between steps never applies half old, half new.
struct CollisionParameters
{
    float oneMinusBounce = 0.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeedSquared = 0.0f;
    float particleRadius = 0.01f;
    float oneMinusDampen = 1.0f;
    // The module's cache when its quality is above 0, else none (every particle casts its ray).
    VoxelCollisionCache* cache = nullptr;
    // None without a 3D physics module.
    IRaycast* raycast = nullptr;
    int64_t rayBudget = 0;
    // The first particle that casts a ray this step.
    int64_t rayStart = 0;
    float voxelSize = 0.5f;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    CollisionModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(CollisionModule)

    // Dampen into [0, 1], bounce into [0, 2], energy loss into [0, 1], particle radius at least 0.01.
    void CheckConsistency();

    // The planes of the resolved plane transforms, normalised, in the system's simulation space;
    // kept in the system's playback for one update.
    void PreparePlanes(ParticleSystem& system) const;
    static void ReleasePlanes(ParticleSystem& system);
    // One step's collisions of particles [first, count): detection against the planes or the
    // world's colliders, then the response, the sub-emitters, the events and the deaths.
    void Update(ParticleSystem& system, ParticleArrays& particles, size_t first, float dt);

    // The step's parameters; the ray window starts at `rayStart`.
    CollisionParameters MakeParameters(int64_t rayStart, int64_t rayBudget);
    // Mirrors the position's overshoot past the contact and the total velocity in the plane of
    // normal n: the normal part reversed and scaled by bounce, both scaled by 1 - dampen.
    static void RespondToCollision(const Vector3f& n, const Vector3f& contact, const CollisionParameters& parameters,
                                   Vector3f& position, Vector3f& velocity);

    VoxelCollisionCache& GetCache() { return m_Cache; }

    int32_t type = 0; // 0 planes, 1 world
    PPtr<Transform> planes[kMaxPlanes];
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    BitField collidesWith{0xFFFFFFFFu};
    int32_t quality = 0; // 0 full, 1 budgeted, 2 budgeted with a five-frame period
    float voxelSize = 0.5f;
    bool collisionMessages = false;

private:
    VoxelCollisionCache m_Cache; // never saved; only grows
};

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

// Sub-emitters: systems that emit at the birth, collision and death of this system's particles.
class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlotsPerKind = 2;

    SubModule()
        : ParticleSystemModule(false)
    {
    }

    VORLA_PARTICLE_MODULE(SubModule)

    // The resolved systems of one kind, in slot order, packed from the front; the rest null.
    int GetEmitters(int kind, ParticleSystem* out[kSlotsPerKind]) const;

    int GetBirthEmitters(ParticleSystem* out[kSlotsPerKind]) const { return GetEmitters(kSubEmitterBirth, out); }

    int GetCollisionEmitters(ParticleSystem* out[kSlotsPerKind]) const
    {
        return GetEmitters(kSubEmitterCollision, out);
    }

    int GetDeathEmitters(ParticleSystem* out[kSlotsPerKind]) const { return GetEmitters(kSubEmitterDeath, out); }

    // Births, collisions, deaths, packed from the front of six entries.
    int GetAllSubEmitters(ParticleSystem* out[3 * kSlotsPerKind]) const;
    // 0 for a kind outside 0..2.
    int CountSubEmitters(int kind) const;

    // Birth emission of particles [first, end) of `parent` over the step dt just simulated: each
    // birth snapshot emits while the particle's age at the step's start lies in the child's window
    // after its start delay.
    void EmitFromBirth(ParticleSystem& parent, ParticleArrays& particles, size_t first, size_t end, float dt) const;

    // [kind][slot]
    PPtr<ParticleSystem> emitters[3][kSlotsPerKind];
};

#undef VORLA_PARTICLE_MODULE
