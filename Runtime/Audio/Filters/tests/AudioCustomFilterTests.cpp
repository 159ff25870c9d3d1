// Script filters: a script class with OnAudioFilterRead, registered here, processes the blocks of
// its component's unit; exceptions, disabled components, a kit restart and a release while the
// mixer runs the unit.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioModule.h"
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CustomFilterTest
{
// Feeds blocks to an AudioCustomFilter and checks what the script behind it saw and what came
// back. The script classes are registered with the class builder during static initialisation, and
// the fixture gives one of them to a component on a game object. Blocks arrive in two ways:
// RunBlock calls the read callback directly on the test thread, while PlayTone and PullRender send
// a constant tone through the kit's mix. The doubling script reports through the global atomics,
// which the tests read afterwards.
class FilterScriptBase : public Managed::ScriptObject
{
public:
    // Registered on the script base as private fields, so the script classes below get both by
    // inheritance.
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

// The counters and flags are atomic because the release test runs the script on a mixer thread
// while the test thread reads them. SetUp resets only the call count and the throw flag, so a test
// must run a block before it reads the last length, channels or array.
std::atomic<int> g_Calls{0};
std::atomic<int> g_LastLength{0};
std::atomic<int> g_LastChannels{0};
// Kept for comparing addresses only; nothing reads the array through it.
std::atomic<const void*> g_LastArray{nullptr};
std::atomic<bool> g_Throw{false};

// Script components derive from the engine's script behaviour class, found by its name.
class ScriptBehaviourDouble : public FilterScriptBase
{
};

// Doubles every sample; records what it was handed.
class DoublingFilterScript : public ScriptBehaviourDouble
{
public:
    // Works in place, so a block of 0.25 comes back as 0.5. The length counts samples over all
    // channels, not frames: 64 frames of two channels give 128.
    void OnAudioFilterRead(Managed::ArrayOf<float>* data, int32_t channels)
    {
        // Counted before the possible raise, so a call that throws is counted too.
        ++g_Calls;
        g_LastLength = data->Length();
        g_LastChannels = channels;
        g_LastArray = data;
        // Raised before the first sample is changed, so the script leaves the array as it received
        // it.
        if (g_Throw)
        {
            Managed::RaiseArgument("the filter failed");
        }
        for (int32_t i = 0; i < data->Length(); ++i)
        {
            (*data)[i] = 2.0f * (*data)[i];
        }
    }
};

// Writes 0.25 into every sample: a generator when a source plays its unit.
class ConstantFilterScript : public ScriptBehaviourDouble
{
public:
    // Overwrites whatever the block held, so 0.25 in the output can be traced to the script and
    // not to its input.
    void OnAudioFilterRead(Managed::ArrayOf<float>* data, int32_t)
    {
        for (int32_t i = 0; i < data->Length(); ++i)
        {
            (*data)[i] = 0.25f;
        }
    }
};

// Static objects of one source file are initialised in the order they are defined, so the base is
// registered before the classes that name it as their parent. Keep this order when adding a script
// class.
Managed::Class* const s_FilterScriptBase =
    Managed::ClassBuilder<FilterScriptBase>("Assembly-CSharp.dll", "FilterTests", "ScriptBase")
        .Field<&FilterScriptBase::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
        .Field<&FilterScriptBase::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
        .Register();
// The managed name differs from the C++ one: the engine looks for MonoBehaviour, not for the name
// of the double.
Managed::Class* const s_ScriptBehaviourDouble =
    Managed::ClassBuilder<ScriptBehaviourDouble>("VorlaEngine.dll", "VorlaEngine", "MonoBehaviour")
        .Parent<FilterScriptBase>()
        .Register();
Managed::Class* const s_DoublingFilterScript =
    Managed::ClassBuilder<DoublingFilterScript>("Assembly-CSharp.dll", "FilterTests", "DoublingFilter")
        .Parent<ScriptBehaviourDouble>()
        .Method<&DoublingFilterScript::OnAudioFilterRead>("OnAudioFilterRead")
        .Register();

Managed::Class* const s_ConstantFilterScript =
    Managed::ClassBuilder<ConstantFilterScript>("Assembly-CSharp.dll", "FilterTests", "ConstantFilter")
        .Parent<ScriptBehaviourDouble>()
        .Method<&ConstantFilterScript::OnAudioFilterRead>("OnAudioFilterRead")
        .Register();

// A generator that ignores its input and state. Its level of 0.25 becomes 0.5 once the doubling
// script has run on it.
VORLAMIX_RESULT ConstantTone(VORLAMIX_DSP_STATE*, float*, float* out, unsigned int length, int, int channels)
{
    // Both factors are widened first, so the sample count is not computed in 32 bits.
    std::fill(out, out + size_t(length) * size_t(channels), 0.25f);
    return VORLAMIX_OK;
}

// Holds one manager, one scripted object and at most one filter. Teardown goes from the users to
// what they use: filter, game object, service pointer, manager.
class CustomFilterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Globals outlive a test, so a count or a throw flag left by the previous one would carry
        // over.
        g_Calls = 0;
        g_Throw = false;
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        // The code under test reaches the manager through a global lookup, not through this
        // fixture, so the slot is filled before loading and stays filled until TearDown.
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
        // Script behaviours reach their units through the module's services, as in the player.
        MonoBehaviourServices services = GetMonoBehaviourServices();
        // The struct is fetched, changed in one member and set again, which leaves the other
        // services as they were.
        services.audio = &module.GetScriptServices();
        SetMonoBehaviourServices(services);
        gameObject = &CreateGameObjectWithComponents("Scripted", "Transform", nullptr);
        // The script class is passed at creation so that the component gets its managed instance,
        // which the assertions below require.
        behaviour = static_cast<MonoBehaviour*>(
            CreateComponentOnGameObject(*gameObject, MonoBehaviour::kClassID,
                                        reinterpret_cast<ScriptingClassPtr>(s_DoublingFilterScript), nullptr));
        ASSERT_NE(behaviour, nullptr);
        ASSERT_NE(behaviour->GetInstance(), nullptr);
    }

    void TearDown() override
    {
        // Comes first so that results forced by a test do not reach the calls made while tearing
        // down.
        VorlaMix::Seam::Enable(false);
        // The filter was built on a reference to the behaviour, so it has to go before the game
        // object that owns the behaviour.
        filter.reset();
        DestroyGameObject(*gameObject);
        MonoBehaviourServices services = GetMonoBehaviourServices();
        // The services live inside the fixture's module and die with it; a pointer left here would
        // dangle in the next test.
        services.audio = nullptr;
        SetMonoBehaviourServices(services);
        // Emptied before the delete, so the slot does not point to a destroyed manager.
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    // The script unit, running, at the head of the "FX_IgnoreVol" group.
    VorlaMix::DSP* PlacedUnit()
    {
        // Assigning here destroys any filter left from an earlier call.
        filter = std::make_unique<AudioCustomFilter>(*behaviour);
        VorlaMix::DSP* dsp = filter->GetOrCreateDSP();
        EXPECT_NE(dsp, nullptr);
        // A new unit starts bypassed, and the mix would pass it by without calling the script.
        dsp->setBypass(false);
        manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
        return dsp;
    }

    // Starts the constant tone in the group that PlacedUnit uses. The caller must stop the channel
    // and release the tone, because TearDown does neither and the next call overwrites the
    // pointer.
    VorlaMix::Channel* PlayTone()
    {
        VORLAMIX_DSP_DESCRIPTION description{};
        description.read = &ConstantTone;
        VorlaMix::System* system = manager->GetVorlaMixSystem();
        EXPECT_EQ(system->createDSP(&description, &tone), VORLAMIX_OK);
        VorlaMix::Channel* channel = nullptr;
        // Started paused, so the channel is already in its group when the first block is mixed.
        EXPECT_EQ(system->playDSP(VORLAMIX_CHANNEL_FREE, tone, true, &channel), VORLAMIX_OK);
        channel->setChannelGroup(manager->GetChannelGroup_FX_IgnoreVolume());
        channel->setPaused(false);
        return channel;
    }

    // Calls the unit's read callback on a block of `frames` x `channels` samples of 0.25.
    std::vector<float> RunBlock(VorlaMix::DSP* dsp, unsigned int frames, int channels)
    {
        // The output starts equal to the input, so 0.25 in the result means the script's doubling
        // did not arrive, whether the callback copied the block or left it alone.
        std::vector<float> in(size_t(frames) * size_t(channels), 0.25f);
        std::vector<float> out = in;
        // A state built by hand with the unit as its instance is enough for the callback, which
        // lets a block run without the mixer.
        VORLAMIX_DSP_STATE state{reinterpret_cast<VORLAMIX_DSP*>(dsp), nullptr};
        EXPECT_EQ(AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), frames, channels, channels),
                  VORLAMIX_OK);
        return out;
    }

    AudioModule module;
    AudioManager* manager = nullptr;
    Vorla::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = nullptr;
    // Null until a test makes one; the release test resets it each round.
    std::unique_ptr<AudioCustomFilter> filter;
    // Set by PlayTone and released by the test that called it.
    VorlaMix::DSP* tone = nullptr;
};

