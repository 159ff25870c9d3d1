#pragma once

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// Writes a command's id and fixed fields, each taken from the matching pointer.
inline void WriteCommand(ThreadedStreamBuffer& stream, uint32_t id, std::initializer_list<const void*> values = {})
{
    const GfxCommandInfo* info = FindGfxCommandInfo(id);
    ASSERT_NE(info, nullptr);
    std::vector<const void*> list(values);
    list.resize(kMaxGfxCommandFields, nullptr);
    WriteGfxCommandFields(stream, *info, list.data());
}

inline void WritePresent(ThreadedStreamBuffer& stream, uint8_t signal, const int32_t* rect = nullptr)
{
    uint8_t word[8] = {signal, uint8_t(rect != nullptr ? 1 : 0), 0, 0, 7, 0, 0, 0};
    WriteCommand(stream, Cmd_PresentFrameWithRect, {word});
    if (rect != nullptr)
    {
        stream.WriteData(rect, 36);
    }
    stream.SubmitWrites();
}

// A stream and a worker on the recording test device (renderer kind 11), threaded or not. A
// fixture may register its own device for the kind in SetUp.
class WorkerFixture : public testing::Test
{
protected:
    void SetUp() override { RegisterTestGfxDevice(11); }

    void TearDown() override
    {
        if (worker && worker->HasThread() && !worker->IsQuitting())
        {
            Quit();
        }
        worker.reset();
        RegisterRealGfxDeviceCreator(11, nullptr);
    }

    // `prepare` sees the stream before the worker, and so the render thread, starts reading it.
    void Start(bool threaded, uint32_t ringSize = 1 << 16,
               const std::function<void(ThreadedStreamBuffer&)>& prepare = nullptr)
    {
        stream = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeThreaded, ringSize);
        if (prepare)
        {
            prepare(*stream);
        }
        worker = std::make_unique<GfxDeviceWorker>(4, stream.get());
        device = static_cast<TestGfxDevice*>(worker->Startup(11, threaded, false));
        ASSERT_NE(device, nullptr);
    }

    void Synchronous(uint32_t id)
    {
        WriteCommand(*stream, id);
        stream->SubmitWrites();
        worker->WaitForReply();
    }

    void Quit() { Synchronous(Cmd_Quit); }

    // Without a render thread: a wireframe command after the one under test, run, and whether it ran.
    bool NextCommandRuns(int commands)
    {
        const int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->SubmitWrites();
        for (int i = 0; i < commands + 1; ++i)
        {
            worker->ExecuteCommand(*stream);
        }
        const bool ran = device->GetWireframe();
        device->SetWireframe(false);
        stream->ReleaseReadData();
        return ran;
    }

    ScopedCurrentTestDevice current;
    std::unique_ptr<ThreadedStreamBuffer> stream;
    std::unique_ptr<GfxDeviceWorker> worker;
    TestGfxDevice* device = nullptr;
};
