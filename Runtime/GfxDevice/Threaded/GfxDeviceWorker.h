#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class DynamicVBO;
class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedStreamBuffer;
struct ThreadedTextureCombiners;
struct GfxCommandInfo;

// The reading end of the threaded device: it owns the real device and performs each command of
// the stream on it, on its own render thread or (without one) only when the main thread plays a
// display list through it.
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void ReportUnhandledCommand(int lastCommand, int command, ThreadedStreamBuffer& stream);

    virtual int GetThreadProcessor() const { return -1; }

    virtual int GetThreadPriority() const { return 2; }

    // Executes commands from the current stream until Cmd_Quit.
    virtual void RunLoop();

    // Makes and registers the real device of the renderer kind and, when asked, starts the render
    // thread with the device's context. None (and nothing changed) for a kind without a device.
    GfxDevice* Startup(int rendererKind, bool runOnThread, bool ignored);
    // Reads and performs exactly one command.
    void ExecuteCommand(ThreadedStreamBuffer& stream);

    void WaitForReply();
    void WaitForPresent();
    // Returns once the render thread has executed `fence` Cmd_InsertCPUFence commands; the
    // difference is taken signed so the counter may wrap.
    void WaitForCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& out);
    // The whole snapshot the last Cmd_SynchronizeStats took, screen figures and timer included.
    void GetFrameStatsSnapshot(GfxDeviceStats& out);

    // One data block of a command: by address, streamed into m_Scratch (larger than half the
    // ring, outside display lists) or in place.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, int size, bool byPointer);
    void ReleaseScratch();

    GfxDevice* GetDevice() const { return m_Device; }

    bool HasThread() const { return m_Thread != nullptr; }

    const Thread* GetThread() const { return m_Thread.get(); }

    bool IsQuitting() const { return m_Quit.load(std::memory_order_acquire); }

    uint32_t GetCPUFence() const { return m_CPUFence.load(std::memory_order_acquire); }

    int GetCallDepth() const { return m_CallDepth; }

    int GetMaxCallDepth() const { return m_MaxCallDepth; }

    ThreadedStreamBuffer* GetMainStream() const { return m_MainStream; }

    // Plays a list on the calling thread and returns once it and every list it calls have ended.
    // For the main thread while the client does not serialize; the render thread is then idle.
    void CallDisplayListImmediate(ThreadedDisplayList* list);

    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }

    // Takes one present signal when there is one, without waiting.
    bool TryWaitForPresent();

    const dynamic_array<uint8_t>& GetScratch() const { return m_Scratch; }

    // The id executed last in the process, handled or not.
    static uint32_t GetLastCommand();

private:
    static void* RenderThreadFunction(void* userData);
    // Reads what follows the fixed fields of a command whose device work is not done here, so the
    // stream stays in step.
    void SkipTail(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void* const* values);
    void PresentFrame(ThreadedStreamBuffer& stream, const void* const* values);
    // The device work of a command; false for the ids whose execution is not built yet.
    bool ExecuteDeviceCommand(ThreadedStreamBuffer& stream, uint32_t id, const void* const* values);
    // Reads and performs a command whose id was read, for the commands every draw sends (their
    // device work as ExecuteDeviceCommand does it); false, with nothing read, for any other.
    bool ExecuteDrawCommand(ThreadedStreamBuffer& stream, uint32_t id);
    // ExecuteDrawCommand from `id` on while the commands are of that kind, each id stored as the
    // last command once performed; answers the id of the first other command, read, not performed.
    uint32_t ExecuteDrawCommands(ThreadedStreamBuffer& stream, uint32_t id);
    // ExecuteDrawCommand's work, inline in the loop of ExecuteDrawCommands.
    bool PerformDrawCommand(ThreadedStreamBuffer& stream, uint32_t id);
    // The next command's id; 0 (no command) when the stream has reported that it cannot be read.
    static uint32_t ReadCommandId(ThreadedStreamBuffer& stream);
    // ExecuteCommand for every other command, its id read.
    void ExecuteOtherCommand(ThreadedStreamBuffer& stream, uint32_t id);
    void SetStateFromStream(uint32_t id, const void* const* values);
    void SetTextureFromStream(const void* const* values);
    void ApplyPropertiesFromStream(ThreadedStreamBuffer& stream, const void* const* values);
    void SetShadersFromStream(ThreadedStreamBuffer& stream, const void* const* values);
    void DrawBuffersFromStream(ThreadedStreamBuffer& stream, const void* const* values);
    void SynchronizeStats();
    // Reads one chunk and, with a buffer, fills and releases a chunk of it; without one (or when it
    // has no room) the bytes are consumed and dropped so the stream stays in step.
    void DynamicVBOChunk(ThreadedStreamBuffer& stream, DynamicVBO* vbo);
    void DynamicVBODraw(ThreadedStreamBuffer& stream, DynamicVBO* vbo);
    void SetTextureCombiners(ThreadedStreamBuffer& stream, const ThreadedTextureCombiners* record);
    void UpdateComputeConstantBuffers(ThreadedStreamBuffer& stream, int32_t count, uint32_t bindMask);
    void UpdateComputeResources(ThreadedStreamBuffer& stream, int32_t firstCount);
    void SetObjectName(ThreadedStreamBuffer& stream, uint32_t id, const void* const* values);
    // Reads the call's patch values into the list, then makes its bytes the current stream.
    void CallDisplayList(ThreadedStreamBuffer& stream, ThreadedDisplayList* list);
    // Makes the list's bytes the current stream one level deeper; false (reported, the reference
    // dropped) when that would pass the deepest level.
    bool BeginPlayback(ThreadedDisplayList* list);
    void EndDisplayList();
    // Executes the current stream's next command. A playing list's stream that yields no command
    // (its bytes end early or are cut short) ends that list, so the lists around it go on.
    void ExecuteNextCommand();

    dynamic_array<uint8_t> m_Scratch;
    PlatformSemaphore m_PresentSemaphore;
    PlatformSemaphore m_ReplySemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    // Destroyed through the real-device registration, not by this pointer.
    GfxDevice* m_Device = nullptr;
    std::unique_ptr<Thread> m_Thread;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;

    std::vector<GfxThreadStream> m_PlaybackStreams;
    // One reference held per playing level; null when the level is free.
    std::vector<ThreadedDisplayList*> m_PlayingLists;
    int32_t m_CallDepth = 0;
    int32_t m_MaxCallDepth;
    // The id executed last in the process, handled or not.
    static std::atomic<uint32_t> s_LastCommand;
    // Written by the render thread only; the main thread polls it.
    std::atomic<uint32_t> m_CPUFence{0};
    std::atomic<bool> m_Quit{false};
};