// Follows one filter through creation, cleanup, disabled audio, a failed creation and a retry.
TEST_F(CustomFilterFixture, ANewUnitStartsBypassedWithTheReadCallbackAndTheFilterAsUserData)
{
    // Enabled before the filter is built, so that the creation made by its constructor is counted.
    VorlaMix::Seam::Enable(true);
    filter = std::make_unique<AudioCustomFilter>(*behaviour);
    VorlaMix::DSP* dsp = filter->GetDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::createDSP"), 1);
    // Starts at the opposite of the expected value, so a getter that wrote nothing would fail the
    // test.
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    void* userData = nullptr;
    dsp->getUserData(&userData);
    EXPECT_EQ(userData, filter.get());
    EXPECT_EQ(FindCustomFilterOfDSP(dsp), filter.get());
    EXPECT_EQ(filter->GetOrCreateDSP(), dsp);

    // Leaves the filter without a unit, so each later request has to create one and cannot hand
    // back the old one.
    filter->Cleanup();
    EXPECT_EQ(filter->GetDSP(), nullptr);

    manager->SetDisableAudio(true);
    EXPECT_EQ(filter->GetOrCreateDSP(), nullptr);
    manager->SetDisableAudio(false);

    // With false as the last argument the error is spent on one call, so the final request
    // succeeds without the seam being reset.
    VorlaMix::Seam::ForceResult("System::createDSP", VORLAMIX_ERR_MEMORY, false);
    const std::string log = CaptureReports([&] { EXPECT_EQ(filter->GetOrCreateDSP(), nullptr); });
    EXPECT_NE(log.find("Runtime/Audio/Filters/AudioCustomFilter("), std::string::npos) << log;
    // The report quotes the source expression word for word, so rewording that call in the filter
    // breaks this check.
    EXPECT_NE(log.find("Error executing GetAudioManager().GetVorlaMixSystem()->createDSP(&dspdesc, &m_DSP)"),
              std::string::npos)
        << log;
    EXPECT_NE(filter->GetOrCreateDSP(), nullptr) << "the next request tries again";
}

