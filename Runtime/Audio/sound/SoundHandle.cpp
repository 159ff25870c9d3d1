/*
 * Implements counted weak handles to sound records, and the records themselves from opening to
 * teardown. A handle points at shared data whose target is the record, and the record keeps one
 * reference of its own, so a count of 1 means that no handle is left. UpdateLoadState polls the
 * kit and moves the record through its load states. CreateChannel plays at once on a loaded
 * record, or queues the channel for StartPendingChannels, which the manager's Update calls.
 * Disposal only queues the record with the manager, which destroys it later.
 */
#include "Runtime/Audio/sound/SoundHandle.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/StuckLoopGuard.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <new>

// sizeof counts the terminating zero, hence the 1 taken off; an edit that changes the length of
// the text stops the build here.
static_assert(sizeof(SoundUserDataType<SoundHandleInstance>::kText) - 1 == 88);

int SoundHandleAPI::GetLoadState() const
{
    // There are two ways to have no record: the handle was never bound, or the record cleared its
    // target when it was disposed or destroyed.
    const SoundHandleInstance* instance = m_Data != nullptr ? m_Data->Get() : nullptr;
    return instance != nullptr ? instance->GetLoadState() : kSoundNoRecord;
}

float SoundHandleAPI::GetLengthMS() const
{
    SoundHandleInstance* instance = m_Data != nullptr ? m_Data->Get() : nullptr;
    // m_Sound may still be null before the loaded state, so the kit is not asked.
    if (instance == nullptr || !instance->IsLoaded())
    {
        return 0.0f;
    }
    unsigned int length = 0;
    VORLAMIX_CHECK(instance->GetSound()->getLength(&length, VORLAMIX_TIMEUNIT_MS));
    return float(length);
}

float SoundHandleAPI::GetFrequency() const
{
    SoundHandleInstance* instance = m_Data != nullptr ? m_Data->Get() : nullptr;
    if (instance == nullptr || !instance->IsLoaded())
    {
        return 0.0f;
    }
    float frequency = 0.0f;
    VORLAMIX_CHECK(instance->GetSound()->getDefaults(&frequency, NULL, NULL, NULL));
    return frequency;
}

