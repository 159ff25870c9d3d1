#pragma once

// What a mixer becomes on the audio kit: one kit channel group per mixer group in the constant's
// tree, one unit per effect and a fader unit per group; the flat parameter values that snapshots
// and exposed parameters fill; and the per-frame evaluation that moves values through snapshot
// transitions and sends the changed ones to the kit. Main thread only; the units' callbacks run on
// the kit's mixing thread and share the fader states' and effects' atomic words with it.
#include <cstdint>

class AudioPluginEffect;
class TransferAllocator;
struct AudioMixerConstant;
struct FaderState;
struct GUID;
struct MixerEffectInstance;

namespace VorlaMix
{
class ChannelGroup;
class DSP;
class System;
} // namespace VorlaMix

// Every array comes from the mixer's blob allocator.
struct AudioMixerRuntime
{
    VorlaMix::ChannelGroup** channelGroups;
    VorlaMix::DSP** vuFaders;
    FaderState* embeddedFaderStates;
    FaderState* vuFaderStates;
    MixerEffectInstance* effects;
    uint32_t valueCount;
    float* startValues;
    float* currentValues;
    // Values last sent to the kit; negative infinity until the first evaluation.
    float* appliedValues;
    uint8_t* changed;
    // Script overrides; negative infinity means unset.
    float* exposedValues;
    float transitionProgress;
    float transitionDuration;
    int32_t targetSnapshot;
    uint8_t* groupMuted;
    VorlaMix::ChannelGroup* muteGroup;
    float* sideChainBuffers;
    const AudioMixerConstant* constant;
};

// The constant must have passed ValidateAudioMixerConstant. A negative start index starts in
// snapshot 0, a larger one in the last.
AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, VorlaMix::System* system,
                                           TransferAllocator& allocator, int32_t startSnapshot, bool enableSuspend);
// `threshold` is the suspension level (a power ratio) below which an idle mixer suspends.
void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, VorlaMix::System* system,
                             float deltaTime, float threshold);
void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, VorlaMix::System* system,
                              TransferAllocator& allocator);

void TransitionToSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float duration);
void SetExposedParameter(AudioMixerRuntime& runtime, uint32_t exposedIndex, float value);
void ClearExposedParameter(AudioMixerRuntime& runtime, uint32_t exposedIndex);
void ClearExposedParameters(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);

// A muted group answers the "MuteGroup"; null for an unknown GUID.
VorlaMix::ChannelGroup* GetGroupChannelGroupByGUID(const AudioMixerConstant& constant, AudioMixerRuntime& runtime,
                                                   const GUID& guid);
// Makes group 0 a child of `parent`, which takes it from its previous parent.
void RouteMixerOutput(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, VorlaMix::ChannelGroup* parent);
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool muted);
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
void SetMixerSuspended(AudioMixerRuntime& runtime, bool suspend);
bool IsChannelGroupPlaying(VorlaMix::ChannelGroup* group);
AudioPluginEffect* FindPluginEffect(const AudioMixerConstant& constant, int32_t type);

// 2^y by a quadratic over the fraction, with the whole part (kept within the float's exponent
// range) put straight into the float's exponent bits.
float MixerFastPower2(float y);

// -80 dB and below give 0; otherwise 2^(dB / 20 * log2(10)) by a quadratic over the fraction, with
// the whole part put straight into the float's exponent.
float MixerDecibelToGain(float decibels);

// Bit of an effect state's flags word that marks its group muted.
constexpr uint32_t kAudioPluginStateMutedFlag = 4;
