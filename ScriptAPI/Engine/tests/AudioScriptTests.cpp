// The script-side audio classes over the engine's audio module: the internal calls by both their
// texts, the checks and warnings of the source's calls, calls on destroyed objects, the temporary
// object of a clip played at a point, the mixer's exposed names, the configuration event and the
// camera device value type.
#include "Platform/Audio/VorlaMixTestSetup.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSettings.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/WebCamDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Tests here drive the audio module through script objects and check the result on the native
// objects behind them, or the other way round. The fixture builds a native manager, clip and
// source in that order and then fetches script wrappers for the last two. Errors are observed on
// two separate channels: managed exceptions, which RaisedBy turns into text, and logged reports,
// which CaptureReports collects. Callbacks from the engine into scripts are checked through small
// registered classes whose static methods write to globals, which each test resets before use.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager,
                 VorlaMix::PullKitSetup);

namespace
{
// "ClassName: message" of the managed exception the action raised, or "" when none.
std::string RaisedBy(const std::function<void()>& action)
{
    // Only managed exceptions are caught; another C++ exception passes through and fails the test.
    // An empty message still leaves the separator, so a bare null reference reads
    // "System.NullReferenceException: " with a trailing space.
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetClassFullName(Managed::GetObjectClass(e.GetObject())) + ": " +
               Managed::GetExceptionMessage(e.GetObject());
    }
    return "";
}

// Each text is a full signature with parameter types. The registration test derives the short form
// from it, so a new entry needs just this one line.
const char* const kFullTexts[] = {
    "VorlaEngine.AudioClip::get_length()",
    "VorlaEngine.AudioSource::get_volume()",
    "VorlaEngine.AudioSource::set_volume(System.Single)",
    "VorlaEngine.AudioSource::set_pitch(System.Single)",
    "VorlaEngine.AudioSource::get_time()",
    "VorlaEngine.AudioSource::get_clip()",
    "VorlaEngine.AudioSource::set_clip(VorlaEngine.AudioClip)",
    "VorlaEngine.AudioSource::get_outputAudioMixerGroup()",
    "VorlaEngine.AudioSource::set_outputAudioMixerGroup(VorlaEngine.Audio.AudioMixerGroup)",
    "VorlaEngine.AudioSource::Play(System.UInt64)",
    "VorlaEngine.AudioSource::PlayDelayed(System.Single)",
    "VorlaEngine.AudioSource::Stop()",
    "VorlaEngine.AudioSource::INTERNAL_CALL_Pause(VorlaEngine.AudioSource)",
    "VorlaEngine.AudioSource::get_isPlaying()",
    "VorlaEngine.AudioSource::PlayOneShot(VorlaEngine.AudioClip,System.Single)",
    "VorlaEngine.AudioSource::get_loop()",
    "VorlaEngine.AudioSource::set_loop(System.Boolean)",
    "VorlaEngine.AudioSource::set_playOnAwake(System.Boolean)",
    "VorlaEngine.AudioSource::get_spatialBlend()",
    "VorlaEngine.AudioSource::set_spatialBlend(System.Single)",
    "VorlaEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)",
};

bool Registered(const std::string& name)
{
    // Walks the linked registrations and compares whole names, so a text that still has its
    // parameter list does not match a short name.
    for (const InternalCallRegistration* r = GetFirstInternalCallRegistration(); r != nullptr; r = r->GetNext())
    {
        if (name == r->GetName())
        {
            return true;
        }
    }
    return false;
}

