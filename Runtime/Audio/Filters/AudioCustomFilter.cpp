/*
 * Passes the audio of a script component through its managed read method and manages the kit unit
 * that does so. Init makes a bypassed unit whose user data is the filter; the mixing thread enters
 * ReadCallback, finds the filter there, copies the block into a managed array, invokes the method
 * and copies the result out. The component's enabled flag crosses between the threads as an atomic
 * copy. A main-thread set of live filters lets a kit restart save the bypass flags, release the
 * units and then restore them, in that order.
 */
#include "Runtime/Audio/Filters/AudioCustomFilter.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScopedScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace
{
constexpr const char* kCustomFilterSourcePath = "Runtime/Audio/Filters/AudioCustomFilter";
constexpr const char* kCreateCallText = "GetAudioManager().GetVorlaMixSystem()->createDSP(&dspdesc, &m_DSP)";
constexpr const char* kReleaseCallText = "m_DSP->release()";
constexpr const char* kUserDataCallText = "dsp->getUserData((void**)&filter)";

// Null until a function is installed; Cleanup then skips the stop but still releases the unit.
std::atomic<StopSourcePlayingFilterFunction> g_StopSource{nullptr};

// Every live script filter; main thread only (the read callback finds its filter through the
// unit's user data instead).
std::unordered_set<AudioCustomFilter*>& LiveCustomFilters()
{
    static std::unordered_set<AudioCustomFilter*> filters;
    return filters;
}
} // namespace

void SetStopSourcePlayingFilterFunction(StopSourcePlayingFilterFunction function)
{
    g_StopSource.store(function);
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour)
    : m_Behaviour(&behaviour)
{
    // Set before Init makes the unit, so even a first block sees the component's real state.
    m_BehaviourEnabled.store(behaviour.GetEnabled(), std::memory_order_release);
    LiveCustomFilters().insert(this);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit's user data points at this object, so the unit has to go before the memory does.
    Cleanup();
    LiveCustomFilters().erase(this);
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManager();
    // Not final: the unit stays null and the next GetOrCreateDSP tries again.
    if (manager == nullptr || manager->GetDisableAudio())
    {
        return;
    }
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    if (m_DSP == nullptr && system != nullptr)
    {
        // Made here on the main thread, so the mixing thread never creates it.
        manager->GetScriptCallbackBuffer();
        VORLAMIX_DSP_DESCRIPTION dspdesc;
        std::memset(&dspdesc, 0, sizeof(dspdesc));
        dspdesc.read = &AudioCustomFilter::ReadCallback;
        // The only way back from a unit to its filter. The read callback, the bypass functions and
        // FindCustomFilterOfDSP all depend on it.
        dspdesc.userdata = this;
        VorlaMix::DSP* dsp = nullptr;
        // The result goes into a local, so a failed creation leaves `m_DSP` null and a later call
        // can retry.
        if (CheckKitCall(system->createDSP(&dspdesc, &dsp), kCustomFilterSourcePath, __LINE__, kCreateCallText) ==
            VORLAMIX_OK)
        {
            m_DSP = dsp;
        }
        if (m_DSP != nullptr)
        {
            // The script isn't heard until the bypass is lifted, even if the unit is already in a
            // chain.
            m_DSP->setBypass(true);
        }
    }
    m_Domain = GetScriptingDomain();
}

VorlaMix::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        Init();
    }
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
    {
        return;
    }
    // The source is stopped while the unit it plays still exists; after the release it would be
    // left playing a freed unit.
    if (m_PlayingSource != nullptr)
    {
        AudioSource* source = m_PlayingSource;
        if (StopSourcePlayingFilterFunction stop = g_StopSource.load())
        {
            stop(*source);
        }
        m_PlayingSource = nullptr;
    }
    CheckKitCall(m_DSP->release(), kCustomFilterSourcePath, __LINE__, kReleaseCallText);
    // Forgotten whatever the release answered, so a second Cleanup does nothing and GetOrCreateDSP
    // builds a fresh unit.
    m_DSP = nullptr;
}

void AudioCustomFilter::SyncEnabledState()
{
    // Pairs with the acquire load in ReadCallback, which reads this copy instead of asking the
    // component from the mixing thread.
    m_BehaviourEnabled.store(m_Behaviour->GetEnabled(), std::memory_order_release);
}

void AudioCustomFilter::SaveBypassState()
{
    if (m_DSP == nullptr)
    {
        return;
    }
    void* userData = nullptr;
    if (CheckKitCall(m_DSP->getUserData(&userData), kCustomFilterSourcePath, __LINE__, kUserDataCallText) !=
            VORLAMIX_OK ||
        userData != this)
    {
        return;
    }
    bool bypass = false;
    // When either query fails, the value saved earlier is kept.
    if (m_DSP->getBypass(&bypass) == VORLAMIX_OK)
    {
        m_SavedBypassState = bypass;
    }
}

