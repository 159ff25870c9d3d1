#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/Manager/AudioList.h"
#include "Runtime/Audio/sound/SoundHandle.h"

#include <cstdint>

namespace VorlaMix
{
class Channel;
class Sound;
class System;
} // namespace VorlaMix

class SoundChannelInstance;
struct StreamedResource;

// What the sound manager needs of an audio clip whose sound a script changed: what to do with it
// when play mode ends. Clips implement it.
class SoundManagerClip
{
public:
    virtual ~SoundManagerClip() = default;

    virtual bool GetPreloadAudioData() const = 0;
    // Whether the script call that loads audio data loaded this clip.
    virtual bool WasLoadedByScript() const = 0;
    // Reads the clip again from its file, which makes its sound again.
    virtual void ReloadFromDisk() = 0;
    virtual bool UnloadAudioData() = 0;
    // The record of the clip's handle, or null.
    virtual SoundHandleInstance* GetSoundRecord() const = 0;

    AudioListNode modifiedNode;
};

// Owns every kit sound the engine opens: one record per kit sound, followed through non-blocking
// opens, with the channels started on it (also while it loads), disposed once nothing refers to
// it. The audio manager makes it at start-up and deletes it at shutdown. Main thread only.
class SoundManager
{
public:
    explicit SoundManager(VorlaMix::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A record of the same resource, sub-sound and mode that may be shared is handed out again
    // unless `forceNew`; otherwise a new one is opened. The empty handle when the kit cannot open
    // it.
    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, VORLAMIX_MODE mode, uint32_t handleFlags,
                          int32_t clipInstanceID, bool forceNew);
    // A record for a sound made elsewhere; the record owns the sound from now on.
    SoundHandle GetHandleFromVorlaMixSound(VorlaMix::Sound* sound, uint32_t handleFlags, int32_t clipInstanceID);
    VORLAMIX_RESULT createSound(const char* name, VORLAMIX_MODE mode, VORLAMIX_CREATESOUNDEXINFO* exinfo,
                                SoundHandle& handle, uint32_t handleFlags, int32_t clipInstanceID);

    // Once per frame: the channels, then the opens in progress, the deferred starts and the
    // records waiting to be destroyed.
    void Update();
    void UpdateChannels();
    // Whether a blocking open ended loaded; it has, once the kit call returned.
    bool AwaitLoading(SoundHandleInstance& instance);
    void DisposeSound(SoundHandleInstance& instance);
    // Updates until every disposed record is destroyed.
    void FlushDisposedSounds();
    void RegisterModifiedClip(SoundManagerClip& clip);
    void UnloadDynamicClip(SoundManagerClip& clip);
    // Disposes the record and every other record of its request chain.
    void DynamicUnload(SoundHandleInstance& instance);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    VorlaMix::System* GetSystem() const { return m_System; }

    int CountLoading() const { return m_Loading.Count(); }

    int CountLive() const { return m_Live.Count(); }

    int CountDisposed() const { return m_Disposed.Count(); }

    int CountChannels() const { return m_Channels.Count(); }

private:
    friend class SoundHandleInstance;
    friend class SoundChannelInstance;

    SoundHandleInstance* NewRecord(const StreamedResource& resource, int subSoundIndex, VORLAMIX_MODE mode,
                                   uint32_t handleFlags, int32_t clipInstanceID, int loadState);
    // Plays the record's sound paused on a free kit channel, logging the failures.
    VORLAMIX_RESULT PlayPaused(SoundHandleInstance& instance, VorlaMix::Channel** channel);
    void DeferChannels(SoundHandleInstance& instance);

    VorlaMix::System* m_System;
    AudioList<SoundChannelInstance> m_Channels;
    AudioList<SoundHandleInstance> m_Loading;
    AudioList<SoundHandleInstance> m_Live;
    AudioList<SoundHandleInstance> m_Disposed;
    AudioList<SoundManagerClip> m_ModifiedClips;
    AudioList<SoundHandleInstance> m_Deferred;
};

// The audio manager's sound manager; null without a started kit.
SoundManager* GetSoundManager();
