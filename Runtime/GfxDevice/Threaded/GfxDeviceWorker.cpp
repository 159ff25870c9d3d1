/*
 * Takes graphics commands out of a ring stream and performs them on the real device, normally on a
 * render thread of its own. Startup makes the device and hands its context to that thread, whose
 * loop tries the commands a draw sends first and passes other ids to a path driven by the command
 * table. Fences, presents, quitting and context ownership are settled here, while the rest goes to
 * ExecuteDeviceCommand. A payload that is not executed is still consumed, because the next id is
 * expected right behind it. Other threads follow progress through two semaphores, a fence counter
 * and a copy of the stats kept under a mutex.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// Bytes, or nine 32-bit words, that follow a present whose rectangle bit is set.
constexpr size_t kRectangleRecordSize = 36;
} // namespace

// Loaded and stored with relaxed ordering throughout: it is a lone number, and no other data is
// published through it.
std::atomic<uint32_t> GfxDeviceWorker::s_LastCommand{0};

// Makes one playback stream and one list slot for each nesting level up front, with the slots null
// because no list is playing yet.
GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* mainStream)
    : m_Scratch(kMemDynamicArray)
    , m_CurrentStream(mainStream)
    , m_MainStream(mainStream)
    , m_MaxCallDepth(maxCallDepth)
{
    m_PlaybackStreams.reserve(size_t(maxCallDepth));
    for (int i = 0; i < maxCallDepth; ++i)
    {
        m_PlaybackStreams.push_back(NewGfxThreadStream(64));
    }
    m_PlayingLists.assign(size_t(maxCallDepth), nullptr);
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread)
    {
        // The thread uses m_Device, so it has to be gone before the device is destroyed. RunLoop
        // returns only once m_Quit is set, which Cmd_Quit does, so that command must reach the
        // stream before this wait can end.
        m_Thread->WaitForExit(true);
        m_Thread.reset();
    }
    if (m_Device != nullptr)
    {
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    return s_LastCommand.load(std::memory_order_relaxed);
}

GfxDevice* GfxDeviceWorker::Startup(int rendererKind, bool runOnThread, bool /*ignored*/)
{
    GfxDevice* device = CreateRealGfxDevice(rendererKind);
    if (device == nullptr)
    {
        return nullptr;
    }
    // Set before the thread is started, because RenderThreadFunction uses m_Device in its first
    // statement.
    m_Device = device;
    SetRealGfxDevice(device);
    if (runOnThread)
    {
        m_Thread = std::make_unique<Thread>();
        m_Thread->SetName("VorlaGfxDeviceWorker");
        // The native context must be free before the render thread takes it.
        m_Device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxDeviceWorker::RenderThreadFunction, this, 0, GetThreadProcessor());
        m_Thread->SetPriority(GetThreadPriority());
    }
    return device;
}

// Takes over the context that Startup released, then stays in RunLoop until quitting. The context
// has to be acquired before the loop, since the commands call the device straight away.
void* GfxDeviceWorker::RenderThreadFunction(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_Device->AcquireThreadOwnership();
    // The real device must derive from GfxThreadableDevice, as static_cast does not check it.
    static_cast<GfxThreadableDevice*>(worker->m_Device)->NotifyThreadChange(true);
    worker->RunLoop();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    // This same thread sets m_Quit while performing Cmd_Quit, so a relaxed load is enough here.
    // IsQuitting, meant for other threads, loads with acquire.
    while (!m_Quit.load(std::memory_order_relaxed))
    {
        // Commands go one at a time inside a display list, where ExecuteNextCommand can end a list
        // whose bytes run out, and also without a device, which the draw loop needs.
        if (m_CallDepth > 0 || m_Device == nullptr)
        {
            ExecuteNextCommand();
            continue;
        }
        // The commands of a draw follow one another: each is performed as ExecuteCommand performs
        // it, back to back, until one of another kind (the only kind that can quit or change the
        // stream) is read and performed.
        ThreadedStreamBuffer& stream = *m_CurrentStream;
        // With SetBlendState, DrawBuffers and Clear in the stream, the inner call performs the
        // first two and returns the id of Clear, which is performed here. That command may switch
        // m_CurrentStream, so the loop fetches the stream again on each turn.
        ExecuteOtherCommand(stream, ExecuteDrawCommands(stream, ReadCommandId(stream)));
    }
}

