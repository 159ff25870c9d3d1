/*
 * Opens kit sounds, wraps them in records, and drives those records from loading to destruction.
 * Records opened with VORLAMIX_NONBLOCKING start in m_Loading, the others in m_Live, and disposed
 * ones go to m_Disposed; all three lists use the record's m_Node, so a record sits in one of them
 * at a time. Update has to be called repeatedly on the main thread: it polls loads, starts waiting
 * channels and destroys disposed records whose load has ended. DisposeSound merely queues, which
 * lets a record ask for its own disposal from inside its methods.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/StuckLoopGuard.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

SoundManager::SoundManager(VorlaMix::System* system)
    : m_System(system)
{
    // The registered function is static and finds the manager through GetSoundManager when it is
    // called.
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    {
        STUCK_LOOP_GUARD(guard);
        // Loads have to end before the rest can be torn down. Update moves each finished record to
        // m_Live or m_Disposed, while the system's update lets the kit make progress.
        while (!m_Loading.Empty())
        {
            guard.Check();
            Update();
            if (m_System != nullptr)
            {
                m_System->update();
            }
        }
    }
    {
        STUCK_LOOP_GUARD(guard);
        m_Live.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                DisposeSound(instance);
            });
    }
    // Blocks until the records queued above are destroyed; the lists are cleared after that.
    FlushDisposedSounds();
    m_Channels.Clear();
    m_Loading.Clear();
    m_Live.Clear();
    m_Disposed.Clear();
    m_ModifiedClips.Clear();
    m_Deferred.Clear();
}

SoundHandleInstance* SoundManager::NewRecord(const StreamedResource& resource, int subSoundIndex, VORLAMIX_MODE mode,
                                             uint32_t handleFlags, int32_t clipInstanceID, int loadState)
{
    SoundHandleInstance* instance =
        SoundHandleInstance::Create(*this, resource, subSoundIndex, mode, handleFlags, clipInstanceID, loadState);
    // The mode picks the list, not loadState. createSound passes kSoundLoaded even for a
    // non-blocking sound, which then waits in m_Loading until the next Update moves it to m_Live.
    if ((mode & VORLAMIX_NONBLOCKING) != 0)
    {
        m_Loading.PushBack(instance->m_Node, *instance);
    }
    else
    {
        m_Live.PushBack(instance->m_Node, *instance);
    }
    return instance;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, VORLAMIX_MODE mode,
                                    uint32_t handleFlags, int32_t clipInstanceID, bool forceNew)
{
    CheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, VORLAMIX_MODE, UInt32, "
                    "PPtr<SampleClip>, bool)");
    if (!forceNew)
    {
        SoundHandleInstance* found = nullptr;
        STUCK_LOOP_GUARD(guard);
        // The search covers m_Live alone, so a record still in m_Loading is not shared and a
        // second request opens another. The first match wins, and the flag tested is the one on
        // the existing record, not the one in the request.
        m_Live.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                if (found == nullptr && instance.m_Resource == resource && instance.m_SubSoundIndex == subSoundIndex &&
                    instance.m_Mode == mode && (instance.m_HandleFlags & kSoundHandleShared) != 0)
                {
                    found = &instance;
                }
            });
        if (found != nullptr)
        {
            return SoundHandle(found);
        }
    }
    // The record must exist before the kit call, because the kit is given the address of its user
    // data.
    SoundHandleInstance* instance =
        NewRecord(resource, subSoundIndex, mode, handleFlags, clipInstanceID, kSoundOpeningBank);
    const bool blocking = (mode & VORLAMIX_NONBLOCKING) == 0;
    VORLAMIX_CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = uint32_t(resource.m_Size);
    exinfo.fileoffset = uint32_t(resource.m_Offset);
    exinfo.userdata = &instance->m_UserData;
    if (blocking)
    {
        exinfo.suggestedsoundtype = VORLAMIX_SOUND_TYPE_BANK;
    }
    VORLAMIX_RESULT result = m_System != nullptr
                                 ? m_System->createSound(resource.m_Source.c_str(), mode, &exinfo, &instance->m_FSB)
                                 : VORLAMIX_ERR_UNINITIALIZED;
    // The bank hint is set for blocking opens only, so this second try without it applies to them
    // alone. m_System cannot be null here, as that case yields VORLAMIX_ERR_UNINITIALIZED.
    if (result == VORLAMIX_ERR_FORMAT && exinfo.suggestedsoundtype != VORLAMIX_SOUND_TYPE_UNKNOWN)
    {
        exinfo.suggestedsoundtype = VORLAMIX_SOUND_TYPE_UNKNOWN;
        result = m_System->createSound(resource.m_Source.c_str(), mode, &exinfo, &instance->m_FSB);
    }
    if (result != VORLAMIX_OK)
    {
        instance->m_FSB = nullptr;
        ErrorStringObject(FormatString("Error: Cannot create VorlaMix::Sound instance for resource %s, (%s)",
                                       resource.m_Source.c_str(), VorlaMix_ErrorString(result))
                              .c_str(),
                          clipInstanceID);
        // No handle has been given out yet, so the record is destroyed at once instead of being
        // queued.
        SoundHandleInstance::Destroy(instance);
        return SoundHandle();
    }
    if (blocking && !AwaitLoading(*instance))
    {
        SoundHandleInstance::Destroy(instance);
        return SoundHandle();
    }
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromVorlaMixSound(VorlaMix::Sound* sound, uint32_t handleFlags,
                                                     int32_t clipInstanceID)
{
    CheckMainThread(
        "SoundHandle SoundManager::GetHandleFromVorlaMixSound(VorlaMix::Sound *, UInt32, PPtr<SampleClip>)");
    if (sound == nullptr)
    {
        return SoundHandle();
    }
    SoundHandleInstance* found = nullptr;
    {
        STUCK_LOOP_GUARD(guard);
        m_Live.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                if (found == nullptr && instance.m_LoadState == kSoundLoaded && instance.m_Sound == sound)
                {
                    found = &instance;
                }
            });
    }
    // Reusing the record matters because each record releases its m_Sound when destroyed; two
    // records for one sound would release it twice.
    if (found != nullptr)
    {
        return SoundHandle(found);
    }
    // There is no resource and no bank, and the record goes straight to m_Live. It takes the sound
    // over: with m_FSB null, its destructor releases m_Sound.
    SoundHandleInstance* instance =
        SoundHandleInstance::Create(*this, StreamedResource(), -1, 0, handleFlags, clipInstanceID, kSoundLoaded);
    instance->m_Sound = sound;
    VORLAMIX_CHECK(sound->getMode(&instance->m_Mode));
    m_Live.PushBack(instance->m_Node, *instance);
    return SoundHandle(instance);
}

VORLAMIX_RESULT SoundManager::createSound(const char* name, VORLAMIX_MODE mode, VORLAMIX_CREATESOUNDEXINFO* exinfo,
                                          SoundHandle& handle, uint32_t handleFlags, int32_t clipInstanceID)
{
    CheckMainThread("VORLAMIX_RESULT SoundManager::createSound(const char *, VORLAMIX_MODE, "
                    "VORLAMIX_CREATESOUNDEXINFO *, SoundHandle &, UInt32, PPtr<SampleClip>)");
    // The record counts as loaded from the start and the kit fills m_Sound directly, so the bank
    // and sub-sound steps are skipped. If the kit cannot play it yet, PlayPaused reports
    // VORLAMIX_ERR_NOTREADY and the channel is deferred.
    SoundHandleInstance* instance = NewRecord(StreamedResource(), -1, mode, handleFlags, clipInstanceID, kSoundLoaded);
    if (exinfo != nullptr)
    {
        exinfo->userdata = &instance->m_UserData;
    }
    const VORLAMIX_RESULT result = m_System != nullptr ? m_System->createSound(name, mode, exinfo, &instance->m_Sound)
                                                       : VORLAMIX_ERR_UNINITIALIZED;
    if (result != VORLAMIX_OK)
    {
        instance->m_Sound = nullptr;
        // On failure the caller's handle is emptied, so it does not go on naming an earlier sound.
        handle.Release();
        SoundHandleInstance::Destroy(instance);
        return result;
    }
    if ((mode & VORLAMIX_NONBLOCKING) != 0 || AwaitLoading(*instance))
    {
        handle = SoundHandle(instance);
        return VORLAMIX_OK;
    }
    SoundHandleInstance::Destroy(instance);
    handle.Release();
    return VORLAMIX_ERR_FILE_NOTFOUND;
}

bool SoundManager::AwaitLoading(SoundHandleInstance& instance)
{
    CheckMainThread("bool SoundManager::AwaitLoading(SoundHandle::Instance *)");
    // Two polls are enough for a sound that is already open: the first takes the record from bank
    // to sub-sound, the second to loaded. There is no wait in between, so a load still running
    // gives false.
    for (int attempt = 0; attempt < 2 && !instance.HasFinishedLoading(); ++attempt)
    {
        instance.UpdateLoadState();
    }
    return instance.GetLoadState() != kSoundFailed && instance.HasFinishedLoading();
}

// Starts the sound paused, so the caller can set up the channel before it is heard. The result is
// handed back because callers queue the channel on VORLAMIX_ERR_NOTREADY.
VORLAMIX_RESULT SoundManager::PlayPaused(SoundHandleInstance& instance, VorlaMix::Channel** channel)
{
    const VORLAMIX_RESULT result = m_System != nullptr
                                       ? m_System->playSound(VORLAMIX_CHANNEL_FREE, instance.m_Sound, true, channel)
                                       : VORLAMIX_ERR_UNINITIALIZED;
    if (result == VORLAMIX_ERR_CHANNEL_ALLOC)
    {
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", instance.m_ClipInstanceID);
    }
    else if (result == VORLAMIX_ERR_NOTREADY)
    {
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. VorlaMix Error: %s",
                                         VorlaMix_ErrorString(result))
                                .c_str(),
                            instance.m_ClipInstanceID);
    }
    else if (result != VORLAMIX_OK)
    {
        ErrorStringObject(
            FormatString("Sound could not be played. VorlaMix Error: %s", VorlaMix_ErrorString(result)).c_str(),
            instance.m_ClipInstanceID);
    }
    return result;
}

void SoundManager::DeferChannels(SoundHandleInstance& instance)
{
    // StartPendingChannels may ask once per waiting channel, but the record needs just one entry.
    if (!instance.m_DeferredNode.IsLinked())
    {
        m_Deferred.PushBack(instance.m_DeferredNode, instance);
    }
}

void SoundManager::Update()
{
    CheckMainThread("void SoundManager::Update()");
    UpdateChannels();
    {
        STUCK_LOOP_GUARD(guard);
        m_Loading.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                instance.UpdateLoadState();
                // The emptiness test comes first because StartPendingChannels also returns true
                // for an empty list. A true result here means that every waiting channel was
                // stopped, so nothing is left to play.
                if (instance.IsLoaded() && !instance.m_PendingChannels.Empty() && instance.StartPendingChannels())
                {
                    DisposeSound(instance);
                    return;
                }
                // The steps above may have queued the record for disposal, and m_Node then belongs
                // to m_Disposed; adding it to m_Live would take it out again.
                if (instance.m_Disposed)
                {
                    return;
                }
                if (instance.IsLoaded())
                {
                    m_Live.PushBack(instance.m_Node, instance);
                }
                else if (instance.GetLoadState() == kSoundFailed)
                {
                    DisposeSound(instance);
                }
            });
    }
    {
        // Channels the kit deferred on a record that had already loaded.
        STUCK_LOOP_GUARD(guard);
        m_Deferred.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                if (!instance.IsLoaded() || instance.m_Disposed)
                {
                    return;
                }
                instance.StartPendingChannels();
                // Channels the kit still refuses keep the record in the list for the next Update.
                if (instance.m_PendingChannels.Empty())
                {
                    instance.m_DeferredNode.Unlink();
                }
            });
    }
    {
        // A record disposed while it still loads stays until its load ends: the kit is still
        // reading into its sound.
        STUCK_LOOP_GUARD(guard);
        m_Disposed.ForEach(
            [&](SoundHandleInstance& instance)
            {
                guard.Check();
                // A disposed record has left m_Loading, so its load is polled here instead.
                if (!instance.HasFinishedLoading())
                {
                    instance.UpdateLoadState();
                }
                if (instance.HasFinishedLoading())
                {
                    // Records queued earlier in this same Update can be destroyed here, so a raw
                    // record pointer must not be kept across the call.
                    SoundHandleInstance::Destroy(&instance);
                }
            });
    }
}

void SoundManager::UpdateChannels()
{
    CheckMainThread("void SoundManager::UpdateChannels()");
    m_Channels.ForEach([](SoundChannelInstance& channel) { channel.Update(); });
}

void SoundManager::DisposeSound(SoundHandleInstance& instance)
{
    CheckMainThread("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    // The destructor also sets this flag, so requests that arrive during teardown, or a second
    // time, end here.
    if (instance.m_Disposed)
    {
        return;
    }
    m_Disposed.PushBack(instance.m_Node, instance);
    instance.m_Disposed = true;
}

void SoundManager::FlushDisposedSounds()
{
    CheckMainThread("void SoundManager::FlushDisposedSounds()");
    if (m_Disposed.Empty())
    {
        return;
    }
    STUCK_LOOP_GUARD(guard);
    for (;;)
    {
        guard.Check();
        // Update destroys what has finished loading, and the system's update moves the remaining
        // loads along. The sleep is reached only when records are left.
        Update();
        if (m_System != nullptr)
        {
            m_System->update();
        }
        if (m_Disposed.Empty())
        {
            return;
        }
        ThreadSleep(0.01);
    }
}

void SoundManager::RegisterModifiedClip(SoundManagerClip& clip)
{
    CheckMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)");
    m_ModifiedClips.PushBack(clip.modifiedNode, clip);
}

void SoundManager::UnloadDynamicClip(SoundManagerClip& clip)
{
    CheckMainThread("void SoundManager::UnloadDynamicClip(SampleClip *)");
    if (SoundHandleInstance* instance = clip.GetSoundRecord())
    {
        DynamicUnload(*instance);
    }
    // Takes the clip off the modified list, so OnExitPlayMode no longer visits it.
    clip.modifiedNode.Unlink();
}

void SoundManager::DynamicUnload(SoundHandleInstance& instance)
{
    CheckMainThread("void SoundManager::DynamicUnload(SoundHandle::Instance *)");
    STUCK_LOOP_GUARD(guard);
    SoundHandleInstance* current = &instance;
    for (;;)
    {
        guard.Check();
        // Both values must be read before Dispose, which takes the record out of the ring and
        // points it at itself. For a ring A, B, C started at A, the order is A, C, B; B is then
        // its own neighbour and ends the loop.
        SoundHandleInstance* previous = current->m_RingPrev;
        const bool last = previous == current;
        current->Dispose();
        if (last)
        {
            return;
        }
        current = previous;
    }
}

void SoundManager::OnExitPlayMode()
{
    CheckMainThread("void SoundManager::OnExitPlayMode()");
    STUCK_LOOP_GUARD(guard);
    m_ModifiedClips.ForEach(
        [&](SoundManagerClip& clip)
        {
            guard.Check();
            // A clip is unloaded only if a script loaded it and it does not preload; the others
            // are read from disk again.
            if (clip.GetPreloadAudioData() || !clip.WasLoadedByScript())
            {
                clip.ReloadFromDisk();
            }
            else
            {
                static_cast<void>(clip.UnloadAudioData());
            }
        });
}

void SoundManager::OnExitPlayModeStatic()
{
    // The callback can arrive when there is no audio manager or sound manager, and then does
    // nothing.
    if (SoundManager* manager = GetSoundManager())
    {
        manager->OnExitPlayMode();
    }
}

SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}
