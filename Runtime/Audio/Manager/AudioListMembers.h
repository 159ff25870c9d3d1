#pragma once

// What the manager's lists need of the listed classes; sources, listeners, zones and mixers
// implement it. Tests use doubles.
#include "Runtime/Audio/Manager/AudioList.h"

#include <cstdint>

class AudioListMember
{
public:
    virtual ~AudioListMember() = default;

    virtual void AudioUpdate() {}

    virtual void AudioFixedUpdate() {}

    AudioListNode listNode;
};

class AudioSourceMember : public AudioListMember
{
public:
    // Gives the channel the DSP-clock start delay and marks the source scheduled.
    virtual void ScheduleStartOnDSPClock(uint64_t dspClock) = 0;
    // Pauses or resumes the source's channel after the manager's pause state changed.
    virtual void ApplyPauseState() = 0;

    // Re-parents the source's channel groups into its output group (RefreshRouting).
    virtual void ApplyOutputRouting() {}

    AudioListNode scheduledNode;
    double scheduledStart = 0.0;
};

class AudioListenerMember : public AudioListMember
{
};

class AudioReverbZoneMember : public AudioListMember
{
};

class AudioMixerMember
{
public:
    virtual ~AudioMixerMember() = default;
    virtual void MixerUpdate(float deltaTime) = 0;

    // Re-parents the mixer's output (RefreshRouting).
    virtual void ApplyOutputRouting() {}

    // Whether this mixer outputs into a group of `mixer` (UnloadMixersRoutedTo).
    virtual bool OutputsInto(const AudioMixerMember&) const { return false; }

    // Drops the mixer's runtime and data.
    virtual void Deinitialize() {}

    AudioListNode listNode;
};

// The steps of start-up, reset and shutdown that reach the classes of other audio files; each is
// empty until those classes fill it.
struct AudioSystemSteps
{
    void (*reloadClipSounds)() = nullptr;
    void (*releaseClipSounds)() = nullptr;
    void (*reloadSources)() = nullptr;
    void (*releaseSources)() = nullptr;
    void (*reattachListenerFilters)() = nullptr;
    void (*releaseListenerFilters)() = nullptr;
    void (*restoreScriptFilterBypass)() = nullptr;
    void (*saveScriptFilterBypass)() = nullptr;
    void (*recreateZoneReverbs)() = nullptr;
    void (*releaseZoneReverbs)() = nullptr;
    void (*releaseMixers)() = nullptr;
    // Registers the mixer's classes again when the audio module's classes are registered again.
    void (*registerMixerClasses)() = nullptr;
};

AudioSystemSteps& GetAudioSystemSteps();

namespace VorlaMix
{
class ChannelGroup;
} // namespace VorlaMix

// What a source reaches of the mixer it routes into, by the instance id of its output group (an
// AudioMixerGroup); filled by the mixer module, empty without it.
struct AudioMixerRoutingHooks
{
    // The group's channel group (its mixer's "MuteGroup" when the group is muted); null sends the
    // source to its default group.
    VorlaMix::ChannelGroup* (*groupChannelGroup)(int32_t groupInstanceID) = nullptr;
    // Wakes the group's mixer and every mixer its output leads into.
    void (*wakeOutputChain)(int32_t groupInstanceID) = nullptr;
};

AudioMixerRoutingHooks& GetAudioMixerRoutingHooks();