class AudioScript : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is created, put in its slot and loaded before the clip and the source, so
        // both are set up with an audio manager in place.
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        // 44100 samples at 44100 Hz make exactly one second of mono sound, which agrees with the
        // channel count, frequency and length given to the clip below.
        path = SoundTestFiles::WriteFile("script-source.wav",
                                         SoundTestFiles::WavBytes(std::vector<float>(44100, 0.5f), 44100));
        clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        // The clip's description is filled in by hand, and it has to be complete before AfterLoad
        // is called on the clip.
        clip->m_Resource = SoundTestFiles::Resource(path);
        clip->m_Channels = 1;
        clip->m_Frequency = 44100;
        clip->m_Length = 1.0f;
        clip->AfterLoad(kAfterLoadFromFile);
        object = &CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
        native = static_cast<AudioSource*>(object->FindComponentOfExactClass(AudioSource::kClassID));
        // Starts the flag from a known false, so the later test that sets it from script sees a
        // real change.
        native->SetPlayOnAwake(false);
        source = Script<VorlaEngine::AudioSource>(native);
        scriptClip = Script<VorlaEngine::AudioClip>(clip);
    }

    void TearDown() override
    {
        // A test that destroys the object itself sets this pointer to null, which prevents a
        // second destruction here.
        if (object != nullptr)
        {
            DestroyGameObject(*object);
        }
        // The clip goes after the object whose source may still refer to it. The slot is cleared
        // before the manager is deleted, so it never holds a pointer to a freed manager.
        DeleteObjectNow(clip);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        std::remove(path.c_str());
    }

    template <class T>
    static T* Script(Object* nativeObject)
    {
        // The cast is unchecked, so T has to be the script class that belongs to the native
        // object's class.
        return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(nativeObject));
    }

    AudioManager* manager = nullptr;
    std::string path;
    AudioClip* clip = nullptr;
    Vorla::GameObject* object = nullptr;
    AudioSource* native = nullptr;
    VorlaEngine::AudioSource* source = nullptr;
    VorlaEngine::AudioClip* scriptClip = nullptr;
};
} // namespace

TEST(AudioScriptCalls, EveryCallIsRegisteredByItsShortNameAndResolvesFromBothTexts)
{
    for (const char* full : kFullTexts)
    {
        SCOPED_TRACE(full);
        const std::string text(full);
        // Cuts at the opening parenthesis: "VorlaEngine.AudioSource::Play(System.UInt64)" gives
        // "VorlaEngine.AudioSource::Play".
        const std::string shortName = text.substr(0, text.find('('));
        EXPECT_TRUE(Registered(shortName));
        EXPECT_NE(Managed::ResolveInternalCall(full), nullptr);
        // Both texts must lead to the same function, not merely to some function each.
        EXPECT_EQ(Managed::ResolveInternalCall(full), Managed::ResolveInternalCall(shortName.c_str()));
    }
}

TEST_F(AudioScript, TheSourceCallsReachTheNativeSource)
{
    EXPECT_FLOAT_EQ(scriptClip->get_length(), 1.0f);
    // 3.0 lies above the range and is stored as 1.0. The following 0.25 is within it and arrives
    // unchanged, read from the native side this time.
    source->set_volume(3.0f);
    EXPECT_FLOAT_EQ(source->get_volume(), 1.0f) << "clamped";
    source->set_volume(0.25f);
    EXPECT_FLOAT_EQ(native->GetVolume(), 0.25f);
    source->set_loop(true);
    EXPECT_TRUE(source->get_loop());
    source->set_playOnAwake(true);
    EXPECT_TRUE(native->GetPlayOnAwake());

    source->set_clip(scriptClip);
    // Pointer equality holds because a native clip keeps one script wrapper, so reading the clip
    // back gives the very object that was set.
    EXPECT_EQ(source->get_clip(), scriptClip);
    // Null is a valid clip: it clears the native reference as well, without raising.
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip(), nullptr);
    EXPECT_EQ(native->GetAudioClip(), nullptr);

    source->set_clip(scriptClip);
    const std::string reported = CaptureReports(
        [&]
        {
            source->Play();
            EXPECT_TRUE(source->get_isPlaying());
            // This call is static and takes the source as an argument, unlike the member calls
            // around it.
            VorlaEngine::AudioSource::INTERNAL_CALL_Pause(source);
            source->Play();
            // A one-shot without a clip is quietly ignored, in contrast to PlayClipAtPoint, which
            // raises for a null clip.
            source->PlayOneShot(nullptr);
            source->PlayOneShot(scriptClip);
            source->Stop();
        });
    EXPECT_EQ(reported, "") << "a plain Play, a one-shot without a clip and Stop log nothing";
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(AudioScript, PitchRefusesInfiniteAndNaNValuesWithWarningsOnTheSource)
{
    // Sets a known pitch first, so each refused value can be shown to leave 2.0 in place.
    source->set_pitch(2.0f);

    struct Case
    {
        float value;
        const char* message;
    };

    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const std::string reported = CaptureReports([&] { source->set_pitch(c.value); });
        EXPECT_EQ(CountOccurrences(reported, c.message), 1u) << reported;
        // The shorter text is common to both warnings, so a count of one shows that NaN is not
        // reported as infinite as well.
        EXPECT_EQ(CountOccurrences(reported, "Attempt to set pitch"), 1u) << reported;
        EXPECT_FLOAT_EQ(native->GetPitch(), 2.0f);
    }
}

