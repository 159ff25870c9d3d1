// The audio module's registration: its classes replace the class table's stand-ins, and the module
// entry carries its life-cycle hooks.
#include "Runtime/Audio/Manager/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/VideoTextureHooks.h"

#include <new>

namespace
{
// Puts the engine's audio interface in front of the audio manager and ties the module into engine
// start-up and shutdown. A static initialiser at the end registers the classes and fills in the
// module entry; the hooks installed through that entry create the single module object held here
// and later destroy it. Frame, pause and settings calls look the manager up afresh each time and
// do nothing while there is none. Script filters and kit units cross the interface as opaque
// pointers, which the methods cast back to their real types.
AudioModule* g_AudioModule = nullptr;

void AudioPostInitialize() {}

void CreateAudioModule()
{
    // A repeated call keeps the existing module, so pointers already handed out stay valid.
    if (g_AudioModule != nullptr)
    {
        return;
    }
    // Allocation and construction are separate here, so teardown has to pair an explicit
    // destructor call with VORLA_FREE under the same label; a plain delete would not match.
    g_AudioModule = new (VORLA_MALLOC(kMemAudio, sizeof(AudioModule))) AudioModule();
    SetIAudio(g_AudioModule);
    // The whole service set is read, changed in one field and written back, which leaves the other
    // services as they were.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.audio = &g_AudioModule->GetScriptServices();
    SetMonoBehaviourServices(services);
}

void DestroyAudioModule()
{
    if (g_AudioModule == nullptr)
    {
        return;
    }
    // The interface is cleared only while it still points to this module, so a replacement
    // installed since then survives.
    if (GetIAudio() == g_AudioModule)
    {
        SetIAudio(nullptr);
    }
    MonoBehaviourServices services = GetMonoBehaviourServices();
    // The script services are a member of the module, so this pointer has to be withdrawn before
    // the destructor runs or it would dangle.
    if (services.audio == &g_AudioModule->GetScriptServices())
    {
        services.audio = nullptr;
        SetMonoBehaviourServices(services);
    }
    g_AudioModule->~AudioModule();
    VORLA_FREE(kMemAudio, g_AudioModule);
    g_AudioModule = nullptr;
}
} // namespace

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->SetPause(pause);
    }
}

void AudioModule::SetPausedByPlayerLoop(bool paused)
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->SetPausedByPlayerLoop(paused);
    }
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->FixedUpdate();
    }
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
    {
        return;
    }
    manager->Update();
    // Fetched after the manager's own update, and null when the kit has not started, in which case
    // only the manager is updated.
    if (SoundManager* sounds = manager->GetSoundManager())
    {
        sounds->Update();
    }
}

int AudioModule::SetDSPBypass(void* dsp, bool bypass)
{
    if (dsp == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    auto* unit = static_cast<VorlaMix::DSP*>(dsp);
    // Units that belong to no script filter skip the sync and just have their bypass set.
    if (AudioCustomFilter* filter = FindCustomFilterOfDSP(unit))
    {
        filter->SyncEnabledState();
    }
    return unit->setBypass(bypass);
}

void* AudioModule::GetOrCreateFilterDSP(void* customFilter)
{
    return customFilter != nullptr ? static_cast<AudioCustomFilter*>(customFilter)->GetOrCreateDSP() : nullptr;
}

void* AudioModule::CreateCustomFilter(MonoBehaviour& behaviour)
{
    // The caller owns the result and must hand it back to DestroyCustomFilter.
    return new AudioCustomFilter(behaviour);
}

void AudioModule::DestroyCustomFilter(void* customFilter)
{
    // The cast is needed for the filter's destructor to run; a null pointer is harmless to delete.
    delete static_cast<AudioCustomFilter*>(customFilter);
}

void* AudioModule::GetFilterDSP(void* customFilter)
{
    return customFilter != nullptr ? static_cast<AudioCustomFilter*>(customFilter)->GetDSP() : nullptr;
}

AudioClip* AudioModule::CreateClipFromDownload(void* download, bool stream, bool keepCompressed, int audioType)
{
    auto* clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    if (clip == nullptr)
    {
        return nullptr;
    }
    clip->GetLegacyData();
    clip->Reset();
    if (!clip->InitFromDownload(static_cast<WWW*>(download), nullptr, stream, keepCompressed, audioType))
    {
        // The clip already exists as an engine object by now, so a failed load must delete it
        // before returning null, or it would leak.
        DeleteObjectNow(clip);
        return nullptr;
    }
    return clip;
}

void AudioModule::StopVideoTextures()
{
    RunVideoTextureHook(GetVideoTextureHooks().stop);
}

void AudioModule::UpdateVideoTextures()
{
    RunVideoTextureHook(GetVideoTextureHooks().update);
}

void AudioModule::PauseVideoTextures()
{
    RunVideoTextureHook(GetVideoTextureHooks().pause);
}

void AudioModule::NotifyVideoTexturesFirst()
{
    RunVideoTextureHook(GetVideoTextureHooks().notifyFirst);
}

void AudioModule::NotifyVideoTexturesSecond()
{
    RunVideoTextureHook(GetVideoTextureHooks().notifySecond);
}

bool AudioModule::IsStreamableURL(const char* url)
{
    return IsStreamableURLExtension(GetLowerCaseURLExtension(url));
}

void AudioModule::ApplySettings(int mode)
{
    if (AudioManager* manager = GetAudioManager())
    {
        // Settings are applied by running the manager's load step again with the given mode.
        manager->AfterLoad(mode);
    }
}

void RegisterAudioModuleHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &AudioPostInitialize);
    hooks.Add(EngineLifecycleHooks::kInitialize, &CreateAudioModule);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DestroyAudioModule);
}

void RegisterAudioClasses()
{
    RegisterClassImplementation(AudioManager::kClassID,
                                ClassImplementation{&ProduceObject<AudioManager>, int32_t(sizeof(AudioManager)),
                                                    &AudioManager::InitializeClass, nullptr,
                                                    &AudioManager::CleanupClass});
    RegisterAudioClipClasses();
    RegisterAudioFilterClasses();
    RegisterAudioListenerClasses();
    RegisterAudioSourceClasses();
    // The mixer classes come through an optional step; when it is null, the other audio classes
    // are still registered.
    if (void (*registerMixerClasses)() = GetAudioSystemSteps().registerMixerClasses)
    {
        registerMixerClasses();
    }
}

namespace
{
// The constant exists for its initialiser, which runs during static initialisation, so the calls
// inside must not depend on set-up done in main.
const bool g_AudioProvided = []
{
    RegisterAudioClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleAudio);
    entry.registerClasses = &RegisterAudioClasses;
    entry.installHooks = &RegisterAudioModuleHooks;
    return true;
}();
} // namespace
