#pragma once

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/RadObjects.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Platform/GIKit/tests/GIKitScenes.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VorlaGI
{
// Installs a counting allocator for each test and checks that every kit block went back.
class GIKitTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAllocator(&m_Allocator); }

    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.GetLiveCount(), 0) << "kit blocks left allocated";
        SetAllocator(nullptr);
    }

    CountingAllocator& Allocator() { return m_Allocator; }

    int64_t Live() const { return m_Allocator.GetLiveCount(); }

private:
    CountingAllocator m_Allocator;
};

// A worker group on engine threads, one go and one done semaphore per worker.
IThreadGroup* CreateThreadedTestGroup(int32_t threadCount);

// What a host system saw: the calls in order ("request 0", "updated 1 1", "commit"), and memory
// with a pitch wider than a row, filled with a marker the kit must leave between rows. Systems of one manager may be
// solved on different workers at once, so the record is locked.
struct SystemCalls
{
    void Add(const std::string& call);

    Mutex lock;
    std::vector<std::string> calls;
};

class RecordingSystem : public CpuSystem
{
public:
    static constexpr uint8_t kMarker = 0xCD;
    static constexpr int32_t kExtraPitch = 12;

    explicit RecordingSystem(SystemCalls* calls)
        : m_Calls(calls)
    {
    }

    ~RecordingSystem() override;
    void* RequestOutputMemory(uint32_t rowBytes, int32_t index) override;
    void* GetOutputMemory(int32_t index) const override;
    int32_t GetOutputPitch(int32_t index) const override;
    void SetUpdated(int32_t index, uint8_t updated) override;
    void CommitUpdatedOutputs() override;

    const uint8_t* Memory(int32_t index) const { return static_cast<const uint8_t*>(m_Memory[index]); }

    size_t MemoryBytes(int32_t index) const { return m_Bytes[index]; }

private:
    SystemCalls* m_Calls;
    void* m_Memory[kOutputCount] = {};
    size_t m_Bytes[kOutputCount] = {};
    int32_t m_Pitch[kOutputCount] = {};
};

// A manager whose systems are RecordingSystems reporting to `calls`.
class RecordingManager : public UpdateManager
{
public:
    RecordingManager(const UpdateManagerProperties& properties, SystemCalls* calls)
        : UpdateManager(properties)
        , m_Calls(calls)
    {
    }

    static RecordingManager* Create(const UpdateManagerProperties& properties, SystemCalls* calls);

protected:
    CpuSystem* CreateSystemObject() override;

private:
    SystemCalls* m_Calls;
};

// Textures in CPU memory that count their uploads; only the cube-map operation answers a texture
// unless `withSystemTextures` is set.
class TestTextureAllocator : public IGpuTextureAllocator
{
public:
    explicit TestTextureAllocator(bool cubeMaps = true, bool withSystemTextures = false)
        : m_CubeMaps(cubeMaps)
        , m_SystemTextures(withSystemTextures)
    {
    }

    IGpuTexture* CreateIrradianceTexture(int32_t width, int32_t height, uint32_t tag) override;
    IGpuTexture* CreateDirectionalIrradianceTexture(int32_t width, int32_t height, uint32_t tag) override;
    IGpuTexture* CreateCubeMapTexture(int32_t resolution, uint32_t tag) override;

    IGpuTexture* CreateProbeVolumeTexture(int32_t, int32_t, int32_t, uint32_t) override { return nullptr; }

    struct Texture;
    // The textures made so far, alive or not (their records outlive them).
    std::vector<std::shared_ptr<Texture>> textures;

private:
    IGpuTexture* Make(int32_t width, int32_t height, int32_t faces, uint32_t tag);

    bool m_CubeMaps;
    bool m_SystemTextures;
};

struct TestTextureAllocator::Texture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> faces;
    int32_t uploads = 0;
    bool released = false;
};

// Everything precomputed for a scene, owned.
PrecomputeOutput PrecomputeOrFail(const PrecomputeScene& scene, const PrecomputeSettings& settings = {});

// A white directional light shining along `direction`.
InputLight DirectionalLight(const Vector3f& direction, float intensity = 1.0f);

// Allocates and adds every system of the output (directional output on), then flushes.
std::vector<CpuSystem*> AddSystems(UpdateManager& manager, const PrecomputeOutput& output);

// Queue the environment Guid for an object by parameter command.
void SetSystemEnvironment(UpdateManager& manager, const Guid& system, const Guid& environment);
void SetProbeSetEnvironment(UpdateManager& manager, const Guid& probeSet, const Guid& environment);
void SetCubeMapEnvironment(UpdateManager& manager, const Guid& cubeMap, const Guid& environment);

// A uniform environment of the given radiance, resolution 8.
std::vector<float> UniformEnvironment(float radiance);
} // namespace VorlaGI
