#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace
{
// Lists are made with the global new operator, so their last reference frees them on its label.
void ReleaseList(ThreadedDisplayList* list)
{
    ThreadSharedObject::Release(list, kMemNewDelete);
}
} // namespace

bool GfxDeviceWorker::BeginPlayback(ThreadedDisplayList* list)
{
    if (m_CallDepth < 0 || m_CallDepth >= m_MaxCallDepth)
    {
        ErrorString("Display lists nest deeper than the render thread plays; the inner list was not played");
        ReleaseList(list);
        return false;
    }
    m_PlayingLists[size_t(m_CallDepth)] = list;
    ThreadedStreamBuffer& playback = *m_PlaybackStreams[size_t(m_CallDepth)];
    playback.CreateReadOnly(list->m_Commands.m_Bytes.data(), uint32_t(list->m_Commands.m_Bytes.size()));
    m_CurrentStream = &playback;
    ++m_CallDepth;
    return true;
}

void GfxDeviceWorker::CallDisplayList(ThreadedStreamBuffer& stream, ThreadedDisplayList* list)
{
    if (list == nullptr)
    {
        return;
    }
    // Each call carries its own values, so a list queued twice plays each time with its own.
    ReadDisplayListPatchValues(stream, list->m_Commands);
    // A call read from a playing list plays at every play of that list, and each play's end drops
    // a reference: the play takes its own (the one taken while recording is the outer list's).
    if (m_CallDepth > 0)
    {
        list->AddRef();
    }
    BeginPlayback(list);
}

void GfxDeviceWorker::EndDisplayList()
{
    if (m_CallDepth <= 0)
    {
        ErrorString("Display list end outside a playing list");
        return;
    }
    --m_CallDepth;
    if (ThreadedDisplayList* list = m_PlayingLists[size_t(m_CallDepth)])
    {
        m_PlayingLists[size_t(m_CallDepth)] = nullptr;
        ReleaseList(list);
    }
    m_CurrentStream = m_CallDepth < 1 ? m_MainStream : m_PlaybackStreams[size_t(m_CallDepth - 1)].get();
}

void GfxDeviceWorker::CallDisplayListImmediate(ThreadedDisplayList* list)
{
    if (list == nullptr)
    {
        return;
    }
    list->AddRef();
    const int32_t outer = m_CallDepth;
    if (!BeginPlayback(list))
    {
        return;
    }
    // The list's closing command brings the depth back, after any list it calls has ended.
    while (m_CallDepth > outer)
    {
        ExecuteNextCommand();
    }
}

void GfxDeviceWorker::ExecuteNextCommand()
{
    // Display-list commands switch the stream, so it is read anew each time.
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    if (m_CallDepth <= 0)
    {
        ExecuteCommand(stream);
        return;
    }
    // Every command that is read moves the position on; a list's bytes are all present, so one
    // that stays put can never be read further.
    const uint32_t before = stream.GetReadPosition();
    ExecuteCommand(stream);
    if (m_CurrentStream == &stream && stream.GetReadPosition() == before)
    {
        ErrorString("Display list ends without its closing command; the rest of it was not played");
        EndDisplayList();
    }
}