TEST_F(CustomFilterFixture, TheScriptSeesTheBlockAndWhatItLeavesIsWhatTheKitGets)
{
    VorlaMix::DSP* dsp = PlacedUnit();
    ScriptCallbackBuffer& buffer = manager->GetScriptCallbackBuffer();
    const int32_t kept = buffer.GetFilterArrayLength();
    // At least four samples leave two frames or more for both the stereo and the mono block.
    ASSERT_GE(kept, 4);
    // Half as many frames in two channels fill the kept array exactly: with 2048 samples kept,
    // 1024 frames of stereo make 2048.
    const unsigned int frames = static_cast<unsigned int>(kept / 2);

    std::vector<float> out = RunBlock(dsp, frames, 2);
    EXPECT_EQ(g_LastLength.load(), kept);
    EXPECT_EQ(g_LastChannels.load(), 2);
    EXPECT_EQ(out.front(), 0.5f);
    EXPECT_EQ(out.back(), 0.5f);
    const void* steady = g_LastArray.load();
    RunBlock(dsp, frames, 2);
    EXPECT_EQ(g_LastArray.load(), steady) << "a steady stream reuses the kept array";

    // The same frames in one channel need only half the samples, so the block no longer matches
    // the kept array.
    out = RunBlock(dsp, frames, 1);
    EXPECT_EQ(g_LastLength.load(), kept / 2);
    EXPECT_EQ(g_LastChannels.load(), 1);
    EXPECT_NE(g_LastArray.load(), steady) << "another size gets an array of its own";
    EXPECT_EQ(out.back(), 0.5f);

    // Through the kit's mix as well: the tone comes out doubled.
    VorlaMix::Channel* channel = PlayTone();
    std::vector<float> mixed(4096 * 2);
    ASSERT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), mixed.data(), 4096), VORLAMIX_OK);
    // The tone of 0.25 passes the unit at the head of its group, so 0.5 here shows that the mixer
    // itself ran the script.
    EXPECT_NEAR(mixed[mixed.size() - 1], 0.5f, 1e-4f);
    // The channel plays the tone unit, so it is stopped before the unit is released.
    channel->stop();
    tone->release();
}

