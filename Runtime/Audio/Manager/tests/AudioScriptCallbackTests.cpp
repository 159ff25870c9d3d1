// The audio manager's script side: the configuration callback into the script class
// VorlaEngine.AudioSettings (a double registered here) and the reusable managed sample arrays.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One entry for each callback into the double, in order of arrival, holding the deviceWasChanged
// value it was given.
std::vector<bool> g_Callbacks;
std::function<void()> g_OnCallback;

// Stands in for the script class: it records the flag first and then runs the optional action, so
// a callback that triggers another one is already counted when the nested one arrives.
struct AudioSettingsDouble
{
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
    {
        g_Callbacks.push_back(deviceWasChanged);
        if (g_OnCallback)
        {
            g_OnCallback();
        }
    }
};

Managed::Class* const s_AudioSettings =
    Managed::ClassBuilder<AudioSettingsDouble>("VorlaEngine.dll", "VorlaEngine", "AudioSettings")
        .StaticClass()
        .Method<&AudioSettingsDouble::InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged")
        .Register();

// A running manager in slot 3 at 44100 Hz, the kit's call counter on.
class ScriptCallbackFixture : public ::testing::Test
{
protected:
    // The kit starts here at 44100 Hz, so a test that asks for 48000 makes a real change. The call
    // counter is switched on last, which keeps the start-up's own kit calls out of the counts.
    void SetUp() override
    {
        g_Callbacks.clear();
        g_OnCallback = nullptr;
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->EditRequestedSettings().sampleRate = 44100;
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
        VorlaMix::Seam::Enable(true);
    }

    // The action may hold references to a test's locals, so it goes before anything else can call
    // back. The slot is emptied before the manager is deleted, so it never holds a dangling
    // pointer.
    void TearDown() override
    {
        g_OnCallback = nullptr;
        VorlaMix::Seam::Enable(false);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    AudioManager* manager = nullptr;
};

TEST_F(ScriptCallbackFixture, AppliedSettingsResetOnceAndTellTheScriptsNoDeviceChanged)
{
    ASSERT_NE(s_AudioSettings, nullptr);
    manager->EditRequestedSettings().sampleRate = 48000;
    manager->AfterLoad(0);
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1);
    EXPECT_EQ(g_Callbacks, (std::vector<bool>{false}));
    manager->Update();
    EXPECT_EQ(g_Callbacks.size(), 1u) << "the reset's callback is not repeated by the next frame";
}

int g_DeviceHookCalls = 0;

TEST_F(ScriptCallbackFixture, ADeviceSwitchThatWorksTellsTheScriptsAtTheNextFrameWithoutAReset)
{
    g_DeviceHookCalls = 0;
    SetAudioDeviceChangedHook([] { ++g_DeviceHookCalls; });
    manager->EditRequestedSettings().sampleRate = 48000;
    manager->AfterLoad(0);
    EXPECT_EQ(g_DeviceHookCalls, 0) << "new settings on the same device are no route change";
    // Drops the false entry left by the settings change, so the checks below see only the device
    // switch.
    g_Callbacks.clear();

    VorlaMix::Seam::RaiseDeviceListChanged(manager->GetVorlaMixSystem());
    EXPECT_TRUE(g_Callbacks.empty()) << "the kit's callback only marks the change";
    EXPECT_EQ(g_DeviceHookCalls, 0);
    manager->Update();
    EXPECT_EQ(g_Callbacks, (std::vector<bool>{true}));
    EXPECT_EQ(g_DeviceHookCalls, 1) << "the device hook hears of the change on the frame, once";
    // The count was already 1 after the change to 48000 Hz, so a second close here would mean that
    // the switch itself had reset the system.
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1) << "only the settings' own reset";
    manager->Update();
    EXPECT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_DeviceHookCalls, 1);
    // TearDown does not touch this hook, so the test has to remove it itself or it would stay set
    // for later tests.
    SetAudioDeviceChangedHook(nullptr);
}

// With setDriver forced to fail, the switch has to fall back to a full reset. Unlike a reset for
// new settings, which passes false, this one must end with true.
TEST_F(ScriptCallbackFixture, ADeviceSwitchThatFailsResetsAndTellsTheScriptsOnce)
{
    VorlaMix::Seam::ForceResult("System::setDriver", VORLAMIX_ERR_OUTPUT_INIT, false);
    VorlaMix::Seam::RaiseDeviceListChanged(manager->GetVorlaMixSystem());
    CaptureReports([&] { manager->Update(); });
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1);
    ASSERT_FALSE(g_Callbacks.empty());
    EXPECT_TRUE(g_Callbacks.back()) << "the device did change";
}

