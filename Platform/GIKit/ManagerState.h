#pragma once

// The update manager's insides, shared by its commands and its solver tasks.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"

#include <utility>

namespace VorlaGI
{
// The latest radiosity of a system another object reads from, with its cluster count; null
// radiosity when that system is not present.
struct SourceSlot
{
    const float* radiosity = nullptr;
    uint32_t clusterCount = 0;
};

struct SystemState
{
    SystemCoreView core;
    InputWorkspaceView workspace;
    VisibilityView visibility;
    bool directional = false;
    int32_t width = 0;
    int32_t height = 0;
    // Three floats per cluster each.
    KitVector<float> radiosity;
    KitVector<float> previous;
    KitVector<float> irradiance;
    KitVector<float> direction;
    KitVector<float> albedo;
    KitVector<float> emission;
    KitVector<uint32_t> pointsInCluster;
    // Four floats per sample point.
    KitVector<float> pointLighting;
    // The last texels written, per output.
    KitVector<uint32_t> encoded[2];
    KitVector<uint32_t> scratch;
    KitVector<SourceSlot> sources;
    bool written[2] = {false, false};
    bool requested[2] = {false, false};
    IGpuTexture* gpu[2] = {nullptr, nullptr};
    bool updated[2] = {false, false};
    bool upload[2] = {false, false};
    bool solved = false;
};

struct ProbeSetState
{
    ProbeSetView core;
    int32_t firstProbe = 0;
    const uint8_t* mask = nullptr;
    int32_t coefficients = 4;
    float* output = nullptr;
    KitVector<SourceSlot> sources;
};

struct CubeMapState
{
    CubeMapView core;
    IGpuTexture* texture = nullptr;
    bool rgbm = true;
    Matrix4x4f transform;
    KitVector<uint32_t> encoded;
    KitVector<SourceSlot> sources;
    bool written = false;
    bool upload = false;
};

struct LightRecord
{
    Guid guid;
    InputLight light;
    FalloffTable falloff;
};

struct EnvironmentState
{
    bool present = false;
    Guid guid;
    int32_t resolution = 0;
    KitVector<float> texels;
    // Evaluation-ready irradiance (constant, x, y, z) per channel.
    float irradiance[3][4] = {};
    // Mean radiance of each face, RGB.
    float faceRadiance[6][3] = {};
};

enum class CommandKind : uint8_t
{
    AddSystem,
    AddProbeSet,
    AddCubeMap,
    RemoveSystem,
    RemoveProbeSet,
    RemoveCubeMap,
    MarkAll,
    SetAllRemaining,
    UpdateLight,
    RemoveLight,
    UpdateEnvironment,
    RemoveEnvironment,
    SetSystemGuid,
    SetSystemAlbedo,
    SetProbeSetGuid,
    SetCubeMapGuid,
    CopyInputLighting,
    SetWorkerProperties,
};

struct Command
{
    CommandKind kind = CommandKind::MarkAll;
    Guid guid;
    void* object = nullptr;
    int32_t value = 0;
    bool keep = false;
    Guid guidValue;
    SystemAlbedoData albedo;
    SystemGuidSetter systemGuidSetter = nullptr;
    SystemAlbedoSetter systemAlbedoSetter = nullptr;
    ProbeSetGuidSetter probeSetGuidSetter = nullptr;
    CubeMapGuidSetter cubeMapGuidSetter = nullptr;
    LightRecord light;
    // A kit block of the environment's texels; the command frees it unless it moves it on.
    float* texels = nullptr;
    CopyInputLightingBufferInfo copy;
    UpdateManagerWorkerProperties worker;
};

template <class T>
using Registry = KitVector<std::pair<Guid, T*>>;

struct ManagerState
{
    UpdateManagerProperties properties;
    UpdateManagerWorkerProperties worker;
    KitVector<Command> commands;
    Registry<CpuSystem> systems;
    Registry<ProbeSet> probeSets;
    Registry<CubeMap> cubeMaps;
    KitVector<LightRecord> lights;
    EnvironmentState environment;
    UpdateManagerStatistics statistics;
    uint32_t nextTag = 1;
};

// The objects' private parts, for the manager and the solver.
struct SolverAccess
{
    static SystemState*& State(CpuSystem& system) { return system.m_State; }

    static ProbeSetState*& State(ProbeSet& probeSet) { return probeSet.m_State; }

    static CubeMapState*& State(CubeMap& cubeMap) { return cubeMap.m_State; }

    static void SetGuid(RadObject& object, const Guid& guid) { object.m_Guid = guid; }

    static bool& Owned(RadObject& object) { return object.m_Owned; }

    static bool& Marked(RadObject& object) { return object.m_Marked; }

    static int32_t& Remaining(RadObject& object) { return object.m_RemainingUpdates; }

    static void NoteOutputChanged(ProbeSet& probeSet)
    {
        probeSet.m_OutputChanged.store(true, std::memory_order_release);
    }
};

// What one update's tasks read; nothing in it changes while they run.
struct SolveContext
{
    const ManagerState* manager = nullptr;
    bool useEnvironment = false;
};

// Bring the object's view of its sources up to date (before a batch, on the calling thread).
void ResolveSources(const ManagerState& manager, SystemState& state);
void ResolveSources(const ManagerState& manager, ProbeSetState& state);
void ResolveSources(const ManagerState& manager, CubeMapState& state);

// One bounce of a system into its `radiosity`, and its outputs; run on a worker.
void SolveSystem(const SolveContext& context, CpuSystem& system);
void SolveProbeSet(const SolveContext& context, ProbeSet& probeSet);
void SolveCubeMap(const SolveContext& context, CubeMap& cubeMap);

// The environment's derived terms, from its texels.
void PrepareEnvironment(EnvironmentState& environment);
// The environment's radiance in a direction (RGB); zero without one.
void EnvironmentRadiance(const EnvironmentState& environment, const Vector3f& direction, float* rgb);
} // namespace VorlaGI