TEST_F(AudioScript, ADelayedPlayWarnsOncePerCallAndSchedulesTheStartLater)
{
    source->set_clip(scriptClip);
    // The second round shows that the warning comes with each call and is not limited to the
    // first.
    for (int call = 0; call < 2; ++call)
    {
        const std::string reported = CaptureReports([&] { source->Play(44100); });
        EXPECT_EQ(CountOccurrences(reported, "Delayed playback via the optional argument of Play is deprecated. Use "
                                             "PlayDelayed instead!"),
                  1u)
            << reported;
        // A negative scheduled start is a delay relative to now, in seconds: 44100 samples at
        // 44100 Hz are one second, stored as -1.0.
        EXPECT_DOUBLE_EQ(native->scheduledStart, -1.0) << "a start one second from now";
    }

    struct Case
    {
        float delay;
        double start;
    };

    // A negative delay counts as none and gives 0.0, while two seconds give -2.0. If -1.0 were
    // stored without that clamp, its sign would be flipped to 1.0.
    for (const Case& c : {Case{-1.0f, 0.0}, Case{2.0f, -2.0}})
    {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(CaptureReports([&] { source->PlayDelayed(c.delay); }), "");
        EXPECT_DOUBLE_EQ(native->scheduledStart, c.start);
    }
}

TEST_F(AudioScript, CallsOnADestroyedSourceRaiseAndLogNothing)
{
    DestroyGameObject(*object);
    // Tells TearDown that the object is gone. The fixture's native source pointer is stale from
    // here on, so the calls below go through the script object.
    object = nullptr;
    const std::string reported = CaptureReports(
        [&]
        {
            // NaN would normally log a warning. The empty report shows that the check for a
            // destroyed source comes first, and the same holds for the delayed Play below.
            EXPECT_EQ(RaisedBy([&] { source->set_pitch(std::nanf("")); }), "System.NullReferenceException: ");
            EXPECT_EQ(RaisedBy([&] { source->Play(44100); }), "System.NullReferenceException: ");
            // The clip is still alive, so the exception can come only from the missing source.
            EXPECT_EQ(RaisedBy([&] { source->PlayOneShot(scriptClip); }), "System.NullReferenceException: ");
            EXPECT_EQ(RaisedBy([&] { source->get_volume(); }), "System.NullReferenceException: ");
        });
    EXPECT_EQ(reported, "");
}

TEST_F(AudioScript, PlayClipAtPointWithoutAClipRaisesBeforeAnyObjectIsMade)
{
    EXPECT_EQ(RaisedBy(
                  [] {
                      VorlaEngine::AudioSource::PlayClipAtPoint(nullptr, VorlaEngine::Vector3{1, 2, 3});
                  }),
              "System.NullReferenceException: ");
    // The failed call must not leave a half-built object in the scene, so the name is looked up
    // before a valid call creates one.
    EXPECT_EQ(VorlaEngine::GameObject::Find(Managed::NewString("Clip At Point")), nullptr);

    VorlaEngine::AudioSource::PlayClipAtPoint(scriptClip, VorlaEngine::Vector3{1, 2, 3}, 0.5f);
    VorlaEngine::GameObject* made = VorlaEngine::GameObject::Find(Managed::NewString("Clip At Point"));
    ASSERT_NE(made, nullptr);
    // Goes from the script object to its native GameObject through the cached pointer, then to the
    // source, because clip and volume are checked on the native side.
    auto* madeSource = static_cast<AudioSource*>(
        static_cast<Vorla::GameObject*>(made->GetCachedPtr())->FindComponentOfExactClass(AudioSource::kClassID));
    ASSERT_NE(madeSource, nullptr);
    EXPECT_EQ(madeSource->GetAudioClip(), clip);
    EXPECT_FLOAT_EQ(madeSource->GetVolume(), 0.5f);
    EXPECT_TRUE(madeSource->IsPlaying());
    // The fixture does not know this object, so the test destroys it here, before TearDown deletes
    // the clip its source refers to.
    DestroyGameObject(*static_cast<Vorla::GameObject*>(made->GetCachedPtr()));
}