TEST_F(ScriptCallbackFixture, ACallbackThatReconfiguresIsStoppedAfterTwoRecursions)
{
    int rate = 44100;
    g_OnCallback = [&]
    {
        // Flipping the rate makes each nested request differ from the one before it, so each one
        // asks for a real change. From 48000 the first callback asks for 44100 and the second for
        // 48000 again, and the change after that is no longer told, which leaves two entries.
        rate = rate == 44100 ? 48000 : 44100;
        manager->EditRequestedSettings().sampleRate = rate;
        manager->AfterLoad(0);
    };
    manager->EditRequestedSettings().sampleRate = rate = 48000;
    const std::string reports = CaptureReports([&] { manager->AfterLoad(0); });
    EXPECT_EQ(g_Callbacks.size(), 2u);
    EXPECT_NE(reports.find("It appears that OnAudioConfigurationChanged is being called recursively and therefore "
                           "the calls have been aborted after two recursions. Use the deviceWasChanged argument to "
                           "only call AudioSettings.SetConfiguration in response to device changes."),
              std::string::npos)
        << reports;
    EXPECT_EQ(manager->GetCallbackDepth(), 0);
    EXPECT_NE(manager->GetVorlaMixSystem(), nullptr);
    EXPECT_NE(manager->GetChannelGroup_FX_IgnoreVolume(), nullptr);

    g_OnCallback = nullptr;
    // Picks the rate that is not in force: two callbacks leave 48000, so this asks for 44100 and a
    // third callback is due.
    manager->EditRequestedSettings().sampleRate = rate == 44100 ? 48000 : 44100;
    manager->AfterLoad(0);
    EXPECT_EQ(g_Callbacks.size(), 3u) << "the depth came back, so a later change is told again";
}

TEST_F(ScriptCallbackFixture, SampleArraysHoldTheKitBlockAndReplaceOtherLengthsPerCall)
{
    // 1024 frames of stereo per kit block; start-up asks the kit for up to 8 input channels, which
    // is the larger count, so a block of any unit fits.
    manager->EditRequestedSettings().speakerMode = 2;
    manager->EditRequestedSettings().dspBufferSize = 1024;
    manager->AfterLoad(0);
    ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);

    ScriptCallbackBuffer& buffer = manager->GetScriptCallbackBuffer();
    EXPECT_EQ(&buffer, &manager->GetScriptCallbackBuffer()) << "made once";
    EXPECT_EQ(buffer.GetPCMArrayLength(), 4096);
    EXPECT_EQ(buffer.GetFilterArrayLength(), 1024 * 8);

    // The second lock on the same thread would hang if the mutex were not recursive. The arrays
    // are fetched with their mutex held, here and for PCM below.
    ScopedMutexLock filterLock(buffer.GetFilterMutex());
    ScopedMutexLock again(buffer.GetFilterMutex()); // recursive
    const ScriptingArrayPtr kept = buffer.GetFilterArray(1024 * 8);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(kept), 1024 * 8);
    EXPECT_EQ(buffer.GetFilterArray(1024 * 8), kept);
    // A length other than the kept one gets an array of its own, and the next request for 8192
    // must still find the first one.
    const ScriptingArrayPtr fresh = buffer.GetFilterArray(1024);
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(GetScriptingArrayLength(fresh), 1024);
    EXPECT_EQ(buffer.GetFilterArray(1024 * 8), kept) << "the kept array stays";
    // Nothing native but the collector handle refers to the kept array.
    *static_cast<float*>(GetScriptingArrayElementPtr(kept, 5, sizeof(float))) = 0.75f;
    CollectScriptingGarbage();
    // Reading 0.75 back from element 5 after a collection shows that the array and its contents
    // survived, not merely that an array of the right length is returned.
    EXPECT_EQ(*static_cast<float*>(GetScriptingArrayElementPtr(buffer.GetFilterArray(1024 * 8), 5, sizeof(float))),
              0.75f);

    ScopedMutexLock pcmLock(buffer.GetPCMMutex());
    const ScriptingArrayPtr pcm = buffer.GetPCMArray(4096);
    EXPECT_EQ(GetScriptingArrayLength(pcm), 4096);
    EXPECT_EQ(buffer.GetPCMArray(4096), pcm);
    EXPECT_NE(buffer.GetPCMArray(1024), pcm);
}

// Stays outside the fixture because no kit may be started: AfterLoad is not called, and audio is
// disabled before the buffer is made.
TEST(ScriptCallbackBuffer, DisabledAudioHasMutexesButNoArrays)
{
    AudioManager* manager =
        static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
    ASSERT_NE(manager, nullptr);
    manager->SetDisableAudio(true);
    {
        // The buffer is built on a reference to the manager, so the inner scope ends it before the
        // manager is deleted. Within the scope the locks are released before the buffer that owns
        // their mutexes goes.
        ScriptCallbackBuffer buffer(*manager);
        ScopedMutexLock lock(buffer.GetFilterMutex());
        ScopedMutexLock pcmLock(buffer.GetPCMMutex());
        EXPECT_EQ(buffer.GetFilterArrayLength(), 0);
        EXPECT_EQ(buffer.GetPCMArrayLength(), 0);
    }
    DeleteObjectNow(manager);
}
} // namespace