TEST_F(CustomFilterFixture, AThrowingScriptLeavesTheBlockAndADisabledComponentIsNotCalled)
{
    VorlaMix::DSP* dsp = PlacedUnit();
    g_Throw = true;
    std::vector<float> out;
    const std::string log = CaptureReports([&] { out = RunBlock(dsp, 64, 2); });
    EXPECT_NE(log.find("ArgumentException"), std::string::npos) << log;
    EXPECT_EQ(out.front(), 0.25f) << "the block stays as the kit had it";
    g_Throw = false;
    out = RunBlock(dsp, 64, 2);
    // Two calls: the one that threw and the one that worked.
    EXPECT_EQ(g_Calls.load(), 2);
    EXPECT_EQ(out.front(), 0.5f);

    behaviour->SetEnabled(false);
    // The fixture made this filter itself, so the test passes the component's new state on to it.
    filter->SyncEnabledState();
    out = RunBlock(dsp, 64, 2);
    EXPECT_EQ(g_Calls.load(), 2);
    EXPECT_EQ(out.front(), 0.25f);
    EXPECT_FALSE(filter->IsInScriptCallback());
}

TEST_F(CustomFilterFixture, AKitRestartKeepsEachUnitsBypass)
{
    filter = std::make_unique<AudioCustomFilter>(*behaviour);
    // Differs from the bypassed start of a new unit; otherwise a lost state would look like a
    // restored one.
    filter->GetOrCreateDSP()->setBypass(false);
    manager->ResetSoundSystem();
    ASSERT_NE(filter->GetDSP(), nullptr);
    bool bypass = true;
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass) << "restored from the saved state, not the new unit's bypassed start";

    // A unit whose user data cannot be read takes the negation of the component's enabled flag.
    // The restore step runs alone here, so the forced answer reaches no other unit.
    behaviour->SetEnabled(false);
    // Saving reads the units, so it has to come before their release; restoring then makes new
    // ones.
    SaveScriptFilterBypassStates();
    ReleaseScriptFilterUnits();
    VorlaMix::Seam::Enable(true);
    // With true the error holds for repeated calls, until the seam is switched off below.
    VorlaMix::Seam::ForceResult("DSP::getUserData", VORLAMIX_ERR_INVALID_HANDLE, true);
    const std::string log = CaptureReports([] { RestoreScriptFilterBypassStates(); });
    VorlaMix::Seam::Enable(false);
    EXPECT_NE(log.find("Error executing dsp->getUserData((void**)&filter)"), std::string::npos) << log;
    ASSERT_NE(filter->GetDSP(), nullptr);
    filter->GetDSP()->getBypass(&bypass);
    // The component is disabled, so the negated flag gives bypass on.
    EXPECT_TRUE(bypass);
}