SoundHandle::SoundHandle(Instance* instance)
{
    if (instance != nullptr && instance->GetSharedData() != nullptr)
    {
        m_API.m_Data = instance->GetSharedData();
        m_API.m_Data->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other)
{
    m_API.m_Data = other.m_API.m_Data;
    if (m_API.m_Data != nullptr)
    {
        m_API.m_Data->AddRef();
    }
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (m_API.m_Data == other.m_API.m_Data)
    {
        return *this;
    }
    Instance::SharedData* old = m_API.m_Data;
    // Read before the release, which may free the shared data. The old record is asked to dispose
    // itself last, when this handle no longer points at it.
    Instance* oldTarget = old != nullptr ? old->Get() : nullptr;
    if (other.m_API.m_Data != nullptr)
    {
        other.m_API.m_Data->AddRef();
    }
    if (old != nullptr)
    {
        old->Release();
    }
    m_API.m_Data = other.m_API.m_Data;
    if (oldTarget != nullptr)
    {
        oldTarget->ReleaseIfNotReferenced();
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    if (m_API.m_Data == nullptr)
    {
        return;
    }
    // The target is read first: the release may free the shared data.
    Instance* target = m_API.m_Data->Get();
    m_API.m_Data->Release();
    // With the record's own reference and this last handle the count was 2; it is now 1, the value
    // ReleaseIfNotReferenced looks for.
    if (target != nullptr)
    {
        target->ReleaseIfNotReferenced();
    }
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kSoundFailed)
    {
        return SoundChannel();
    }
    // The handle is passed along because the record may re-point it at a new record for this play.
    return instance->CreateChannel(*this, paused);
}

SoundHandleInstance::SoundHandleInstance(SoundManager& manager, const StreamedResource& resource, int subSoundIndex,
                                         VORLAMIX_MODE mode, uint32_t handleFlags, int32_t clipInstanceID,
                                         int loadState)
    : m_Manager(manager)
    , m_UserData(MakeSoundUserData(this))
    , m_SubSoundIndex(subSoundIndex)
    , m_LoadState(loadState)
    , m_Mode(mode)
    , m_ClipInstanceID(clipInstanceID)
    , m_Clip(clipInstanceID != 0 ? FindLoadedObject(clipInstanceID) : nullptr)
    , m_HandleFlags(handleFlags)
    , m_Resource(resource)
    , m_SharedData(SharedData::Create(this, kMemAudio))
{
}

SoundHandleInstance* SoundHandleInstance::Create(SoundManager& manager, const StreamedResource& resource,
                                                 int subSoundIndex, VORLAMIX_MODE mode, uint32_t handleFlags,
                                                 int32_t clipInstanceID, int loadState)
{
    void* memory = VORLA_MALLOC(kMemAudio, sizeof(SoundHandleInstance));
    return new (memory)
        SoundHandleInstance(manager, resource, subSoundIndex, mode, handleFlags, clipInstanceID, loadState);
}

void SoundHandleInstance::Destroy(SoundHandleInstance* instance)
{
    if (instance != nullptr)
    {
        // The memory came from VORLA_MALLOC with placement new, so the destructor is called by
        // hand and delete must not be used.
        instance->~SoundHandleInstance();
        VORLA_FREE(kMemAudio, instance);
    }
}

SoundHandleInstance::~SoundHandleInstance()
{
    // Dropping the channels' handles below must not dispose a record that is going anyway.
    m_Disposed = true;
    {
        STUCK_LOOP_GUARD(guard);
        // Front is read anew each round because stopping may free the channel; the comparison
        // further down uses just its address.
        while (SoundChannelInstance* channel = m_Channels.Front())
        {
            guard.Check();
            if (!channel->m_StoppedWhileWaiting)
            {
                // The kit's end callback destroys the instance before stop returns.
                channel->Stop();
            }
            // A channel stopped while waiting never gets a kit channel, so nothing else would
            // free it; nor would one whose kit channel did not report its end.
            if (m_Channels.Front() == channel)
            {
                SoundChannelInstance::Destroy(channel);
            }
        }
    }
    if (m_SharedData != nullptr)
    {
        m_SharedData->ClearTarget();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    LeaveRing();
    if (m_FSB != nullptr)
    {
        // With a bank present, m_Sound was obtained from it by getSubSound, so the bank alone is
        // released.
        VORLAMIX_CHECK(m_FSB->release());
    }
    else if (m_Sound != nullptr)
    {
        VORLAMIX_CHECK(m_Sound->release());
    }
    m_FSB = nullptr;
    m_Sound = nullptr;
    m_PendingChannels.Clear();
    m_DeferredNode.Unlink();
    m_Node.Unlink();
}

// Advances at most one state per call: a bank with sub-sounds needs two calls, 1 to 2 and then 2
// to 3. A failed state query changes nothing, so the next call tries again.
void SoundHandleInstance::UpdateLoadState()
{
    CheckMainThread("void SoundHandle::Instance::UpdateLoadState()");
    VORLAMIX_OPENSTATE state = VORLAMIX_OPENSTATE_LOADING;
    if (m_LoadState == kSoundOpeningBank)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != VORLAMIX_OK)
        {
            return;
        }
        if (state == VORLAMIX_OPENSTATE_ERROR)
        {
            m_LoadState = kSoundFailed;
            return;
        }
        if (state != VORLAMIX_OPENSTATE_READY)
        {
            return;
        }
        VORLAMIX_CHECK(m_FSB->setUserData(&m_UserData));
        int numSubSounds = 0;
        VORLAMIX_CHECK(m_FSB->getNumSubSounds(&numSubSounds));
        if (numSubSounds < 1)
        {
            // Without sub-sounds the opened sound is itself the playable one. It moves from m_FSB
            // to m_Sound, so the destructor releases it once.
            m_Sound = m_FSB;
            m_FSB = nullptr;
            m_LoadState = kSoundLoaded;
            return;
        }
        // A sub-sound index outside the bank comes from the clip's data and never gets better:
        // the record fails rather than waiting for ever.
        if (VORLAMIX_CHECK(m_FSB->getSubSound(m_SubSoundIndex, &m_Sound)) != VORLAMIX_OK || m_Sound == nullptr)
        {
            m_Sound = nullptr;
            m_LoadState = kSoundFailed;
            return;
        }
        m_LoadState = kSoundOpeningSubSound;
    }
    else if (m_LoadState == kSoundOpeningSubSound)
    {
        if (m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != VORLAMIX_OK)
        {
            return;
        }
        if (state == VORLAMIX_OPENSTATE_READY)
        {
            VORLAMIX_CHECK(m_Sound->setUserData(&m_UserData));
            m_LoadState = kSoundLoaded;
        }
        else if (state == VORLAMIX_OPENSTATE_ERROR)
        {
            m_LoadState = kSoundFailed;
        }
    }
}

