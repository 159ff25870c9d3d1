/*
 * Checks how devices hand out ids, how a device is created from a renderer type and creation
 * flags, and which device counts as the current or the real one. A fake creator is entered in the
 * creator table by a scoped helper, and a namespace-level pointer records the device it made, so a
 * test can compare that with what creation returned. The creator table, interface choice,
 * threading mode and current device outlive a single test, so state left behind would leak into
 * the next one. The last test covers the capability defaults and the deferred flags derived from
 * them.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Does not own the device. It keeps its value after the device is deleted, so it may dangle
// between tests; clear it first when a test needs to know whether the creator ran.
GfxDevice* g_Created = nullptr;

// Plain function without captures, since the creator table takes a function pointer; the result
// can therefore be passed on only through the global.
GfxDevice* MakeRecordedDevice()
{
    g_Created = new TestGfxDevice;
    return g_Created;
}

// Leaves the creator table and the interface choice as it found them.
struct ScopedCreator
{
    explicit ScopedCreator(int32_t type)
        : rendererType(type)
    {
        RegisterRealGfxDeviceCreator(rendererType, &MakeRecordedDevice);
    }

    // A null creator takes the entry out again. Interface choice 0 maps to renderer type 4, as the
    // mapping test below shows.
    ~ScopedCreator()
    {
        RegisterRealGfxDeviceCreator(rendererType, nullptr);
        SetGraphicsInterfaceChoice(0);
    }

    int32_t rendererType;
};
} // namespace

TEST(GfxDeviceIds, TextureIdsStartAtElevenAndStayUniqueAcrossThreads)
{
    static bool ran = false;
    // The exchange returns the old value: false on the first run, true when the test is repeated
    // in the same process. By then the id counters have moved on and the checks for 11 and 1 would
    // fail.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the ids are at their start only on the first run in a process";
    }
    TestGfxDevice device;
    // The first id of the process; this test runs before any other takes one.
    const TextureID first = device.CreateTextureID();
    EXPECT_EQ(first, 11);
    EXPECT_EQ(device.CreateTextureID(), first + 1);
    // Compute buffer ids have their own counter: two texture ids are already taken, yet this one
    // is 1.
    EXPECT_EQ(device.CreateComputeBufferID(), 1);

    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    // Sized before the threads start and not resized while they run. A thread appends just to its
    // own inner vector, so the lists need no lock and the id counter is what the threads contend
    // for.
    std::vector<std::vector<TextureID>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&device, &taken, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    taken[t].push_back(device.CreateTextureID());
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::vector<TextureID> all;
    for (const std::vector<TextureID>& ids : taken)
    {
        all.insert(all.end(), ids.begin(), ids.end());
    }
    // Sorting puts equal ids next to each other, so finding no equal neighbours means there are no
    // duplicates.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Ids 11 and 12 went to the main thread, so the threads get 13 up to 11 + 1 + 80000 = 80012.
    // With 80000 distinct ids in that range there can be no gap either.
    EXPECT_EQ(all.front(), first + 2);
    EXPECT_EQ(all.back(), first + 1 + kThreads * kPerThread);
}

TEST(GfxDeviceCreation, OnlyRegisteredRealDevicesAreCreatedDirectly)
{
    // Nothing is registered yet, so even OpenGL ES 3.0 yields null here; the same type succeeds
    // below once the creator is in place.
    EXPECT_EQ(CreateGraphicsDevice(4, kGfxCreateDirect), nullptr);
    EXPECT_EQ(CreateGraphicsDevice(7, kGfxCreateDirect), nullptr);
    EXPECT_EQ(CreateGraphicsDevice(kGfxRendererOpenGLES30, kGfxCreateDirect), nullptr);

    ScopedCreator creator(kGfxRendererOpenGLES30);
    SetGfxThreadingMode(0);
    // The direct flag wins over the threaded one: the result is the creator's own device, not a
    // wrapper around it, and the threading mode stays 0.
    GfxDevice* device = CreateGraphicsDevice(kGfxRendererOpenGLES30, kGfxCreateDirect | kGfxCreateThreaded);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, g_Created);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
    // The caller owns a directly created device. From here on the recorded pointer dangles.
    delete device;
    // Without the direct flag the wrapped creation is asked for; no client creator is registered here.
    EXPECT_EQ(CreateGraphicsDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}

TEST(GfxDeviceCreation, ClientFormsThatCannotRunAreRefusedWithAnError)
{
    ScopedCreator creator(kGfxRendererOpenGLES30);
    // An earlier test may have left a pointer here. Starting from null lets the check in the loop
    // prove that the creator was not called at all.
    g_Created = nullptr;

    const struct
    {
        uint32_t flags;
        const char* report;
    } cases[] = {
        {kGfxCreateClientOnly, "without a real device"},
        {kGfxCreateThreaded | kGfxCreateClientOnly, "without a real device"},
        {kGfxCreateThreaded | kGfxCreateNoRenderThread, "needs its render thread"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ScopedReportCapture capture;
        // Starting from 1 makes the later check for 0 meaningful: a refused creation has to reset
        // the mode, not merely leave it alone.
        SetGfxThreadingMode(1);
        EXPECT_EQ(CreateGraphicsDevice(kGfxRendererOpenGLES30, c.flags), nullptr);
        EXPECT_TRUE(capture.HasReport(c.report, kReportError));
        EXPECT_EQ(GetGfxThreadingMode(), 0);
        EXPECT_EQ(g_Created, nullptr);
    }
}

// The refused call leaves no entry behind, which the null result at the end confirms, so this test
// needs no scoped creator to clean up.
TEST(GfxDeviceCreation, RegisteringARendererWithoutRealDeviceIsRefused)
{
    ScopedReportCapture capture;
    RegisterRealGfxDeviceCreator(4, &MakeRecordedDevice);
    EXPECT_TRUE(capture.HasReport("Renderer type 4 has no real graphics device", kReportError));
    EXPECT_EQ(CreateRealGfxDevice(4), nullptr);
}

TEST(GfxDeviceCreation, InterfaceChoiceMapsToRendererTypeAndDirectFlag)
{
    // Pairs of interface choice and expected renderer type. Choices outside the known range, here
    // 5 and -1, fall back to type 4 just like 0 and 1.
    const int32_t choices[][2] = {{0, 4}, {1, 4}, {2, 8}, {3, 11}, {4, 16}, {5, 4}, {-1, 4}};
    for (const auto& choice : choices)
    {
        SCOPED_TRACE(choice[0]);
        EXPECT_EQ(GetRendererTypeForInterfaceChoice(choice[0]), choice[1]);
        // No renderer type reachable here runs on the threaded client.
        EXPECT_NE(GetGfxDeviceCreationFlags(choice[1]) & kGfxCreateDirect, 0u);
    }
    // Type 2 is the counterexample: its flags lack the direct bit, so the bit does depend on the
    // renderer type.
    EXPECT_EQ(GetGfxDeviceCreationFlags(2) & kGfxCreateDirect, 0u);
}

TEST(GfxDeviceCreation, InitializeMakesTheNewDeviceCurrentOrFailsWithNone)
{
    ScopedGfxDeviceCaps caps;
    ScopedCreator creator(kGfxRendererOpenGLES30);
    // Choice 0 leads to type 4, for which no real device can be registered, so initialization
    // fails and no device becomes current.
    SetGraphicsInterfaceChoice(0);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(HasGfxDevice());

    SetGraphicsInterfaceChoice(3);
    // Cleared by hand so that the 1 found after initialization can only have been written by it.
    caps.Get().hasDeferredLighting = 0;
    ASSERT_TRUE(InitializeGfxDevice());
    ASSERT_TRUE(HasGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), g_Created);
    EXPECT_EQ(GetUncheckedGfxDevice(), g_Created);
    // The deferred flags were derived from the test profile once the device existed.
    EXPECT_EQ(caps.Get().hasDeferredLighting, 1);
    // The property lookups read the current device's built-in values.
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &GetGfxDevice().GetBuiltinValues());
    // The recorded pointer is stale after this, and the property lookups fall back to the default
    // values instead of those of the destroyed device.
    DestroyGfxDevice();
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &GetDefaultBuiltinShaderValues());
}

TEST(GfxDeviceCreation, RealDeviceIsTheCurrentOneUntilOneIsRegistered)
{
    TestGfxDevice first;
    TestGfxDevice second;
    SetGfxDevice(&first);
    EXPECT_EQ(&GetRealGfxDevice(), &first);
    // Made with new because it is handed over: DestroyRealGfxDevice disposes of it, while the two
    // devices on the stack are merely pointed to.
    TestGfxDevice* real = new TestGfxDevice;
    SetRealGfxDevice(real);
    SetGfxDevice(&second);
    EXPECT_EQ(&GetRealGfxDevice(), real);
    DestroyRealGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &second);
    DestroyRealGfxDevice(); // nothing registered: nothing happens
    // The current device is a local of this test, so the pointer must be cleared before it goes
    // out of scope.
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceCaps, DefaultsAndDerivedFlags)
{
    const GfxDeviceCaps defaults;
    for (int format = 0; format < GfxDeviceCaps::kTextureFormatCount; ++format)
    {
        EXPECT_EQ(defaults.supportsTextureFormat[format], format <= 21 ? 1 : 0) << format;
    }
    for (int format = 0; format < GfxDeviceCaps::kRenderTextureFormatCount; ++format)
    {
        // The conditional operator binds more loosely than the comparison and the or, so this
        // reads as (7 or 9) ? 1 : 0.
        EXPECT_EQ(defaults.supportsRenderTextureFormat[format], format == 7 || format == 9 ? 1 : 0) << format;
    }
    EXPECT_EQ(defaults.shaderLevel, 20);
    EXPECT_EQ(defaults.maxRenderBufferSize, 128);
    EXPECT_EQ(defaults.hasNativeShadowMaps, 1);
    EXPECT_EQ(defaults.hasDeferredLighting, 0);
    EXPECT_EQ(defaults.hasDeferredShading, 0);
    EXPECT_TRUE(GetGpuUnsupportedReason(defaults).empty());

    GfxDeviceCaps probed = MakeTestGfxDeviceCaps();
    // Set to 1 on purpose: the 0 below shows that the update overwrites the flag and does not just
    // add to it.
    probed.hasDeferredShading = 1;
    UpdateDeferredCaps(probed);
    // This machine reports well over 449 megabytes.
    ASSERT_GT(GetPhysicalMemoryMB(), 449);
    EXPECT_EQ(probed.hasDeferredLighting, 1);
    EXPECT_EQ(probed.hasDeferredShading, 0);
    probed.hasStencil = 0;
    UpdateDeferredCaps(probed);
    EXPECT_EQ(probed.hasDeferredLighting, 0);
    // Starts from a fresh profile so that the low shader level is the one thing changed, apart
    // from the missing stencil tested just before.
    GfxDeviceCaps lowLevel = MakeTestGfxDeviceCaps();
    lowLevel.shaderLevel = 20;
    UpdateDeferredCaps(lowLevel);
    EXPECT_EQ(lowLevel.hasDeferredLighting, 0);
}