TEST_F(AudioScript, SetFloatAnswersWhetherTheMixerExposesTheName)
{
    auto* mixer = static_cast<AudioMixer*>(CreateObjectByClassID(AudioMixer::kClassID, 0, kMemBaseObject));
    auto* snapshot =
        static_cast<AudioMixerSnapshot*>(CreateObjectByClassID(AudioMixerSnapshot::kClassID, 0, kMemBaseObject));
    snapshot->SetName("Snapshot");
    // Mixer and snapshot refer to each other by instance ID, so both have to exist before either
    // link is set.
    snapshot->m_AudioMixer = PPtr<AudioMixer>(mixer->GetInstanceID());
    mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot->GetInstanceID()));
    mixer->CheckConsistency();
    MixerTest::MixerRecipe recipe;
    recipe.groups = {MixerTest::Group(-1, 0, 1)};
    recipe.snapshots = {{"Snapshot", {0, 1}, {}, {}}};
    // The explicit length of 7 keeps the terminating zero as part of the string; built from the
    // literal alone, it would stop after the six letters.
    recipe.groupNames = std::string("Master\0", 7);
    // Names and indices are parallel lists: "Level" is exposed at position 0 and maps to index 0.
    recipe.exposed = {"Level"};
    recipe.exposedIndices = {0};
    // The constant is allocated from the mixer's own allocator and has to be set before AfterLoad
    // runs.
    mixer->SetConstant(MixerTest::Build(recipe, mixer->GetBlobAllocator()));
    mixer->AfterLoad(0);

    auto* scriptMixer = Script<VorlaEngine::Audio::AudioMixer>(mixer);
    EXPECT_TRUE(scriptMixer->SetFloat(Managed::NewString("Level"), -6.0f));
    // Starts as true so that the false expected below must come from the call itself.
    bool known = true;
    const std::string reported =
        CaptureReports([&] { known = scriptMixer->SetFloat(Managed::NewString("Nothing"), 1.0f); });
    EXPECT_FALSE(known);
    EXPECT_NE(reported.find("Exposed name does not exist: Nothing"), std::string::npos) << reported;

    DeleteObjectNow(mixer);
    DeleteObjectNow(snapshot);
    // The script object outlives the native mixer. Even the name that worked before now raises
    // instead of returning false.
    EXPECT_EQ(RaisedBy([&] { scriptMixer->SetFloat(Managed::NewString("Level"), 0.0f); }),
              "System.NullReferenceException: ");
}

namespace
{
// Collects what the listeners hear, in order. It is global because the listeners are static
// methods with no object to store it in.
std::vector<std::string> g_Heard;

struct ConfigurationListener : Managed::ScriptObject
{
    static void First(bool changed) { g_Heard.push_back(changed ? "first changed" : "first same"); }

    static void Second(bool changed) { g_Heard.push_back(changed ? "second changed" : "second same"); }
};

Managed::Class* const s_Listener =
    Managed::ClassBuilder<ConfigurationListener>("Assembly-CSharp.dll", "", "ConfigurationListener")
        .Method<&ConfigurationListener::First>("First")
        .Method<&ConfigurationListener::Second>("Second")
        .Register();

// Builds a delegate for a listener method found by name. The target is null because the methods
// are static. An unknown name records a test failure and returns null, so a misspelling does not
// pass unnoticed.
VorlaEngine::AudioSettings::AudioConfigurationChangeHandler* Handler(const char* method)
{
    using Handler = VorlaEngine::AudioSettings::AudioConfigurationChangeHandler;
    for (const Managed::Method* candidate : s_Listener->methods)
    {
        if (candidate->name == method)
        {
            return static_cast<Handler*>(Managed::NewDelegate(Managed::ClassOf<Handler>(), nullptr, candidate));
        }
    }
    ADD_FAILURE() << method;
    return nullptr;
}
} // namespace

TEST(AudioScriptSettings, TheConfigurationEventRunsEverySubscriberInOrder)
{
    using VorlaEngine::AudioSettings;
    g_Heard.clear();
    // Raising the event with no subscriber must do nothing, not even fail on the null delegate.
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_TRUE(g_Heard.empty());

    AudioSettings::add_OnAudioConfigurationChanged(Handler("First"));
    AudioSettings::add_OnAudioConfigurationChanged(Handler("Second"));
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    // The order is by call and then by subscription: both listeners hear true before either hears
    // false.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"first changed", "second changed", "first same", "second same"}));
    // The event is static and would keep its subscribers after this test, so it is emptied here.
    AudioSettings::OnAudioConfigurationChanged = nullptr;
}

