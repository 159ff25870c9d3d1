// The modules' construction, seeding, after-read repairs and sub-emitter lists.
#include "Runtime/Particles/ParticleModules.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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

void ShapeModule::Prepare(ParticleSystem& owner, ObjectUserListNode& meshUser, const ParticleSystemSettings& settings)
{
    meshUser.Clear();
    m_Owner = &owner;
    m_MeshUser = &meshUser;
    m_MeshUsable = true;
    if (Mesh* shapeMesh = GetResolvedMesh())
    {
        shapeMesh->GetUsers().AddUser(meshUser);
    }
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
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
}

void ShapeModule::BuildMeshCache()
{
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    const Mesh* shapeMesh = GetResolvedMesh();
    if (shapeMesh == nullptr || shapeMesh->GetSubMeshCount() == 0)
    {
        return;
    }
    const SubMesh& submesh = shapeMesh->GetSubMesh(0);
    const uint16_t* stored = shapeMesh->GetSubMeshIndexData(0);
    const uint32_t available = GetAvailableIndexCount(submesh, size_t(shapeMesh->GetIndexCount()) * 2);
    const uint32_t vertexCount = shapeMesh->GetVertexCount();
    if (stored == nullptr || vertexCount == 0 ||
        (submesh.topology != kMeshTopologyTriangles && submesh.topology != kMeshTopologyTriangleStrip))
    {
        return;
    }
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (submesh.topology == kMeshTopologyTriangles)
    {
        // Copied bytewise: a submesh read from a file may start at an odd byte.
        indices.resize_uninitialized(available / 3 * 3);
        std::memcpy(indices.data(), stored, indices.size() * sizeof(uint16_t));
    }
    else
    {
        indices.resize_uninitialized(size_t(CountStripTriangles(stored, available)) * 3);
        StripToTriangleList(stored, available, indices.data());
    }
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_initialized(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));
    shapeMesh->ExtractPositions(positions.data());
    dynamic_array<ShapeMeshTriangle> triangles(kMemParticles);
    float total = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const uint16_t a = indices[i];
        const uint16_t b = indices[i + 1];
        const uint16_t c = indices[i + 2];
        // Indices from a file may name vertices the mesh does not have.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
        {
            return;
        }
        const float area = 0.5f * Magnitude(Cross(positions[b] - positions[a], positions[c] - positions[a]));
        triangles.push_back(ShapeMeshTriangle{area, {a, b, c}});
        total += area;
    }
    if (triangles.empty())
    {
        return;
    }
    std::sort(triangles.begin(), triangles.end(),
              [](const ShapeMeshTriangle& x, const ShapeMeshTriangle& y) { return x.area > y.area; });
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    colors.resize_initialized(vertexCount, ColorRGBA32(255, 255, 255, 255));
    shapeMesh->GetColors32(colors.data());
    const MeshChannelPointerConst normals =
        shapeMesh->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    m_Vertices.resize_uninitialized(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        Vector3f normal(0.0f, 0.0f, 0.0f);
        if (normals.pointer != nullptr && normals.stride != 0 &&
            normals.pointer + size_t(i) * normals.stride + 12 <= normals.end)
        {
            std::memcpy(&normal, normals.pointer + size_t(i) * normals.stride, sizeof(Vector3f));
        }
        m_Vertices[i] = ShapeMeshVertex{positions[i], normal, colors[i].GetWord()};
    }
    m_Triangles = triangles;
    m_TotalArea = total;
}

void ShapeModule::ReleaseMesh()
{
    if (m_MeshUser != nullptr)
    {
        m_MeshUser->Clear();
    }
    ClearMesh();
    m_Owner = nullptr;
}

Mesh* ShapeModule::GetResolvedMesh() const
{
    return m_MeshUsable ? dynamic_cast<Mesh*>(DereferenceInstanceID(mesh.GetInstanceID())) : nullptr;
}

namespace
{
// The box of the per-axis ranges, turned by the rotation of `worldToLocal` when asked.
void AxisRangeBox(const float low[3], const float high[3], bool turn, const Matrix4x4f& worldToLocal, MinMaxAABB& box)
{
    MinMaxAABB ranges(Vector3f(low[0], low[1], low[2]), Vector3f(high[0], high[1], high[2]));
    if (turn)
    {
        MinMaxAABB turned;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f point((corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                                 (corner & 4) ? high[2] : low[2]);
            turned.Encapsulate(worldToLocal.MultiplyVector3(point));
        }
        ranges = turned;
    }
    box = ranges;
}
} // namespace

void VelocityModule::GetBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float longestLifetime) const
{
    float low[3];
    float high[3];
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
    {
        axes[k]->GetIntegratedRange(low[k], high[k]);
        low[k] *= longestLifetime;
        high[k] *= longestLifetime;
    }
    AxisRangeBox(low, high, inWorldSpace, worldToLocal, box);
}

void ForceModule::GetBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float longestLifetime) const
{
    float low[3];
    float high[3];
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    const float squared = longestLifetime * longestLifetime;
    for (int k = 0; k < 3; ++k)
    {
        axes[k]->GetDoubleIntegratedRange(low[k], high[k]);
        low[k] *= squared;
        high[k] *= squared;
    }
    AxisRangeBox(low, high, inWorldSpace, worldToLocal, box);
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