void AudioCustomFilter::RestoreBypassState()
{
    // Makes the unit when there is none, which is the usual case after a restart has released
    // them.
    VorlaMix::DSP* dsp = GetOrCreateDSP();
    if (dsp == nullptr)
    {
        return;
    }
    void* userData = nullptr;
    const bool known = CheckKitCall(dsp->getUserData(&userData), kCustomFilterSourcePath, __LINE__,
                                    kUserDataCallText) == VORLAMIX_OK &&
                       userData == this;
    // The saved flag counts only if the unit names this filter as its owner. Otherwise the
    // component decides: a disabled one gives `!false`, so the unit is bypassed.
    dsp->setBypass(known ? m_SavedBypassState : !m_Behaviour->GetEnabled());
}

// Answers VORLAMIX_OK on every path. `outbuffer` is written only after the script method ran
// without an exception; in all other cases it stays as the kit passed it.
VORLAMIX_RESULT AudioCustomFilter::ReadCallback(VORLAMIX_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                                unsigned int length, int inchannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || VorlaMix::FromHandle(state->instance)->getUserData(&userData) != VORLAMIX_OK ||
        userData == nullptr)
    {
        return VORLAMIX_OK;
    }
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    if (!filter->m_BehaviourEnabled.load(std::memory_order_acquire))
    {
        return VORLAMIX_OK;
    }
    // Raised before the thread attaches and waits for the mutex, and lowered after both are given
    // up, so IsInScriptCallback covers the waiting time too.
    filter->m_InScriptCallback.store(true, std::memory_order_release);
    {
        ScopedScriptingThreadAttach attach;
        AudioManager* manager = GetAudioManager();
        if (attach.IsUsable() && manager != nullptr && inchannels > 0)
        {
            ScriptCallbackBuffer& buffer = manager->GetScriptCallbackBuffer();
            // Held from fetching the array until the result is copied out, because the buffer
            // belongs to the manager and other script filters use it too.
            ScopedMutexLock lock(buffer.GetFilterMutex());
            // Multiplied in 64 bits: 1024 frames of 2 channels give 2048. A product above
            // INT32_MAX becomes a count of 0, which leaves the array null and skips the script.
            const uint64_t samples = static_cast<uint64_t>(length) * static_cast<uint64_t>(inchannels);
            const int32_t count = samples > static_cast<uint64_t>(INT32_MAX) ? 0 : static_cast<int32_t>(samples);
            ScriptingArrayPtr array = count > 0 ? buffer.GetFilterArray(count) : nullptr;
            MonoBehaviour& behaviour = *filter->m_Behaviour;
            ScriptingObjectPtr target = behaviour.GetInstance();
            ScriptingMethodPtr method = behaviour.GetMethod(kMethodAudioFilterRead);
            if (array != nullptr && target != nullptr && method != nullptr)
            {
                float* elements = static_cast<float*>(GetScriptingArrayElementPtr(array, 0, sizeof(float)));
                // The script changes this copy in place, so a method that throws halfway leaves no
                // partial block in the output.
                std::memcpy(elements, inbuffer, static_cast<size_t>(count) * sizeof(float));
                ScriptingInvocation invocation(method);
                invocation.object = target;
                invocation.AddArray(array);
                invocation.AddInt(inchannels);
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(&exception);
                if (exception != nullptr)
                {
                    LogScriptingException(exception, behaviour.GetInstanceID(), nullptr);
                }
                else
                {
                    // The script may have replaced nothing but the elements; a shorter array is
                    // impossible here, the length is checked all the same.
                    const int32_t written = std::min(count, GetScriptingArrayLength(array));
                    std::memcpy(outbuffer, elements, static_cast<size_t>(written) * sizeof(float));
                }
            }
        }
    }
    filter->m_InScriptCallback.store(false, std::memory_order_release);
    return VORLAMIX_OK;
}

void SaveScriptFilterBypassStates()
{
    for (AudioCustomFilter* filter : LiveCustomFilters())
    {
        filter->SaveBypassState();
    }
}

void RestoreScriptFilterBypassStates()
{
    // Filters that had no unit before get one here as well, provided audio is enabled.
    for (AudioCustomFilter* filter : LiveCustomFilters())
    {
        filter->RestoreBypassState();
    }
}

void ReleaseScriptFilterUnits()
{
    // Cleanup doesn't add to or remove from the set, so the loop stays valid and the filters
    // remain listed for the restore.
    for (AudioCustomFilter* filter : LiveCustomFilters())
    {
        filter->Cleanup();
    }
}

AudioCustomFilter* FindCustomFilterOfDSP(VorlaMix::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != VORLAMIX_OK)
    {
        return nullptr;
    }
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    // The cast pointer is only compared, not followed, until it's found in the set. User data of
    // another kind of unit, or null, therefore gives null.
    return LiveCustomFilters().count(filter) != 0 ? filter : nullptr;
}
