#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

namespace VorlaMix
{
class DSP;
}

class AudioListener;
class AudioSource;
class MonoBehaviour;

// The kit unit of a script component whose class has "OnAudioFilterRead": every block the unit
// mixes passes through the script method in a managed float array. One per component, made on
// first need and deleted with it. A unit serves either a source (as its generator or in its
// chain) or a listener, never both; the owners set `m_PlayingSource` and `m_Listener`. Everything
// but the read callback runs on the main thread.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    // Cleanup, so the kit never runs the unit of a freed filter.
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (started bypassed) unless audio is disabled or it exists.
    void Init();
    VorlaMix::DSP* GetOrCreateDSP();

    VorlaMix::DSP* GetDSP() const { return m_DSP; }

    // Stops the source that plays the unit, then releases the unit; the kit's release waits for a
    // block in progress, so no callback runs afterwards.
    void Cleanup();

    // The read callback of the unit's description.
    static VORLAMIX_RESULT ReadCallback(VORLAMIX_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                        unsigned int length, int inchannels, int outchannels);

    // The copy of the component's enabled flag that the mixing thread reads; the enable and
    // disable hooks keep it in step.
    void SyncEnabledState();

    // Around a kit restart: the unit's bypass flag is kept while the kit is down.
    void SaveBypassState();
    void RestoreBypassState();

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

    bool IsInScriptCallback() const { return m_InScriptCallback.load(std::memory_order_acquire); }

    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;

private:
    ScriptingDomainPtr m_Domain = nullptr;
    VorlaMix::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour;
    std::atomic<bool> m_InScriptCallback{false};
    bool m_SavedBypassState = false;
    std::atomic<bool> m_BehaviourEnabled{false};
};

// How a script unit stops the source that plays it; the audio source installs it.
using StopSourcePlayingFilterFunction = void (*)(AudioSource& source);
void SetStopSourcePlayingFilterFunction(StopSourcePlayingFilterFunction function);

// The script units alive, for the kit's restart (bypass saved before, restored after).
void SaveScriptFilterBypassStates();
void RestoreScriptFilterBypassStates();
// Releases every script unit still made (their bypass saved first); the next get-or-create
// rebuilds it.
void ReleaseScriptFilterUnits();
// The unit's filter, when `dsp` is a script unit's; null otherwise.
AudioCustomFilter* FindCustomFilterOfDSP(VorlaMix::DSP* dsp);