void GfxDeviceWorker::ReportUnhandledCommand(int lastCommand, int command, ThreadedStreamBuffer& /*stream*/)
{
    char message[96];
    // The fixed text is 42 characters and an int prints as at most 11, so the longest message is
    // 64 characters plus the terminator and fits.
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", command, lastCommand);
    ErrorString(message);
}

void GfxDeviceWorker::ExecuteCommand(ThreadedStreamBuffer& stream)
{
    const uint32_t id = ReadCommandId(stream);
    // Without a device even a draw command takes the general path, which reads its fields and
    // skips its payload.
    if (m_Device != nullptr && ExecuteDrawCommand(stream, id))
    {
        // No draw command signals a semaphore, so nobody can be waiting on this id and it may be
        // stored after the work.
        s_LastCommand.store(id, std::memory_order_relaxed);
        return;
    }
    ExecuteOtherCommand(stream, id);
}

void GfxDeviceWorker::ExecuteOtherCommand(ThreadedStreamBuffer& stream, uint32_t id)
{
    const GfxCommandInfo* info = FindGfxCommandInfo(id);
    if (info == nullptr)
    {
        // An id outside the table has no known size, so nothing beyond the id is consumed. The
        // report needs the previous id, hence it comes before the store.
        ReportUnhandledCommand(int(s_LastCommand.load(std::memory_order_relaxed)), int(id), stream);
        s_LastCommand.store(id, std::memory_order_relaxed);
        return;
    }
    // Stored before the command runs: a command the main thread waits for signals it from inside,
    // and the waiter may then read the last command at once.
    s_LastCommand.store(id, std::memory_order_relaxed);
    const void* values[kMaxGfxCommandFields] = {};
    if (!ReadGfxCommandFields(stream, *info, values))
    {
        // The stream has reported a reservation that can never be served.
        return;
    }
    switch (id)
    {
        case Cmd_PresentFrameWithRect:
            PresentFrame(stream, values);
            break;
        case Cmd_InsertCPUFence:
            // Publish first, so the writer is not held up by what this fence waits for.
            stream.ReleaseReadData();
            // A load and a store do instead of an atomic add because one thread alone writes the
            // counter. The release pairs with the acquire in WaitForCPUFence, so work done before
            // the fence is visible to the waiter.
            m_CPUFence.store(m_CPUFence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            break;
        case Cmd_SynchronizeStats:
            SynchronizeStats();
            break;
        case Cmd_Quit:
            // The flag is set before the signal, so a thread woken from WaitForReply finds
            // IsQuitting true.
            m_Quit.store(true, std::memory_order_release);
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            break;
        case Cmd_AcquireThreadOwnership:
            // The main thread wants the context.
            m_Device->ReleaseThreadOwnership();
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            break;
        // The names are seen from the main thread: it has given the context up, so this thread
        // takes it back before replying.
        case Cmd_ReleaseThreadOwnership:
            m_Device->AcquireThreadOwnership();
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            break;
        default:
            if (m_Device != nullptr && ExecuteDeviceCommand(stream, id, values))
            {
                break;
            }
            // Reached without a device or for an id that ExecuteDeviceCommand refuses. The payload
            // must still be consumed and a waiting thread still answered, or it would stay in
            // WaitForReply for good.
            SkipTail(stream, *info, values);
            if ((info->flags & kGfxCommandWaits) != 0)
            {
                stream.ReleaseReadData();
                m_ReplySemaphore.Signal();
            }
            else if ((info->flags & kGfxCommandPublishes) != 0)
            {
                stream.ReleaseReadData();
            }
            break;
    }
}

// Bit 0 of the first byte asks for a signal and bit 0 of the second says that a rectangle follows,
// so bytes 1, 0 mean a full present with a signal. The signal bit is copied out early because the
// word lies in stream memory that is released before it is used.
void GfxDeviceWorker::PresentFrame(ThreadedStreamBuffer& stream, const void* const* values)
{
    const uint8_t* word = static_cast<const uint8_t*>(values[0]);
    const bool signal = (word[0] & 1u) != 0;
    if ((word[1] & 1u) != 0)
    {
        const int32_t* rect = static_cast<const int32_t*>(stream.GetReadDataPointer(uint32_t(kRectangleRecordSize), 4));
        m_Device->PresentFrameWithRect(rect);
    }
    else
    {
        m_Device->PresentFrame();
    }
    stream.ReleaseReadData();
    if (signal)
    {
        m_PresentSemaphore.Signal();
    }
}

void GfxDeviceWorker::SynchronizeStats()
{
    // Readers get this copy and do not touch the device's live figures, which the render thread
    // keeps changing.
    ScopedMutexLock lock(m_StatsMutex);
    m_FrameStats = m_Device->GetFrameStats();
}

// Has to consume exactly the bytes the real execution would read, so a change to a payload must be
// made in both places.
void GfxDeviceWorker::SkipTail(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void* const* values)
{
    switch (info.tail.kind)
    {
        case kTailNone:
            return;
        case kTailDataBlock:
        {
            const uint64_t size = GetGfxCommandTailSize(info, values);
            const bool byAddress = IsGfxCommandTailByAddress(info, values);
            bool present = true;
            if (info.id == Cmd_UpdateIndexBuffer || info.id == Cmd_UpdateVertexBuffer)
            {
                // The word at byte 28 tells whether a data block follows. ExecuteDeviceCommand
                // tests the same word before it reads.
                int32_t hasData = 0;
                std::memcpy(&hasData, static_cast<const uint8_t*>(values[0]) + 28, 4);
                present = hasData != 0;
            }
            else if (info.id == Cmd_UploadTextureBlock)
            {
                present = size != 0;
            }
            if (present)
            {
                ReadBufferData(stream, int(size), byAddress);
            }
            return;
        }
        case kTailText:
            ReadGfxCommandText(stream, uint32_t(GetGfxCommandTailSize(info, values)));
            return;
        case kTailStreaming:
            stream.ReadStreamingData(nullptr, uint32_t(GetGfxCommandTailSize(info, values)), 4, 4096);
            return;
        case kTailCustom:
            break;
    }
    // The leading four bytes of the first two fields, which several cases below use as counts.
    // Cases whose fields begin with a pointer read what they need themselves.
    int32_t first = 0;
    int32_t second = 0;
    if (info.fieldCount > 0)
    {
        std::memcpy(&first, values[0], 4);
    }
    if (info.fieldCount > 1)
    {
        std::memcpy(&second, values[1], 4);
    }
    switch (info.id)
    {
        case Cmd_DynamicVBOChunk:
            // Without a buffer the chunk's bytes are read and dropped.
            DynamicVBOChunk(stream, nullptr);
            return;
        case Cmd_DynamicVBODraw:
            DynamicVBODraw(stream, nullptr);
            return;
        case Cmd_ImmediateBegin:
            if (second == 1)
            {
                stream.GetReadDataPointer(kChannelRecordSize, 4);
            }
            break;
        case Cmd_ApplyShaderProperties:
            // Two records and five values, for example, take 32 and then 20 bytes.
            stream.GetReadDataPointer(uint32_t(first) * 16u, 4);
            stream.GetReadDataPointer(uint32_t(second) * 4u, 4);
            break;
        case Cmd_SetTextureCombiners:
        {
            // The stage count is the record's; the record outlives the command.
            const ThreadedTextureCombiners* record = nullptr;
            std::memcpy(&record, values[0], sizeof(record));
            const uint32_t stages = record != nullptr ? uint32_t(record->stageCount) : 0u;
            stream.GetReadDataPointer(stages * 32u, 16);
            stream.GetReadDataPointer(stages * 16u, 4);
            break;
        }
        case Cmd_SetShadersMainThread:
        {
            const uint8_t* header = static_cast<const uint8_t*>(values[0]);
            for (int type = 0; type < 6; ++type)
            {
                int32_t size = 0;
                std::memcpy(&size, header + 96 + type * 4, 4);
                if (size > 0)
                {
                    // Each block is padded to whole words: a size of 10 takes (10 + 3) & ~3 = 12
                    // bytes. A size of 0 has no block at all.
                    stream.GetReadDataPointer((uint32_t(size) + 3u) & ~3u, 4);
                }
            }
            break;
        }
        case Cmd_BeginAsyncVertexWrites:
        {
            int32_t count = 0;
            std::memcpy(&count, values[1], 4);
            stream.GetReadDataPointer(uint32_t(count > 0 ? count : 0) * 32u, 8);
            break;
        }
        case Cmd_DynamicBatchInstances:
        {
            stream.GetReadDataPointer(uint32_t(first > 0 ? first : 0) * 8u, 8);
            const int32_t words = stream.ReadValueType<int32_t>();
            stream.GetReadDataPointer(uint32_t(words > 0 ? words : 0) * 4u, 4);
            break;
        }
        case Cmd_UpdateComputeConstantBuffers:
        {
            for (int32_t i = 0; i < first; ++i)
            {
                stream.ReadValueType<const void*>();
                stream.GetReadDataPointer(12, 4);
            }
            const uint64_t size = stream.ReadValueType<uint64_t>();
            stream.ReadStreamingData(nullptr, uint32_t(size), 4, 4096);
            break;
        }
        case Cmd_UpdateComputeResources:
        {
            // Four counted arrays: (ptr, word), words, (ptr, word), (ptr, ptr, word).
            for (int32_t i = 0; i < first; ++i)
            {
                stream.ReadValueType<const void*>();
                stream.ReadValueType<int32_t>();
            }
            const int32_t words = stream.ReadValueType<int32_t>();
            stream.GetReadDataPointer(uint32_t(words > 0 ? words : 0) * 4u, 4);
            const int32_t third = stream.ReadValueType<int32_t>();
            for (int32_t i = 0; i < third; ++i)
            {
                stream.ReadValueType<const void*>();
                stream.ReadValueType<int32_t>();
            }
            const int32_t fourth = stream.ReadValueType<int32_t>();
            for (int32_t i = 0; i < fourth; ++i)
            {
                stream.ReadValueType<const void*>();
                stream.ReadValueType<const void*>();
                stream.ReadValueType<int32_t>();
            }
            break;
        }
        default:
            // The remaining variable payloads are read by the commands' own execution.
            break;
    }
}

// The result is valid for a limited time: data in place until the stream space is released, data
// in m_Scratch until it is resized or ReleaseScratch runs. Data sent by address stays in the
// sender's memory.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, int size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = stream.ReadValueType<const void*>();
        stream.ReleaseReadData();
        return data;
    }
    // A block of more than half the ring is gathered piece by piece in m_Scratch instead of being
    // reserved in one run. While a list plays, the block is taken in place whatever its size.
    if (uint32_t(size) > stream.GetHalfSize() && m_CallDepth <= 0)
    {
        m_Scratch.resize_uninitialized(size_t(size));
        stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, 4096);
        return m_Scratch.data();
    }
    // Hands back what was read so far, so the writer has that room for the block that is reserved
    // next.
    stream.ReleaseReadData();
    return stream.GetReadDataPointer((uint32_t(size) + 3u) & ~3u, 4);
}