SoundChannel SoundHandleInstance::CreateChannel(SoundHandle& handle, bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == kSoundFailed)
    {
        return SoundChannel();
    }
    if (m_Disposed)
    {
        ErrorStringObject("Error: Trying to play disposed sound!\n", m_ClipInstanceID);
        return SoundChannel();
    }
    // With flags 3 and one channel in m_Channels, the request goes to a new record; with
    // m_Channels empty, this record plays it itself.
    if ((m_HandleFlags & kSoundHandleNewRecordPerPlay) != 0 && !m_Channels.Empty())
    {
        // The final true forces a new record; a lookup could hand back this one.
        SoundHandle another =
            m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_HandleFlags, m_ClipInstanceID, true);
        SoundHandleInstance* record = another.GetInstance();
        if (record == nullptr)
        {
            return SoundChannel();
        }
        // Ring membership lets DynamicUnload reach this record from any other in the chain.
        record->JoinRing(*this);
        if (record->GetLoadState() == kSoundFailed)
        {
            m_Manager.DisposeSound(*record);
            return SoundChannel();
        }
        // If the handle was the last one on this record, the assignment queues this record for
        // disposal but does not destroy it, so the call can still finish.
        handle = another;
        if (record->IsLoaded())
        {
            // The new record has no channels yet, so this call skips the branch and goes one level
            // deep.
            return record->CreateChannel(handle, paused);
        }
        SoundChannel channel = SoundChannel::Create(handle, paused);
        record->m_PendingChannels.PushBack(channel.Get()->m_WaitingNode, *channel.Get());
        record->m_Channels.PushBack(channel.Get()->m_SoundNode, *channel.Get());
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* instance = channel.Get();
    if (m_LoadState == kSoundLoaded)
    {
        VorlaMix::Channel* kitChannel = nullptr;
        const VORLAMIX_RESULT result = m_Manager.PlayPaused(*this, &kitChannel);
        if (result == VORLAMIX_OK)
        {
            instance->SetVorlaMixChannel(kitChannel);
            m_Channels.PushBack(instance->m_SoundNode, *instance);
            return channel;
        }
        if (result == VORLAMIX_ERR_NOTREADY)
        {
            m_PendingChannels.PushBack(instance->m_WaitingNode, *instance);
            m_Channels.PushBack(instance->m_SoundNode, *instance);
            // A record that has loaded may have left the manager's loading pass, so the deferred
            // list is what gets this channel retried.
            m_Manager.DeferChannels(*this);
            return channel;
        }
        // The instance joined neither of this record's lists, so neither the destructor nor
        // StartPendingChannels would free it.
        SoundChannelInstance::Destroy(instance);
        return SoundChannel();
    }
    m_PendingChannels.PushBack(instance->m_WaitingNode, *instance);
    m_Channels.PushBack(instance->m_SoundNode, *instance);
    return channel;
}

void SoundHandleInstance::Dispose()
{
    CheckMainThread("void SoundHandle::Instance::Dispose()");
    // Keeps the count above 1 while channels stop, so that a channel dropping its handle cannot
    // make ReleaseIfNotReferenced queue the record midway. By the end of the scope the target is
    // cleared, and this handle just drops its reference.
    const SoundHandle keep(this);
    {
        STUCK_LOOP_GUARD(guard);
        m_Channels.ForEach(
            [&](SoundChannelInstance& channel)
            {
                guard.Check();
                channel.Stop();
            });
    }
    if (m_SharedData != nullptr)
    {
        m_SharedData->ClearTarget();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    LeaveRing();
    m_Manager.DisposeSound(*this);
}

void SoundHandleInstance::ReleaseIfNotReferenced()
{
    CheckMainThread("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    if (m_SharedData != nullptr && m_SharedData->GetRefCount() == 1 && HasFinishedLoading())
    {
        m_Manager.DisposeSound(*this);
    }
}

int SoundHandleInstance::GetRingSize() const
{
    int size = 1;
    for (const SoundHandleInstance* other = m_RingNext; other != this; other = other->m_RingNext)
    {
        ++size;
    }
    return size;
}

// Inserts this record right after other: joining C to A in the ring A, B gives A, C, B. The old
// successor must be re-linked before other.m_RingNext is overwritten.
void SoundHandleInstance::JoinRing(SoundHandleInstance& other)
{
    LeaveRing();
    m_RingNext = other.m_RingNext;
    m_RingPrev = &other;
    other.m_RingNext->m_RingPrev = this;
    other.m_RingNext = this;
}

// A record alone in its ring writes only to itself, so repeated calls change nothing.
void SoundHandleInstance::LeaveRing()
{
    m_RingPrev->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrev = m_RingPrev;
    m_RingNext = this;
    m_RingPrev = this;
}

bool SoundHandleInstance::StartPendingChannels()
{
    // Stays true for an empty list too, so Update checks that channels are waiting before it acts
    // on the result.
    bool allStopped = true;
    m_PendingChannels.ForEach(
        [&](SoundChannelInstance& channel)
        {
            if (channel.m_StoppedWhileWaiting)
            {
                SoundChannelInstance::Destroy(&channel);
                return;
            }
            allStopped = false;
            VorlaMix::Channel* kitChannel = nullptr;
            const VORLAMIX_RESULT result = m_Manager.PlayPaused(*this, &kitChannel);
            if (result == VORLAMIX_ERR_NOTREADY)
            {
                m_Manager.DeferChannels(*this);
            }
            if (result != VORLAMIX_OK)
            {
                return;
            }
            // The kit channel was started paused, so the settings gathered while waiting and the
            // volume are in place before the pause state is applied.
            channel.SetVorlaMixChannel(kitChannel);
            channel.ApplyBufferedParameters();
            channel.UpdateVolume();
            channel.UpdatePauseState();
            // Leaves the waiting list but stays in m_Channels, which the destructor and Dispose
            // walk.
            channel.m_WaitingNode.Unlink();
        });
    return allStopped;
}