TEST_F(CustomFilterFixture, AUnitReleasedWhileTheMixerRunsItGetsNoCallbackAfterTheRelease)
{
    // Shared by the two threads. The pointer is set before the thread starts and only read after
    // that; the other two members change while it runs, so they are atomic.
    struct Mixer
    {
        AudioManager* manager;
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
    };

    // Repeated so that the release falls at different moments of a block.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        PlacedUnit();
        VorlaMix::Channel* channel = PlayTone();
        Mixer mixer{manager};
        Thread thread;
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                auto* m = static_cast<Mixer*>(data);
                std::vector<float> out(256 * 2);
                while (!m->stop.load())
                {
                    VorlaMix::PullRender(m->manager->GetVorlaMixSystem(), out.data(), 256);
                    ++m->blocks;
                }
                return nullptr;
            },
            &mixer));
        // Waits until the script has run at least once and then for zero, one or two finished
        // blocks, depending on the round: round 5 waits for two.
        while (g_Calls.load() == 0 || mixer.blocks.load() < round % 3)
        {
            std::this_thread::yield();
        }
        // Runs on the test thread while the mixer keeps pulling. Once it returns, no callback may
        // be running, so the count read next has to be final.
        filter->Cleanup();
        const int callsAtRelease = g_Calls.load();
        EXPECT_FALSE(filter->IsInScriptCallback());
        const int blocksAtRelease = mixer.blocks.load();
        // The block in progress may have begun before the release, but the second one to finish
        // began after it. From 7 blocks the loop waits for 9.
        while (mixer.blocks.load() < blocksAtRelease + 2)
        {
            std::this_thread::yield();
        }
        mixer.stop = true;
        // The thread uses the mixer struct on this stack frame, so it must end before the round
        // does.
        thread.WaitForExit();
        EXPECT_EQ(g_Calls.load(), callsAtRelease);
        channel->stop();
        tone->release();
        filter.reset();
        // A count left from this round would let the next round's wait end before its own script
        // had run.
        g_Calls = 0;
    }
}

// A source without a clip plays the script unit of its object; a listener that took the unit first
// keeps it; with no script either, the source says what it needs.
TEST_F(CustomFilterFixture, ASourceWithoutAClipPlaysTheScriptUnitUnlessAListenerTookItFirst)
{
    // A null warning means that no message is looked for, not that the log has to be empty.
    struct Case
    {
        const char* what;
        bool script;
        bool listenerFirst;
        const char* warning;
        bool plays;
    };

    const Case cases[] = {
        {"script only", true, false, nullptr, true},
        {"listener first", true, true, "GameObject has both an AudioSource and an AudioListener attached.", false},
        {"no script", false, false,
         "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Plain).",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The expected warning quotes the name of the object without a script, so the two texts
        // must change together.
        Vorla::GameObject& object =
            CreateGameObjectWithComponents(c.script ? "Scripted source" : "Plain", "Transform", nullptr);
        if (c.listenerFirst)
        {
            AddComponentByName(object, "AudioListener", nullptr);
        }
        if (c.script)
        {
            CreateComponentOnGameObject(object, MonoBehaviour::kClassID,
                                        reinterpret_cast<ScriptingClassPtr>(s_ConstantFilterScript), nullptr);
        }
        if (c.listenerFirst)
        {
            // Called here directly so that the listener holds the script unit before the source
            // exists.
            static_cast<AudioListener*>(object.FindComponentOfExactClass(AudioListener::kClassID))->ApplyFilters();
        }
        AudioSource* source = nullptr;
        const std::string log = CaptureReports(
            [&]
            {
                source = static_cast<AudioSource*>(AddComponentByName(object, "AudioSource", nullptr));
                ASSERT_NE(source, nullptr);
                // Creation and playback share one capture, so a warning from either step is found.
                source->Play();
            });
        if (c.warning != nullptr)
        {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
        EXPECT_EQ(source->IsPlaying(), c.plays);
        if (c.plays)
        {
            manager->Update();
            std::vector<float> out(4096 * 2);
            ASSERT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), 4096), VORLAMIX_OK);
            // The script overwrites its block with 0.25, so this level can only be reached if the
            // source plays the script unit.
            EXPECT_NEAR(out.back(), 0.25f, 0.01f) << "what the script writes is what plays";
            source->Stop(true);
            EXPECT_FALSE(source->IsPlaying());
        }
        // Destroyed in each round, so a later case starts without this source.
        DestroyGameObject(object);
    }
}
} // namespace CustomFilterTest
