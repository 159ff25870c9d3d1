/*
 * Drives the kit's system object through its public calls and checks result codes, memory use,
 * settings, rendering and the test seam. Most tests build a PullSystem, whose audio is produced
 * when the test asks for frames, so results can be compared exactly. The memory callbacks write to
 * one shared log, and the device list callback uses two globals that its test sets beforehand.
 * Order matters in the memory tests: the callbacks go in before a system exists and are reset
 * after it is gone.
 */
#include "Platform/Audio/MixMemory.h"
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/VorlaMixTestSetup.h"
#include "Platform/Audio/tests/MixTestSupport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

VORLA_TEST_SETUP(TestSetup::FileSystem, VorlaMix::PullKitSetup);

using namespace MixTest;

namespace
{
// The known codes run from 0 to 95 without a gap, so 96 and -1 are the nearest values on either
// side that must give the fallback text. A code added at the end has to move both the loop bound
// and the 96 below.
TEST(MixSystem, EveryResultCodeHasATextAndOthersAreUnknown)
{
    for (int code = 0; code <= 95; ++code)
    {
        const std::string text = VorlaMix_ErrorString(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text, "Unknown error.") << code;
    }
    EXPECT_STREQ(VorlaMix_ErrorString(96), "Unknown error.");
    EXPECT_STREQ(VorlaMix_ErrorString(-1), "Unknown error.");
    EXPECT_STRNE(VorlaMix_ErrorString(VORLAMIX_ERR_FORMAT), VorlaMix_ErrorString(VORLAMIX_ERR_NOTREADY));
}

// Record kept by the three memory callbacks. The kit runs threads of its own, so a callback can
// arrive while the test's thread is busy elsewhere; the other fields are touched only with `lock`
// held.
struct MemoryLog
{
    std::mutex lock;
    std::map<unsigned, int> allocationsByType;
    std::map<unsigned, unsigned> largestByType;
    bool misaligned = false;
    // Blocks handed out and not yet freed: TestAlloc adds one, TestFree takes one off, and
    // TestRealloc leaves it as it is.
    int live = 0;
};

MemoryLog g_Memory;

void* TestAlloc(unsigned int size, VORLAMIX_MEMORY_TYPE type, const char*)
{
    // Allocated before the lock is taken, so the mutex covers only the bookkeeping.
    void* memory = VORLA_MALLOC(kMemAudio, size);
    std::lock_guard<std::mutex> hold(g_Memory.lock);
    ++g_Memory.allocationsByType[type];
    g_Memory.largestByType[type] = std::max(g_Memory.largestByType[type], size);
    ++g_Memory.live;
    // The low four address bits must be zero for 16-byte alignment: an address ending in 0x8 gives
    // 8 and sets the flag. It is sticky, so one bad block is still seen at the end of the test.
    g_Memory.misaligned = g_Memory.misaligned || (reinterpret_cast<uintptr_t>(memory) & 15) != 0;
    return memory;
}

void* TestRealloc(void* ptr, unsigned int size, VORLAMIX_MEMORY_TYPE type, const char*)
{
    {
        std::lock_guard<std::mutex> hold(g_Memory.lock);
        // A block that grows is logged at its new size; otherwise the largest request per type
        // would miss memory reached by reallocation.
        g_Memory.largestByType[type] = std::max(g_Memory.largestByType[type], size);
    }
    return VORLA_REALLOC(kMemAudio, ptr, size);
}

void TestFree(void* ptr, VORLAMIX_MEMORY_TYPE, const char*)
{
    {
        std::lock_guard<std::mutex> hold(g_Memory.lock);
        --g_Memory.live;
    }
    VORLA_FREE(kMemAudio, ptr);
}

// Refused calls come first, then the real installation, then a system that lives and dies inside
// the inner scope. Only after that scope can `live` be expected to be back at zero.
TEST(MixSystem, InstalledMemoryCallbacksServeEveryKitAllocationByType)
{
    const VorlaMix::KitEntries* kit = VorlaMix::GetKit();
    EXPECT_EQ(kit->Debug_SetLevel(0xFFFF), VORLAMIX_ERR_UNSUPPORTED);
    // A fixed pool is refused even though its size and address are valid; the kit takes memory
    // through callbacks only.
    char pool[64];
    EXPECT_EQ(kit->Memory_Initialize(pool, sizeof(pool), nullptr, nullptr, nullptr, VORLAMIX_MEMORY_ALL),
              VORLAMIX_ERR_UNSUPPORTED);
    ASSERT_EQ(kit->Memory_Initialize(nullptr, 0, &TestAlloc, &TestRealloc, &TestFree, VORLAMIX_MEMORY_ALL),
              VORLAMIX_OK);
    {
        // The files are declared before the system so they outlive it: its loader thread may still
        // read the stream while the system closes.
        MemoryFile sample;
        sample.bytes = WavBytes(Tone(440.0, 48000, 0.2), 1, 48000);
        MemoryFile stream;
        // The same WAV bytes in a second buffer, so the sample and the stream each read a file of
        // their own.
        stream.bytes = sample.bytes;
        PullSystem system;
        VorlaMix::Sound* a = nullptr;
        VorlaMix::Sound* b = nullptr;
        // One sound is loaded as a sample and the other as a stream, because the checks at the end
        // expect both sample data and stream decode allocations.
        ASSERT_EQ(system.Create(sample, VORLAMIX_CREATESAMPLE, &a), VORLAMIX_OK);
        ASSERT_EQ(system.Create(stream, VORLAMIX_CREATESTREAM, &b), VORLAMIX_OK);
        system.Play(a);
        system.Play(b);
        system.Render(4096);
        // The table stays while a system's threads read it: asking again for it is fine, another
        // is refused.
        EXPECT_EQ(kit->Memory_Initialize(nullptr, 0, &TestAlloc, &TestRealloc, &TestFree, VORLAMIX_MEMORY_ALL),
                  VORLAMIX_OK);
        // The functions are the same and only the type mask differs, which is enough to count as
        // another table.
        EXPECT_EQ(kit->Memory_Initialize(nullptr, 0, &TestAlloc, &TestRealloc, &TestFree, VORLAMIX_MEMORY_NORMAL),
                  VORLAMIX_ERR_INITIALIZED);
        system.Render(1024);
    }
    // Comes after the system's scope, so blocks obtained from TestAlloc have gone back through
    // TestFree before the callbacks change.
    VorlaMix::ResetMemoryCallbacks();
    std::lock_guard<std::mutex> hold(g_Memory.lock);
    EXPECT_GT(g_Memory.allocationsByType[VORLAMIX_MEMORY_SAMPLEDATA], 0);
    EXPECT_GT(g_Memory.allocationsByType[VORLAMIX_MEMORY_STREAM_DECODE], 0);
    EXPECT_GT(g_Memory.allocationsByType[VORLAMIX_MEMORY_DSP_BUFFER], 0);
    EXPECT_GT(g_Memory.allocationsByType[VORLAMIX_MEMORY_NORMAL], 0);
    EXPECT_FALSE(g_Memory.misaligned);
    EXPECT_EQ(g_Memory.live, 0) << "every block given back";
}

// The 64 KiB for 16384 frames means 4 bytes a frame, so 100 frames need about 400 bytes. The 4096
// limit leaves room for extras yet fails clearly if a whole chunk is requested.
TEST(MixSystem, AShortDecodedSampleTakesSampleMemoryByItsLength)
{
    ASSERT_EQ(
        VorlaMix::GetKit()->Memory_Initialize(nullptr, 0, &TestAlloc, &TestRealloc, &TestFree, VORLAMIX_MEMORY_ALL),
        VORLAMIX_OK);
    {
        // The log is global and outlives a single test, so larger sizes left by an earlier one
        // would spoil the maximum checked below.
        std::lock_guard<std::mutex> hold(g_Memory.lock);
        g_Memory.largestByType.clear();
    }
    {
        // 100 frames: a whole decoding chunk of 16384 would ask for 64 KiB.
        MemoryFile file;
        file.bytes = WavBytes(std::vector<float>(100, 0.5f), 1, 48000);
        PullSystem system;
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE, &sound, VORLAMIX_SOUND_TYPE_WAV), VORLAMIX_OK);
        unsigned int frames = 0;
        ASSERT_EQ(sound->getLength(&frames, VORLAMIX_TIMEUNIT_PCM), VORLAMIX_OK);
        EXPECT_EQ(frames, 100u);
        system.Play(sound);
        // The source level is 0.5; asking for just over 0.1 proves that the short sound is heard
        // without fixing the exact gain of the mix.
        EXPECT_GT(Peak(Left(system.Render(256)), 0, 100), 0.1f);
        sound->release();
    }
    VorlaMix::ResetMemoryCallbacks();
    std::lock_guard<std::mutex> hold(g_Memory.lock);
    EXPECT_LT(g_Memory.largestByType[VORLAMIX_MEMORY_SAMPLEDATA], 4096u);
}

