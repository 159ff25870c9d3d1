#pragma once

// The update manager: it owns the systems, probe sets and cube maps it was given, and solves one
// light bounce of each per update on the host's thread group. Every change is a command, queued
// and carried out in call order at the next update or flush, on the calling thread. Results do not
// depend on the number of workers: tasks are per object and every sum runs in a fixed order.
#include "Platform/GIKit/GIGuid.h"
#include "Platform/GIKit/InputLight.h"
#include "Platform/GIKit/RadObjects.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

namespace VorlaGI
{
class IGpuTextureAllocator;
class IThreadGroup;
struct InputWorkspace;
struct RadCubeMapCore;
struct RadProbeSetCore;
struct RadSystemCore;
struct VisibilityData;
struct ManagerState;

// Refused by SetWorkerProperties unless every value is finite and in range.
struct UpdateManagerWorkerProperties
{
    // 1: one bounce per update; no other mode is known.
    int32_t solverMode = 1;
    // Scales the bounced share of the outputs (not the bounce itself).
    float indirectOutputScale = 1.0f;
    // Scales the light carried from one bounce to the next; 0 to 1.
    float bounceScale = 1.0f;
    float reservedA = 0.0f;
    // An output is written again only when some texel moved by at least this many 8-bit steps.
    float temporalCoherenceThreshold = 0.0f;
    float reservedB = 0.0f;
    // Scales the environment's light.
    float environmentScale = 1.0f;
    uint8_t freezeOutputs = 0;
    uint8_t ignoreEnvironment = 0;
    uint8_t solveSystems = 1;
    uint8_t solveProbeSets = 1;
    uint8_t solveCubeMaps = 1;
    uint8_t reservedFlag = 0;
};

struct UpdateManagerProperties
{
    // Null: systems write only CPU outputs and cube maps are refused.
    IGpuTextureAllocator* textureAllocator = nullptr;
    // The manager takes the group: it starts the workers, and stops and releases the group when it
    // is released. Null runs every task on the calling thread.
    IThreadGroup* threadGroup = nullptr;
    UpdateManagerWorkerProperties workerProperties;
};

// Copies the lighting of a system's sample points (four floats each, as the last update found it)
// into the host's buffer; `written` receives the number of points copied.
struct CopyInputLightingBufferInfo
{
    Guid system;
    float* destination = nullptr;
    int32_t capacity = 0;
    int32_t* written = nullptr;
};

struct UpdateManagerStatistics
{
    int64_t commandsCarriedOut = 0;
    // Commands naming a Guid that was not present; they did nothing.
    int64_t commandsForMissingObjects = 0;
    int64_t updates = 0;
};

using SystemGuidSetter = void (*)(CpuSystem& system, const Guid& value);
using SystemAlbedoSetter = void (*)(CpuSystem& system, const SystemAlbedoData& value);
using ProbeSetGuidSetter = void (*)(ProbeSet& probeSet, const Guid& value);
using CubeMapGuidSetter = void (*)(CubeMap& cubeMap, const Guid& value);

class UpdateManager
{
public:
    // Build it in kit memory (CreateUpdateManager, or KitAlloc and placement new for a subclass):
    // Release frees it there.
    explicit UpdateManager(const UpdateManagerProperties& properties);
    virtual ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Carries out the queued commands, then solves one bounce. A subclass may run this unchanged.
    virtual void Update();

    // Frees every object, stops and releases the thread group, then the manager.
    void Release();

    // Null for unusable or mismatched data; nothing is then left allocated. The workspace and the
    // visibility data may be null (no direct light, no shadows); `directionalOutput` 1 asks for
    // output 1 too. The data must outlive the object.
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                              const VisibilityData* visibility, int32_t directionalOutput);
    // Probes from `firstProbe` on are written to `output` (one entry per probe of the core, the
    // first `firstProbe` untouched); `probeMask`, when given, has a byte per probe, 0 to skip it.
    // `coefficients` is 1 or 4 per colour channel.
    ProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t firstProbe, const uint8_t* probeMask,
                               int32_t coefficients, float* output);
    // Null when the texture allocator (this one, or else the manager's) gives no cube-map texture.
    // `rgbm` 1 writes RGBM texels, 0 plain clamped RGBA8; `transform` turns the directions that see
    // the environment.
    CubeMap* AllocateCubeMap(const RadCubeMapCore* core, IGpuTextureAllocator* textureAllocator, int32_t rgbm,
                             const Matrix4x4f& transform);
    // Frees an object that was never added (or was removed and kept).
    void ReleaseSystem(CpuSystem* system);
    void ReleaseProbeSet(ProbeSet* probeSet);
    void ReleaseCubeMap(CubeMap* cubeMap);

    // False for null or for an object already handed over; the manager then owns the object.
    bool EnqueueAddSystem(CpuSystem* system);
    bool EnqueueAddProbeSet(ProbeSet* probeSet);
    bool EnqueueAddCubeMap(CubeMap* cubeMap);
    // The object is freed when the removal is carried out, unless `keepObject` hands it back to
    // the caller (who releases it later).
    void EnqueueRemoveSystem(const Guid& guid, bool keepObject);
    void EnqueueRemoveProbeSet(const Guid& guid, bool keepObject);
    void EnqueueRemoveCubeMap(const Guid& guid, bool keepObject);
    // Carries out the queued commands now.
    void Flush();

    // Whether an object of that name has been added (as carried out so far).
    bool HasSystem(const Guid& guid) const;
    bool HasProbeSet(const Guid& guid) const;
    bool HasCubeMap(const Guid& guid) const;
    CpuSystem* FindSystem(const Guid& guid) const;
    ProbeSet* FindProbeSet(const Guid& guid) const;
    CubeMap* FindCubeMap(const Guid& guid) const;

    bool SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void EnqueueMarkAllForUpdate();
    void EnqueueSetAllRemainingUpdates(int32_t count);

    void EnqueueUpdateLight(const Guid& guid, const InputLight& light);
    void EnqueueRemoveLight(const Guid& guid);
    // `texels`: 6 faces (+X, -X, +Y, -Y, +Z, -Z) of resolution x resolution RGBA floats, copied.
    void EnqueueUpdateEnvironment(const Guid& guid, int32_t resolution, const float* texels);
    void EnqueueRemoveEnvironment(const Guid& guid);

    void EnqueueSetParameter(const Guid& system, SystemGuidSetter setter, const Guid& value);
    void EnqueueSetParameter(const Guid& system, SystemAlbedoSetter setter, const SystemAlbedoData& value);
    void EnqueueSetParameter(const Guid& probeSet, ProbeSetGuidSetter setter, const Guid& value);
    void EnqueueSetParameter(const Guid& cubeMap, CubeMapGuidSetter setter, const Guid& value);
    void EnqueueCopyInputLighting(const CopyInputLightingBufferInfo& info);

    const UpdateManagerStatistics& GetStatistics() const;
    const UpdateManagerWorkerProperties& GetWorkerProperties() const;

protected:
    // Makes the system object AllocateSystem fills; a subclass returns its own, built in kit memory.
    virtual CpuSystem* CreateSystemObject();

private:
    ManagerState* m_State = nullptr;
};

// Null without an allocator.
UpdateManager* CreateUpdateManager(const UpdateManagerProperties& properties);
} // namespace VorlaGI
