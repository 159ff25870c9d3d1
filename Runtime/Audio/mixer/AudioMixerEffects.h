#pragma once

// The mixer's own effect units, described the way a native plug-in describes its effects and run
// through the plug-in effect adapter on the kit's mixing thread: the side-chain compressor
// "Duck Volume", the side-chain pair "Send" and "Receive", and the group faders "EmbeddedFader"
// and "VUFader". Processing allocates nothing and makes no kit call.
#include <atomic>
#include <cstdint>

struct AudioPluginEffectDefinition;
struct AudioPluginEffectState;

namespace VorlaMix
{
class DSP;
class DSPConnection;
} // namespace VorlaMix

// Per effect of a mixer runtime. The main thread writes the wet level (a linear gain) that a
// "Send" reads on the mixing thread.
struct MixerEffectInstance
{
    VorlaMix::DSP* unit = nullptr;
    VorlaMix::DSPConnection* wetConnection = nullptr;
    VorlaMix::DSPConnection* dryConnection = nullptr;
    std::atomic<float> wetLevel{0.0f};
    float* sideChainBuffer = nullptr;
};

// Fader flags.
constexpr uint32_t kFaderApplyGain = 1;
constexpr uint32_t kFaderMeasureSuspension = 4;

// One per group and fader kind. The main thread writes the target gain, flags and coefficient;
// the hold-off (sample frames until suspension may happen; -1 while suspended) is re-armed by the
// main thread and counted down by the mixing thread. Current gain and suspension level (a power)
// belong to the mixing thread.
struct FaderState
{
    std::atomic<float> targetGain{0.0f};
    float currentGain = 0.0f;
    std::atomic<float> smoothingCoefficient{0.0f};
    float suspensionLevel = 0.0f;
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> holdOff{0};
};

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);

// "Duck Volume"'s own record, made by its create callback; the envelope is a power.
struct DuckVolumeState
{
    float envelope;
    float lastGain;
    float threshold;
    float ratio;
    float attackTime;
    float releaseTime;
    float makeupGain;
    float knee;
    float sidechainMix;
};

enum DuckVolumeParameter
{
    kDuckVolumeThreshold,
    kDuckVolumeRatio,
    kDuckVolumeAttackTime,
    kDuckVolumeReleaseTime,
    kDuckVolumeMakeupGain,
    kDuckVolumeKnee,
    kDuckVolumeSidechainMix,
    kDuckVolumeParameterCount
};

// The five definitions, each filled into the caller's record.
void FillDuckVolumeDefinition(AudioPluginEffectDefinition& definition);
void FillReceiveDefinition(AudioPluginEffectDefinition& definition);
void FillSendDefinition(AudioPluginEffectDefinition& definition);
void FillEmbeddedFaderDefinition(AudioPluginEffectDefinition& definition);
void FillVUFaderDefinition(AudioPluginEffectDefinition& definition);

// The smoothing coefficient of an "EmbeddedFader" at this output rate: 1 - 0.01^(1 / (0.3 sr)).
float EmbeddedFaderSmoothingCoefficient(float sampleRate);

int DuckVolumeCreate(AudioPluginEffectState* state);
int DuckVolumeRelease(AudioPluginEffectState* state);
// Stores the value clamped into the parameter's range; NaN and unknown indices are ignored.
int DuckVolumeSetParameter(AudioPluginEffectState* state, int index, float value);
// Writes the envelope and the last gain in decibels into values[0] and values[1] (count >= 2).
int DuckVolumeGetMeter(AudioPluginEffectState* state, const char* name, float* values, int count);
int DuckVolumeProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                      int outChannels);
int ReceiveProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                   int outChannels);
int SendProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                int outChannels);
int FaderProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                 int outChannels);
