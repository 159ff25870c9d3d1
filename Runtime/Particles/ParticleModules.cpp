// The modules' construction, seeding, after-read repairs and sub-emitter lists.
#include "Runtime/Particles/ParticleModules.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<uint32_t> g_ParticleSeedCounter{4919};

uint32_t SeedOf(const ParticleSystemSettings& settings)
{
    return settings.randomSeed != 0 ? settings.randomSeed : NextParticleSeed();
}

void ClampScalar(MinMaxCurve& curve, float low, float high)
{
    curve.SetScalar(ClampParticleValue(curve.GetScalar(), low, high));
}

template <class T>
T ClampIndex(T value, T low, T high)
{
    return std::clamp(value, low, high);
}
} // namespace

uint32_t NextParticleSeed()
{
    return g_ParticleSeedCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

InitialModule::InitialModule()
    : ParticleSystemModule(true)
{
}

void InitialModule::CheckConsistency()
{
    ClampScalar(startLifetime, 0.05f, 100000.0f);
    startSize.SetScalar(AtLeastParticleValue(startSize.GetScalar(), 0.0f));
    maxNumParticles = std::max(maxNumParticles, 0);
}

void InitialModule::ResetSeed(const ParticleSystemSettings& settings)
{
    random.SetSeed(SeedOf(settings));
}

EmissionModule::EmissionModule()
    : ParticleSystemModule(true)
{
}

void EmissionModule::CheckConsistency()
{
    rate.SetScalar(AtLeastParticleValue(rate.GetScalar(), 0.0f));
    for (int i = 0; i < GetBurstCount(); ++i)
    {
        burstTimes[i] = AtLeastParticleValue(burstTimes[i], 0.0f);
    }
}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true)
{
}

void ShapeModule::CheckConsistency()
{
    type = ClampIndex<int32_t>(type, 0, kShapeTypeCount - 1);
    radius = AtLeastParticleValue(radius, 0.01f);
    angle = ClampParticleValue(angle, 0.0f, 90.0f);
    length = AtLeastParticleValue(length, 0.0f);
    boxX = AtLeastParticleValue(boxX, 0.0f);
    boxY = AtLeastParticleValue(boxY, 0.0f);
    boxZ = AtLeastParticleValue(boxZ, 0.0f);
    arc = ClampParticleValue(arc, 0.0f, 360.0f);
    placementMode = ClampIndex<int32_t>(placementMode, kPlaceOnVertices, kPlaceOnTriangles);
}

void ShapeModule::Prepare(ParticleSystem& owner, const ParticleSystemSettings& settings)
{
    m_Owner = &owner;
    BuildMeshCache();
    Reseed(settings);
}

void ShapeModule::Reseed(const ParticleSystemSettings& settings)
{
    m_Random.SetSeed(SeedOf(settings));
}

void ShapeModule::ClearMesh()
{
    m_MeshUsable = false;
}

void ShapeModule::BuildMeshCache()
{
    m_MeshUsable = mesh.GetInstanceID() != 0;
}

void ShapeModule::ReleaseMesh()
{
    m_MeshUsable = false;
    m_Owner = nullptr;
}

Mesh* ShapeModule::GetResolvedMesh() const
{
    return m_MeshUsable ? dynamic_cast<Mesh*>(DereferenceInstanceID(mesh.GetInstanceID())) : nullptr;
}

void UVModule::CheckConsistency()
{
    animationType = ClampIndex<int32_t>(animationType, 0, 1);
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    // Truncation of a value past the int range (or NaN) is undefined, so those become 1 too.
    cycles = cycles >= 2.0f && cycles < 2147483648.0f ? std::trunc(cycles) : 1.0f;
    rowIndex = ClampIndex<int32_t>(rowIndex, 0, tilesY - 1);
    ClampScalar(frameOverTime, 0.0f, 1.0f);
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampParticleValue(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        curve->SetScalar(AtLeastParticleValue(curve->GetScalar(), 0.0f));
    }
}

void SizeBySpeedModule::CheckConsistency()
{
    range.x = std::min(range.x, range.y - 0.001f);
}

void RotationBySpeedModule::CheckConsistency()
{
    range.y = std::max(range.y, range.x + 0.001f);
}

void ColorBySpeedModule::CheckConsistency()
{
    range.x = std::min(range.x, range.y - 0.001f);
}

void CollisionModule::CheckConsistency()
{
    dampen = ClampParticleValue(dampen, 0.0f, 1.0f);
    bounce = ClampParticleValue(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampParticleValue(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = AtLeastParticleValue(particleRadius, 0.01f);
}

int SubModule::GetEmitters(int kind, ParticleSystem* out[kSlotsPerKind]) const
{
    int count = 0;
    for (int slot = 0; slot < kSlotsPerKind; ++slot)
    {
        out[slot] = nullptr;
    }
    if (kind < 0 || kind > kSubEmitterDeath)
    {
        return 0;
    }
    for (int slot = 0; slot < kSlotsPerKind; ++slot)
    {
        if (auto* system = dynamic_cast<ParticleSystem*>(DereferenceInstanceID(emitters[kind][slot].GetInstanceID())))
        {
            out[count++] = system;
        }
    }
    return count;
}

int SubModule::GetAllSubEmitters(ParticleSystem* out[3 * kSlotsPerKind]) const
{
    int count = 0;
    for (int i = 0; i < 3 * kSlotsPerKind; ++i)
    {
        out[i] = nullptr;
    }
    for (int kind = kSubEmitterBirth; kind <= kSubEmitterDeath; ++kind)
    {
        ParticleSystem* systems[kSlotsPerKind];
        const int found = GetEmitters(kind, systems);
        for (int i = 0; i < found; ++i)
        {
            out[count++] = systems[i];
        }
    }
    return count;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* systems[kSlotsPerKind];
    return GetEmitters(kind, systems);
}