TEST(AudioScriptWebCam, FrontFacingIsBitZeroAndTheNameSurvivesTheNativeForm)
{
    struct Case
    {
        int32_t flags;
        bool front;
    };

    // The values tell a bit test from simpler checks: 3 has bit zero set but is not equal to 1,
    // and 2 is nonzero with bit zero clear.
    for (const Case& c : {Case{1, true}, Case{3, true}, Case{2, false}, Case{0, false}})
    {
        SCOPED_TRACE(c.flags);
        // The last two bytes are one non-ASCII character in UTF-8, so a conversion that handled
        // only ASCII would be noticed.
        const VorlaEngine::WebCamDevice device{Managed::NewString("Front camera \xc3\xa9"), c.flags};
        EXPECT_EQ(device.get_isFrontFacing(), c.front);
        VorlaEngine::WebCamDeviceNative nativeForm{};
        VorlaEngine::WebCamDeviceToNative(device, nativeForm);
        EXPECT_STREQ(nativeForm.name, "Front camera \xc3\xa9");
        VorlaEngine::WebCamDevice back{};
        VorlaEngine::WebCamDeviceFromNative(nativeForm, back);
        // The native form is cleaned up before the name is read back, which proves that the
        // managed device holds its own copy of the text.
        VorlaEngine::CleanUpWebCamDeviceNative(nativeForm);
        EXPECT_EQ(nativeForm.name, nullptr);
        EXPECT_EQ(Managed::ToUtf8(back.get_name()), "Front camera \xc3\xa9");
        EXPECT_EQ(back.get_isFrontFacing(), c.front);
    }
}

namespace
{
// -1 is never passed as a position here, so it means that the callback has not run.
int32_t g_LastPosition = -1;

struct ClipReader : Managed::ScriptObject
{
    // Writes into the array it was given and returns nothing; the engine sees the samples because
    // both sides share that array.
    static void Fill(Managed::ArrayOf<float>* data)
    {
        for (int32_t i = 0; i < data->Length(); ++i)
        {
            (*data)[i] = 0.5f;
        }
    }

    static void Seek(int32_t position) { g_LastPosition = position; }
};

Managed::Class* const s_ClipReader = Managed::ClassBuilder<ClipReader>("Assembly-CSharp.dll", "", "ClipReader")
                                         .Method<&ClipReader::Fill>("Fill")
                                         .Method<&ClipReader::Seek>("Seek")
                                         .Register();

// Does for ClipReader what Handler does for the listener, with the delegate class as a parameter
// because the reader and position callbacks have different ones.
template <class D>
D* DelegateTo(const char* method)
{
    for (const Managed::Method* candidate : s_ClipReader->methods)
    {
        if (candidate->name == method)
        {
            return static_cast<D*>(Managed::NewDelegate(Managed::ClassOf<D>(), nullptr, candidate));
        }
    }
    ADD_FAILURE() << method;
    return nullptr;
}
} // namespace

TEST_F(AudioScript, AScriptGeneratedClipsCallbacksFillTheEnginesArrayAndHearThePosition)
{
    using VorlaEngine::AudioClip;
    auto* data = static_cast<Managed::ArrayOf<float>*>(Managed::NewArray(Managed::ClassOf<float>(), 8));
    g_LastPosition = -1;
    // Both callbacks are still unset, so these calls must leave the array at its initial zeros and
    // the position at -1.
    scriptClip->InvokePCMReaderCallback_Internal(data);
    scriptClip->InvokePCMSetPositionCallback_Internal(7);
    EXPECT_EQ((*data)[0], 0.0f) << "no callback: nothing happens";
    EXPECT_EQ(g_LastPosition, -1);

    scriptClip->m_PCMReaderCallback = DelegateTo<AudioClip::PCMReaderCallback>("Fill");
    scriptClip->m_PCMSetPositionCallback = DelegateTo<AudioClip::PCMSetPositionCallback>("Seek");
    // The same array is passed again, so the change from 0 to 0.5 can come only from Fill.
    scriptClip->InvokePCMReaderCallback_Internal(data);
    scriptClip->InvokePCMSetPositionCallback_Internal(7);
    for (int32_t i = 0; i < data->Length(); ++i)
    {
        EXPECT_EQ((*data)[i], 0.5f);
    }
    EXPECT_EQ(g_LastPosition, 7);
    // Drops the delegates before the fixture deletes the clip, so the script clip no longer refers
    // to them.
    scriptClip->m_PCMReaderCallback = nullptr;
    scriptClip->m_PCMSetPositionCallback = nullptr;
}