void GfxDeviceWorker::ReleaseScratch()
{
    m_Scratch.clear();
}

// Takes one signal of the reply semaphore. Each command that replies signals once, so there must
// be one wait for each such command.
void GfxDeviceWorker::WaitForReply()
{
    m_ReplySemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForPresent()
{
    m_PresentSemaphore.WaitForSignal();
}

bool GfxDeviceWorker::TryWaitForPresent()
{
    return m_PresentSemaphore.TimedWaitForSignal(0.0);
}

void GfxDeviceWorker::WaitForCPUFence(uint32_t fence)
{
    // For fence 2 and a counter of 0xFFFFFFFF the difference is 3, so the wait goes on across the
    // wrap; at counter 2 it is 0 and at 3 it is -1, and both return.
    while (int32_t(fence - m_CPUFence.load(std::memory_order_acquire)) > 0)
    {
        ThreadSleep(0.001);
    }
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    ScopedMutexLock lock(m_StatsMutex);
    // Copies what CopyStats selects, while GetFrameStatsSnapshot assigns the whole structure. Both
    // see figures as old as the last Cmd_SynchronizeStats.
    GfxDeviceStats::CopyStats(out, m_FrameStats);
}

void GfxDeviceWorker::GetFrameStatsSnapshot(GfxDeviceStats& out)
{
    ScopedMutexLock lock(m_StatsMutex);
    out = m_FrameStats;
}