// Uses a bare system instead of PullSystem, because PullSystem has already called init when its
// constructor returns and the settings here must be tried before that.
TEST(MixSystem, SettingsAreCheckedAndTheHandleOutlivesClose)
{
    VorlaMix::System* system = nullptr;
    ASSERT_EQ(VorlaMix::GetKit()->System_Create(&system), VORLAMIX_OK);
    VORLAMIX_OUTPUTTYPE output = VORLAMIX_OUTPUTTYPE_UNKNOWN;
    system->getOutput(&output);
    EXPECT_EQ(output, VORLAMIX_OUTPUTTYPE_PULL) << "the installer's output";
    int drivers = 0;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 1);

    struct Case
    {
        const char* what;
        VORLAMIX_RESULT result;
        VORLAMIX_RESULT expected;
    };

    // The calls run while this array is being built, in the order written, and the loop below only
    // compares stored results. Accepted settings therefore pile up: 44100 Hz and blocks of 1024
    // are still in force later. The two refused init calls must leave the system uninitialised, as
    // the update entry checks.
    const Case cases[] = {
        {"rate 7999", system->setSoftwareFormat(7999, VORLAMIX_SOUND_FORMAT_PCM16, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR),
         VORLAMIX_ERR_INVALID_PARAM},
        {"rate 192001",
         system->setSoftwareFormat(192001, VORLAMIX_SOUND_FORMAT_PCM16, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR),
         VORLAMIX_ERR_INVALID_PARAM},
        {"nine input channels",
         system->setSoftwareFormat(48000, VORLAMIX_SOUND_FORMAT_PCM16, 0, 9, VORLAMIX_DSP_RESAMPLER_LINEAR),
         VORLAMIX_ERR_INVALID_PARAM},
        {"rate 44100",
         system->setSoftwareFormat(44100, VORLAMIX_SOUND_FORMAT_PCM16, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR),
         VORLAMIX_OK},
        {"speaker mode 0", system->setSpeakerMode(VORLAMIX_SPEAKERMODE_RAW), VORLAMIX_ERR_INVALID_PARAM},
        {"speaker mode 8", system->setSpeakerMode(VORLAMIX_SPEAKERMODE(8)), VORLAMIX_ERR_INVALID_PARAM},
        {"speaker mode 7", system->setSpeakerMode(VORLAMIX_SPEAKERMODE_MATRIX), VORLAMIX_OK},
        {"dsp buffer 1024 x 4", system->setDSPBufferSize(1024, 4), VORLAMIX_OK},
        {"dsp buffer 0", system->setDSPBufferSize(0, 4), VORLAMIX_ERR_INVALID_PARAM},
        {"stream buffer", system->setStreamBufferSize(64000, VORLAMIX_TIMEUNIT_RAWBYTES), VORLAMIX_OK},
        {"profiler", system->init(32, VORLAMIX_INIT_ENABLE_PROFILE, nullptr), VORLAMIX_ERR_NET_SOCKET_ERROR},
        {"no channels", system->init(0, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_ERR_INVALID_PARAM},
        {"not yet initialised", system->update(), VORLAMIX_ERR_UNINITIALIZED},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    ASSERT_EQ(system->init(32, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
    // After init the format is locked. The rate read back below is still 44100, so the refused
    // call changed nothing.
    EXPECT_EQ(system->setSoftwareFormat(48000, VORLAMIX_SOUND_FORMAT_PCM16, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR),
              VORLAMIX_ERR_INITIALIZED);
    int rate = 0;
    int channels = 0;
    system->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    std::vector<float> out(2 * 3000);
    ASSERT_EQ(VorlaMix::PullRender(system, out.data(), 3000), VORLAMIX_OK);
    // Starts at 1 so that the zero expected below proves the high word was written.
    unsigned int hi = 1;
    unsigned int lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    // Two blocks give 2048 frames, short of the 3000 requested, so a third is mixed and the clock
    // reads 3 x 1024 = 3072.
    EXPECT_EQ(lo, 3072u) << "whole blocks of 1024";
    ASSERT_EQ(system->close(), VORLAMIX_OK);
    // The same pointer is initialised again after close, and its clock starts over from zero. Only
    // release ends the handle.
    ASSERT_EQ(system->init(16, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(system->release(), VORLAMIX_OK);
}

// Renders 8192 frames once in a single request and once in pieces, each time on a new system, and
// compares the floats exactly. The 44100 Hz source plays at 48000 Hz, so the resampler's position
// must also carry over between requests.
TEST(MixSystem, PulledFramesDoNotDependOnTheRequestSizes)
{
    MemoryFile file;
    file.bytes = WavBytes(Tone(700.0, 44100, 0.3), 1, 44100);
    std::vector<float> whole;
    std::vector<float> pieces;
    for (std::vector<float>* out : {&whole, &pieces})
    {
        PullSystem system;
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE, &sound), VORLAMIX_OK);
        system.Play(sound);
        if (out == &whole)
        {
            *out = system.Render(8192);
        }
        else
        {
            // The sizes add up to 8192: 1 + 999 + 1024 + 3000 + 3168. The 1024 request starts at
            // frame 1000, so it straddles a block boundary.
            for (uint32_t size : {1u, 999u, 1024u, 3000u, 3168u})
            {
                const std::vector<float> part = system.Render(size);
                out->insert(out->end(), part.begin(), part.end());
            }
        }
    }
    EXPECT_EQ(whole, pieces);
}

// The system CountDeviceCallbacks expects to be called for; set it before the callback is
// installed.
VorlaMix::System* g_CallbackSystem = nullptr;
int g_DeviceCallbacks = 0;

VORLAMIX_RESULT CountDeviceCallbacks(VORLAMIX_SYSTEM* system, VORLAMIX_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    EXPECT_EQ(VorlaMix::FromHandle(system), g_CallbackSystem);
    EXPECT_EQ(type, VORLAMIX_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED);
    ++g_DeviceCallbacks;
    return VORLAMIX_OK;
}

TEST(MixSystem, SeamCountsLogsForcesAndRaisesTheDeviceListCallback)
{
    // Enabled before the system is built, so that System_Create and the init made by PullSystem's
    // constructor are in the log and the counts.
    VorlaMix::Seam::Enable(true);
    VorlaMix::Seam::SetLogging(true);
    {
        PullSystem system;
        EXPECT_EQ(VorlaMix::Seam::CallCount("System::init"), 1);
        EXPECT_EQ(VorlaMix::Seam::Log().front(), "System_Create");
        // The last argument chooses how long the forced result holds: false covers one call, true
        // keeps it for the calls that follow.
        VorlaMix::Seam::ForceResult("System::getNumDrivers", VORLAMIX_ERR_NOTREADY, false);
        int drivers = 0;
        EXPECT_EQ(system->getNumDrivers(&drivers), VORLAMIX_ERR_NOTREADY);
        EXPECT_EQ(system->getNumDrivers(&drivers), VORLAMIX_OK) << "forced once";
        VorlaMix::Seam::ForceResult("System::update", VORLAMIX_ERR_UNSUPPORTED, true);
        EXPECT_EQ(system->update(), VORLAMIX_ERR_UNSUPPORTED);
        EXPECT_EQ(system->update(), VORLAMIX_ERR_UNSUPPORTED);
        EXPECT_EQ(VorlaMix::Seam::CallCount("System::update"), 2);
        // Enabled anew between the lasting forced result on System::update and the updates below,
        // which have to do their real work for the callback to arrive.
        VorlaMix::Seam::Enable(true);

        g_CallbackSystem = system.Get();
        g_DeviceCallbacks = 0;
        system->setCallback(&CountDeviceCallbacks);
        VorlaMix::Seam::RaiseDeviceListChanged(system.Get());
        EXPECT_EQ(g_DeviceCallbacks, 0) << "raised at the next update";
        system->update();
        EXPECT_EQ(g_DeviceCallbacks, 1);
        // A second update without a new raise must leave the count at 1: one raise gives one
        // callback.
        system->update();
        EXPECT_EQ(g_DeviceCallbacks, 1);
        const int before = VorlaMix::Seam::TotalCalls();
        EXPECT_EQ(VorlaMix::Seam::TotalCalls(), before) << "reading the seam is no kit call";
    }
    // Switched off once the system is gone, so later tests in the process do not run with the seam
    // enabled.
    VorlaMix::Seam::Enable(false);
}
} // namespace
