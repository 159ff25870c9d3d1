/*
 * Gives the kit's tests real worker threads, a host that logs what is asked of it, textures kept
 * in plain memory and short builders for common inputs. A batch goes out through one go semaphore
 * per worker and comes back through one done semaphore per worker, so StartWorkers has to run
 * before ExecuteBatch. Systems made by one manager write to one shared, locked call log. A texture
 * handle owns its updater, while the pixel record is shared with the allocator, so a test can
 * still read upload counts after the handle is released.
 */
#include "Platform/GIKit/tests/GIKitTestSupport.h"

#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace VorlaGI
{
namespace
{
class ThreadedTestGroup : public IThreadGroup
{
public:
    // The vector gets its full size here and is not resized later, because running threads hold
    // pointers to its elements.
    explicit ThreadedTestGroup(int32_t threadCount)
        : m_Workers(size_t(threadCount))
    {
    }

    void Release() override { delete this; }

    void StartWorkers() override
    {
        // Stopping first lets a second start replace the threads instead of dropping ones still
        // running.
        StopWorkers();
        for (Worker& worker : m_Workers)
        {
            // The thread object is stored before Run because Loop reads it through the worker to
            // check for quit.
            worker.thread = std::make_unique<Thread>();
            worker.item = nullptr;
            worker.thread->SetName("GIKitTestWorker");
            worker.thread->Run(&Loop, &worker);
        }
    }

    void StopWorkers() override
    {
        for (Worker& worker : m_Workers)
        {
            if (worker.thread != nullptr)
            {
                // Quit is set before the wake-up so that the woken worker sees it and returns; the
                // other way round it could miss the quit, go back to waiting and leave the join
                // hanging.
                worker.thread->SignalQuit();
                worker.go.Signal();
                worker.thread->WaitForExit(true);
                worker.thread.reset();
            }
        }
    }

    int32_t GetThreadCount() const override { return int32_t(m_Workers.size()); }

    // Hands items[i] to worker i and returns when all have finished. The array needs at least
    // GetThreadCount() entries, and without running workers the wait would not end.
    void ExecuteBatch(const WorkItem* items) override
    {
        for (size_t i = 0; i < m_Workers.size(); ++i)
        {
            m_Workers[i].item = &items[i];
            m_Workers[i].go.Signal();
        }
        for (Worker& worker : m_Workers)
        {
            worker.done.WaitForSignal();
        }
    }

private:
    struct Worker
    {
        std::unique_ptr<Thread> thread;
        const WorkItem* item = nullptr;
        PlatformSemaphore go;
        PlatformSemaphore done;
    };

    // Private, so a group ends through Release; the threads are joined before the semaphores they
    // wait on are destroyed.
    ~ThreadedTestGroup() override { StopWorkers(); }

    static void* Loop(void* data)
    {
        Worker& worker = *static_cast<Worker*>(data);
        for (;;)
        {
            worker.go.WaitForSignal();
            if (worker.thread->IsQuitSignaled())
            {
                return nullptr;
            }
            if (worker.item != nullptr)
            {
                RunWorkItem(*worker.item);
            }
            // Cleared before done is signalled, since after that the caller may already be storing
            // the next batch's item.
            worker.item = nullptr;
            worker.done.Signal();
        }
    }

    std::vector<Worker> m_Workers;
};

struct TestUpdater : IGpuTextureUpdater
{
    std::shared_ptr<TestTextureAllocator::Texture> texture;
    uint32_t tag = 0;

    void Release() override { delete this; }

    void* GetFacePointer(int32_t face) override
    {
        return face >= 0 && size_t(face) < texture->faces.size() ? texture->faces[size_t(face)].data() : nullptr;
    }

    int32_t GetRowByteCount() const override { return texture->width * 4; }

    int32_t GetSlicePitch() const override { return -1; }

    int32_t GetMipCount() const override { return 1; }

    void Upload() override { ++texture->uploads; }

    void BeginWrite() override {}

    void EndWrite() override {}

    void DiscardContents() override {}

    bool HasTag(uint32_t value) const override { return value == tag; }
};

struct TestTexture : IGpuTexture
{
    TestUpdater* updater = nullptr;

    void Release() override { delete this; }

    ~TestTexture() override
    {
        // The record is reached through the updater, so it is marked before Release deletes the
        // updater.
        updater->texture->released = true;
        updater->Release();
    }

    IGpuTextureUpdater* GetUpdater() override { return updater; }
};
} // namespace

IThreadGroup* CreateThreadedTestGroup(int32_t threadCount)
{
    return new ThreadedTestGroup(threadCount);
}

void SystemCalls::Add(const std::string& call)
{
    lock.Lock();
    calls.push_back(call);
    lock.Unlock();
}

RecordingSystem::~RecordingSystem()
{
    for (void* memory : m_Memory)
    {
        KitFree(memory);
    }
}

// Logs each request, then allocates on the first one that finds an output size; later requests get
// that same block, whatever row size they pass. Without a size the answer is null.
void* RecordingSystem::RequestOutputMemory(uint32_t rowBytes, int32_t index)
{
    m_Calls->Add("request " + std::to_string(index));
    int32_t width = 0;
    int32_t height = 0;
    if (m_Memory[index] != nullptr || !GetOutputSize(&width, &height))
    {
        return m_Memory[index];
    }
    // With 32-byte rows and 4 lines the pitch is 44 and the block 176 bytes, 12 of them after each
    // row left for the marker check.
    m_Pitch[index] = int32_t(rowBytes) + kExtraPitch;
    m_Bytes[index] = size_t(m_Pitch[index]) * size_t(height);
    m_Memory[index] = KitAlloc(m_Bytes[index]);
    std::memset(m_Memory[index], kMarker, m_Bytes[index]);
    return m_Memory[index];
}

void* RecordingSystem::GetOutputMemory(int32_t index) const
{
    return m_Memory[index];
}

int32_t RecordingSystem::GetOutputPitch(int32_t index) const
{
    return m_Pitch[index];
}

void RecordingSystem::SetUpdated(int32_t index, uint8_t updated)
{
    m_Calls->Add("updated " + std::to_string(index) + " " + std::to_string(updated));
}

void RecordingSystem::CommitUpdatedOutputs()
{
    m_Calls->Add("commit");
}

RecordingManager* RecordingManager::Create(const UpdateManagerProperties& properties, SystemCalls* calls)
{
    void* memory = KitAlloc(sizeof(RecordingManager));
    return memory != nullptr ? ::new (memory) RecordingManager(properties, calls) : nullptr;
}

CpuSystem* RecordingManager::CreateSystemObject()
{
    return KitNew<RecordingSystem>(m_Calls);
}

IGpuTexture* TestTextureAllocator::Make(int32_t width, int32_t height, int32_t faces, uint32_t tag)
{
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    // Zeroed, four bytes a texel: an 8 by 8 cube map gets six faces of 256 bytes.
    texture->faces.assign(size_t(faces), std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0));
    textures.push_back(texture);
    auto* updater = new TestUpdater();
    updater->texture = texture;
    updater->tag = tag;
    auto* handle = new TestTexture();
    handle->updater = updater;
    return handle;
}

