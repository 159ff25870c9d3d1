#pragma once

// The objects an update manager solves: systems, probe sets and cube maps. The host derives its
// own system from CpuSystem to give the kit the memory of a system's outputs.
#include "Platform/GIKit/GIGuid.h"

#include <atomic>
#include <cstdint>

namespace VorlaGI
{
class IGpuTexture;
class IGpuTextureUpdater;
class UpdateManager;
struct SystemState;
struct ProbeSetState;
struct CubeMapState;

// What every solved object has: its name, the environment it sees, and how many more updates it
// takes (-1 keeps it updating, 0 holds it until it is marked for update).
class RadObject
{
public:
    const Guid& GetGuid() const { return m_Guid; }

    const Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

    void SetEnvironmentGuid(const Guid& guid) { m_EnvironmentGuid = guid; }

    int32_t GetRemainingUpdates() const { return m_RemainingUpdates; }

    void SetRemainingUpdates(int32_t count) { m_RemainingUpdates = count < -1 ? -1 : count; }

    // The object takes the next update even when it holds.
    void MarkForUpdate() { m_Marked = true; }

    bool IsMarkedForUpdate() const { return m_Marked; }

    // The host's pointer back to its owner; the kit never changes it.
    void* userData = nullptr;

protected:
    RadObject() = default;
    RadObject(const RadObject&) = delete;
    RadObject& operator=(const RadObject&) = delete;

private:
    friend class UpdateManager;
    friend struct SolverAccess;

    Guid m_Guid;
    Guid m_EnvironmentGuid;
    int32_t m_RemainingUpdates = -1;
    bool m_Marked = false;
    // Handed to the manager by an accepted add; the manager frees it on removal.
    bool m_Owned = false;
};

// The albedo and emission a system's surfaces have, as the host renders them: albedo RGBA8 and
// emission RGBM with the range `emissionScale`, each at the core's albedo texture size. Until a
// system is given one, it uses the albedo and emission its precompute recorded. A cluster takes
// the mean of its texels; without an albedo buffer it keeps its albedo, and without an emission
// buffer (or with a range that is not positive) it sends no light of its own.
struct SystemAlbedoData
{
    uint8_t reserved[8] = {};
    const uint32_t* albedo = nullptr;
    const uint32_t* emission = nullptr;
    float emissionScale = 0.0f;
};

// Output 0 is irradiance (RGBM, kOutputRgbmRange), output 1 directional irradiance (RGBA8: the
// dominant direction of arriving light as 0.5 + 0.5 * xyz, its strength in alpha). The kit asks
// for an output's memory once, on the first update that writes it, writes it row by row at the
// output's pitch, marks what it wrote, then commits.
class CpuSystem : public RadObject
{
public:
    CpuSystem() = default;
    virtual ~CpuSystem();
    // `rowBytes` is the least pitch the kit can write (width x 4). The base gives memory of its own.
    virtual void* RequestOutputMemory(uint32_t rowBytes, int32_t index);
    virtual void* GetOutputMemory(int32_t index) const;
    virtual int32_t GetOutputPitch(int32_t index) const;
    virtual void SetUpdated(int32_t index, uint8_t updated);
    // Called after the outputs of an update were written and marked.
    virtual void CommitUpdatedOutputs();

    static constexpr int32_t kOutputCount = 5;

    // Copies what it needs; the buffers may be reused after the call.
    void SetAlbedoData(const SystemAlbedoData& data);
    // The setter a parameter command hands the system's albedo to.
    static void ApplyAlbedoData(CpuSystem& system, const SystemAlbedoData& data);

    bool GetOutputSize(int32_t* width, int32_t* height) const;
    int32_t GetClusterCount() const;
    // Radiosity and arriving light (before albedo) of a cluster after the last update, RGB.
    bool GetClusterRadiosity(int32_t cluster, float* rgb) const;
    bool GetClusterIrradiance(int32_t cluster, float* rgb) const;

private:
    friend class UpdateManager;
    friend struct SolverAccess;

    SystemState* m_State = nullptr;
    void* m_BaseOutputs[kOutputCount] = {};
    int32_t m_BasePitch[kOutputCount] = {};
};

// Probes write evaluation-ready irradiance terms (constant, x, y, z) per colour channel into the
// host's buffer: 12 floats (48 bytes) per probe with four terms, 3 with one.
class ProbeSet : public RadObject
{
public:
    ProbeSet() = default;
    ~ProbeSet() = default;

    // Whether an update changed the output since the last call; read and cleared in one step.
    bool ExchangeOutputChanged() { return m_OutputChanged.exchange(false, std::memory_order_acq_rel); }

    int32_t GetProbeCount() const;

private:
    friend class UpdateManager;
    friend struct SolverAccess;

    ProbeSetState* m_State = nullptr;
    std::atomic<bool> m_OutputChanged{false};
};

class CubeMap : public RadObject
{
public:
    CubeMap() = default;
    ~CubeMap() = default;

    IGpuTexture* GetTexture() const;
    IGpuTextureUpdater* GetTextureUpdater() const;
    int32_t GetResolution() const;

private:
    friend class UpdateManager;
    friend struct SolverAccess;

    CubeMapState* m_State = nullptr;
};
} // namespace VorlaGI
