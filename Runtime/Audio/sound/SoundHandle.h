#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/Manager/AudioList.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Core/Files/StreamedResource.h"
#include "Runtime/Core/Utilities/WeakPtr.h"

#include <cstdint>

namespace VorlaMix
{
class Sound;
}

class Object;
class SoundHandleInstance;
class SoundChannel;
class SoundChannelInstance;
class SoundHandle;
class SoundManager;

// Handle flags of a sound record.
enum SoundHandleFlags : uint32_t
{
    // Lookups may hand the record out again.
    kSoundHandleShared = 1u << 0,
    // A channel request while the sound already plays opens a new record of the same resource.
    kSoundHandleNewRecordPerPlay = 1u << 1,
};

enum SoundLoadState : int
{
    kSoundNoRecord = 0,
    kSoundOpeningBank = 1,
    kSoundOpeningSubSound = 2,
    kSoundLoaded = 3,
    kSoundFailed = 4,
};

// What a handle answers about its sound; an empty handle answers 0 throughout.
class SoundHandleAPI
{
public:
    int GetLoadState() const;
    // 0 until loaded.
    float GetLengthMS() const;
    float GetFrequency() const;

protected:
    WeakPtr<SoundHandleInstance>::SharedData* m_Data = nullptr;

    friend class SoundHandle;
};

// One kit sound the sound manager opened, with the channels that play it. Owned by the sound
// manager's lists; handles reach it weakly. Main thread only, except that the kit may read the
// user-data record from its threads until the record is destroyed.
class SoundHandleInstance
{
public:
    using SharedData = WeakPtr<SoundHandleInstance>::SharedData;

    SoundHandleInstance(SoundManager& manager, const StreamedResource& resource, int subSoundIndex, VORLAMIX_MODE mode,
                        uint32_t handleFlags, int32_t clipInstanceID, int loadState);
    ~SoundHandleInstance();
    SoundHandleInstance(const SoundHandleInstance&) = delete;
    SoundHandleInstance& operator=(const SoundHandleInstance&) = delete;

    // Allocated and freed under the audio label.
    static SoundHandleInstance* Create(SoundManager& manager, const StreamedResource& resource, int subSoundIndex,
                                       VORLAMIX_MODE mode, uint32_t handleFlags, int32_t clipInstanceID, int loadState);
    static void Destroy(SoundHandleInstance* instance);

    void UpdateLoadState();
    // May re-point `handle` at a new record of the same resource (flag bit 1).
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Stops the channels, empties every handle and leaves the ring, then disposes.
    void Dispose();
    // Disposes when only the record's own reference is left and it no longer loads.
    void ReleaseIfNotReferenced();

    bool IsLoaded() const { return m_LoadState == kSoundLoaded; }

    bool HasFinishedLoading() const { return m_LoadState == kSoundLoaded || m_LoadState == kSoundFailed; }

    int GetLoadState() const { return m_LoadState; }

    VorlaMix::Sound* GetBank() const { return m_FSB; }

    VorlaMix::Sound* GetSound() const { return m_Sound; }

    VORLAMIX_MODE GetMode() const { return m_Mode; }

    const SoundUserDataGeneric& GetUserData() const { return m_UserData; }

    SharedData* GetSharedData() const { return m_SharedData; }

    int32_t GetReferenceCount() const { return m_SharedData != nullptr ? m_SharedData->GetRefCount() : 0; }

    bool IsDisposed() const { return m_Disposed; }

    const StreamedResource& GetResource() const { return m_Resource; }

    int32_t GetClipInstanceID() const { return m_ClipInstanceID; }

    // The other records of this record's request chain, this one included.
    int GetRingSize() const;

    AudioList<SoundChannelInstance>& GetChannels() { return m_Channels; }

    AudioList<SoundChannelInstance>& GetPendingChannels() { return m_PendingChannels; }

private:
    friend class SoundManager;

    void JoinRing(SoundHandleInstance& other);
    void LeaveRing();
    // Tries to start every channel waiting for a kit channel; true when all of them had been
    // stopped while waiting.
    bool StartPendingChannels();

    SoundManager& m_Manager;
    AudioListNode m_Node;
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex = -1;
    AudioList<SoundChannelInstance> m_Channels;
    VorlaMix::Sound* m_FSB = nullptr;
    VorlaMix::Sound* m_Sound = nullptr;
    int m_LoadState = kSoundOpeningBank;
    VORLAMIX_MODE m_Mode = 0;
    int32_t m_ClipInstanceID = 0;
    Object* m_Clip = nullptr;
    uint32_t m_HandleFlags = 0;
    StreamedResource m_Resource;
    AudioList<SoundChannelInstance> m_PendingChannels;
    SoundHandleInstance* m_RingNext = this;
    SoundHandleInstance* m_RingPrev = this;
    bool m_Disposed = false;
    SharedData* m_SharedData = nullptr;
    // In the manager's list of records whose deferred channels the update retries.
    AudioListNode m_DeferredNode;
};

template <>
struct SoundUserDataType<SoundHandleInstance>
{
    static constexpr const char kText[] =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
};

// A counted weak reference to a sound record; the empty handle has none. Dropping the last
// handle of a loaded record disposes it.
class SoundHandle
{
public:
    using Instance = SoundHandleInstance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release() { *this = SoundHandle(); }

    // The empty channel without a record or for a failed one.
    SoundChannel CreateChannel(bool paused);

    const SoundHandleAPI* operator->() const { return &m_API; }

    Instance* GetInstance() const { return m_API.m_Data != nullptr ? m_API.m_Data->Get() : nullptr; }

    bool IsValid() const { return GetInstance() != nullptr; }

    bool IsNull() const { return m_API.m_Data == nullptr; }

    bool operator==(const SoundHandle& other) const { return m_API.m_Data == other.m_API.m_Data; }

private:
    SoundHandleAPI m_API;
};
