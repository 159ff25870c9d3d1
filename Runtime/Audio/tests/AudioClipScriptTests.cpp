// A script-generated clip: its reader method, on a script class registered here, fills the kit's
// blocks from the kit's loader thread; a reader that throws leaves the block and the stream goes on.
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Carries the two fields that the registration below declares for the script side's base class.
// ScriptClipDouble derives from it, just as the registered clip class names it as its parent.
class ScriptObjectDouble : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

// The kit's loader thread writes the counters while the test's thread reads them, and g_Throw goes
// the other way, so they are atomic.
std::atomic<int> g_Reads{0};
std::atomic<int> g_ReadsOffMainThread{0};
std::atomic<bool> g_Throw{false};
std::atomic<int> g_LastPosition{-1};
// Wakes the test when the reader has run.
std::mutex g_ReadLock;
std::condition_variable g_ReadRan;

class ScriptClipDouble : public ScriptObjectDouble
{
public:
    void InvokePCMReaderCallback_Internal(Managed::ArrayOf<float>* data)
    {
        if (!CurrentThreadIsMainThread())
        {
            // Counted before g_Reads goes up, so a test that has seen a number of reads also sees
            // how many of them came from another thread.
            ++g_ReadsOffMainThread;
        }
        {
            // The count changes under the lock that the waiting test holds while it checks its
            // condition. Otherwise the change and the wake-up could fall between that check and
            // the sleep, and be missed.
            std::lock_guard<std::mutex> hold(g_ReadLock);
            ++g_Reads;
        }
        g_ReadRan.notify_all();
        // The read has already been counted, so calls that throw still move RenderUntilReads on.
        // The exception leaves before the loop below, and the block keeps what it held.
        if (g_Throw)
        {
            Managed::RaiseArgument("the reader failed");
        }
        for (int32_t i = 0; i < data->Length(); ++i)
        {
            (*data)[i] = 0.5f;
        }
    }

    void InvokePCMSetPositionCallback_Internal(int32_t position) { g_LastPosition = position; }
};

// Both classes are registered while the program's statics are set up. Within one file that runs
// from top to bottom, so the base class is there before the clip class names it as its parent.
Managed::Class* const s_ScriptObject =
    Managed::ClassBuilder<ScriptObjectDouble>("VorlaEngine.dll", "VorlaEngine", "Object")
        .Field<&ScriptObjectDouble::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
        .Field<&ScriptObjectDouble::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
        .Register();
Managed::Class* const s_ScriptClip =
    Managed::ClassBuilder<ScriptClipDouble>("VorlaEngine.dll", "VorlaEngine", "AudioClip")
        .Parent<ScriptObjectDouble>()
        .Method<&ScriptClipDouble::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal")
        .Method<&ScriptClipDouble::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal")
        .Register();

class ScriptClipFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are global and keep their values between tests, so they start again from
        // zero before a new clip can cause a read.
        g_Reads = 0;
        g_ReadsOffMainThread = 0;
        g_Throw = false;
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
        clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        ASSERT_NE(clip, nullptr);
        clip->m_Channels = 1;
        clip->m_Frequency = 44100;
        AudioClip::LegacyData& legacy = *clip->GetLegacyData();
        legacy.m_IsScriptGenerated = true;
        // Four seconds of mono samples, 176400 in all, as floats like the ones the reader writes.
        legacy.m_SampleCount = 44100 * 4;
        legacy.m_SoundFormat = VORLAMIX_SOUND_FORMAT_PCMFLOAT;
        legacy.m_Stream = true;
        // The lookup goes by the same file, namespace, class and method names that s_ScriptClip
        // was registered with; a name changed in one place has to change in the other. The methods
        // are set before the test calls ReloadSound.
        legacy.m_ReaderMethod = FindScriptingMethodByClassName("VorlaEngine.dll", "VorlaEngine", "AudioClip",
                                                               "InvokePCMReaderCallback_Internal");
        legacy.m_SetPositionMethod = FindScriptingMethodByClassName("VorlaEngine.dll", "VorlaEngine", "AudioClip",
                                                                    "InvokePCMSetPositionCallback_Internal");
        ASSERT_NE(legacy.m_ReaderMethod, nullptr);
    }

    void TearDown() override
    {
        // A failed ASSERT can leave the flag set, and the loader thread may still call the reader
        // at this point. The clip is deleted first, while its manager and the kit are still there.
        g_Throw = false;
        DeleteObjectNow(clip);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    float RenderPeak(uint32_t frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), frames), VORLAMIX_OK);
        float peak = 0.0f;
        for (float sample : out)
        {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    // Renders until the reader has been called `reads` more times, at most a second of frames.
    void RenderUntilReads(int reads)
    {
        // The target is relative to the present count, so the helper works at any point of a test.
        // Rendering is what makes room in the stream, so each round renders 441 frames, 10 ms at
        // 44100 Hz, and then gives the reader time to run.
        const int target = g_Reads + reads;
        for (int i = 0; i < 200 && g_Reads < target; ++i)
        {
            const int before = g_Reads;
            RenderPeak(441);
            // The loader refills what was rendered; go on as soon as it has called the reader.
            std::unique_lock<std::mutex> hold(g_ReadLock);
            // `before` was read ahead of the rendering, so a read that ran meanwhile ends the wait
            // at once. After 20 ms without one the loop just renders the next piece, and a silent
            // loader cannot hang the test.
            g_ReadRan.wait_for(hold, std::chrono::milliseconds(20), [&] { return g_Reads > before; });
        }
    }

    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
};

TEST_F(ScriptClipFixture, TheReaderFillsTheStreamFromTheLoaderThreadAndAThrowingReaderLeavesTheBlock)
{
    ASSERT_NE(s_ScriptClip, nullptr);
    ASSERT_TRUE(clip->ReloadSound());
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_NE(channel.operator->(), nullptr);
    channel->m_Paused = false;
    channel->UpdatePauseState();
    manager->Update();
    RenderUntilReads(2);
    ASSERT_GE(g_Reads.load(), 2);
    EXPECT_GT(g_ReadsOffMainThread.load(), 0) << "the kit asks for blocks from its own thread";
    float peak = 0.0f;
    // The first blocks may hold little or nothing of the reader's samples, so up to 20 are
    // rendered. The reader writes a constant 0.5, and the limit of 0.4 leaves some room for the
    // way through the mix.
    for (int i = 0; i < 20 && peak < 0.4f; ++i)
    {
        peak = std::max(peak, RenderPeak(1024));
    }
    EXPECT_GT(peak, 0.4f) << "the reader's samples reach the mix";

    // The exception is logged from the kit's thread.
    g_Throw = true;
    const int beforeThrowing = g_Reads;
    // The capture has to enclose the rendering, because the exception is raised and logged on the
    // loader thread while this thread renders and waits.
    const std::string log = CaptureReports([&] { RenderUntilReads(2); });
    EXPECT_GE(g_Reads - beforeThrowing, 2) << "a throwing reader is asked again";
    // Without the runtime's exception text the entry names the exception's class.
    EXPECT_GE(CountOccurrences(log, "ArgumentException"), 1u) << log;
    // The flag is cleared before the count is read, so the next read shows that the stream
    // survived the exceptions and still asks for blocks.
    g_Throw = false;
    const int before = g_Reads;
    RenderUntilReads(1);
    EXPECT_GT(g_Reads.load(), before) << "the stream goes on after the exception";
    channel->Stop();
}
} // namespace