IGpuTexture* TestTextureAllocator::CreateIrradianceTexture(int32_t width, int32_t height, uint32_t tag)
{
    return m_SystemTextures ? Make(width, height, 1, tag) : nullptr;
}

IGpuTexture* TestTextureAllocator::CreateDirectionalIrradianceTexture(int32_t width, int32_t height, uint32_t tag)
{
    return m_SystemTextures ? Make(width, height, 1, tag) : nullptr;
}

IGpuTexture* TestTextureAllocator::CreateCubeMapTexture(int32_t resolution, uint32_t tag)
{
    return m_CubeMaps ? Make(resolution, resolution, 6, tag) : nullptr;
}

PrecomputeOutput PrecomputeOrFail(const PrecomputeScene& scene, const PrecomputeSettings& settings)
{
    PrecomputeOutput output;
    // EXPECT, since ASSERT does not compile in a function that returns a value; after a failure
    // the caller goes on with whatever output holds.
    EXPECT_TRUE(Precompute(scene, settings, output));
    return output;
}

InputLight DirectionalLight(const Vector3f& direction, float intensity)
{
    InputLight light;
    light.type = kInputLightDirectional;
    light.direction = Vector4f(direction.x, direction.y, direction.z, 0.0f);
    light.colour = Vector4f(intensity, intensity, intensity, 1.0f);
    return light;
}

std::vector<CpuSystem*> AddSystems(UpdateManager& manager, const PrecomputeOutput& output)
{
    std::vector<CpuSystem*> systems;
    for (const PrecomputedSystem& made : output.systems)
    {
        CpuSystem* system = manager.AllocateSystem(made.core, made.workspace, made.visibility, 1);
        EXPECT_NE(system, nullptr);
        EXPECT_TRUE(manager.EnqueueAddSystem(system));
        systems.push_back(system);
    }
    manager.Flush();
    return systems;
}

void SetSystemEnvironment(UpdateManager& manager, const Guid& system, const Guid& environment)
{
    // Unlike AddSystems this does not flush, so the caller has to flush before relying on the new
    // value.
    manager.EnqueueSetParameter(
        system, SystemGuidSetter([](CpuSystem& object, const Guid& value) { object.SetEnvironmentGuid(value); }),
        environment);
}

void SetProbeSetEnvironment(UpdateManager& manager, const Guid& probeSet, const Guid& environment)
{
    manager.EnqueueSetParameter(
        probeSet, ProbeSetGuidSetter([](ProbeSet& object, const Guid& value) { object.SetEnvironmentGuid(value); }),
        environment);
}

void SetCubeMapEnvironment(UpdateManager& manager, const Guid& cubeMap, const Guid& environment)
{
    manager.EnqueueSetParameter(
        cubeMap, CubeMapGuidSetter([](CubeMap& object, const Guid& value) { object.SetEnvironmentGuid(value); }),
        environment);
}

std::vector<float> UniformEnvironment(float radiance)
{
    // Six faces of 8 by 8 RGBA texels make 1536 floats; the loop then sets indices 3, 7, 11 and so
    // on to 1, which keeps radiance out of alpha.
    std::vector<float> texels(6 * 8 * 8 * 4, radiance);
    for (size_t i = 3; i < texels.size(); i += 4)
    {
        texels[i] = 1.0f;
    }
    return texels;
}
} // namespace VorlaGI
