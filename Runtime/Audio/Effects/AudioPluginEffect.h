#pragma once

// The adapter between the engine's effect definitions (its own effects and those of native
// plug-ins) and the kit's DSP units: a shared description whose kit callbacks forward to the
// definition's, one state per unit, and the registry of plug-in effects.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstddef>
#include <cstdint>

namespace VorlaMix
{
class DSP;
class System;
} // namespace VorlaMix

struct AudioClockRecord;
struct AudioPluginEffectState;
struct AudioPluginDescription;

using AudioPluginCallback = int (*)(AudioPluginEffectState* state);
using AudioPluginProcessCallback = int (*)(AudioPluginEffectState* state, float* input, float* output,
                                           unsigned int length, int inChannels, int outChannels);
using AudioPluginSetPositionCallback = int (*)(AudioPluginEffectState* state, unsigned int position);
using AudioPluginSetFloatCallback = int (*)(AudioPluginEffectState* state, int index, float value);
using AudioPluginGetFloatCallback = int (*)(AudioPluginEffectState* state, int index, float* value, char* valueText);

struct AudioPluginParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;
    float displayExponent;
    uint8_t reserved[4];
};

static_assert(sizeof(AudioPluginParameterDefinition) == 64);
static_assert(offsetof(AudioPluginParameterDefinition, unit) == 16 &&
              offsetof(AudioPluginParameterDefinition, description) == 32 &&
              offsetof(AudioPluginParameterDefinition, min) == 40 &&
              offsetof(AudioPluginParameterDefinition, max) == 44 &&
              offsetof(AudioPluginParameterDefinition, defaultValue) == 48);

// Bit 0 of `flags`: the effect reads a side-chain buffer.
struct AudioPluginEffectDefinition
{
    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioPluginCallback create;
    AudioPluginCallback release;
    AudioPluginCallback reset;
    AudioPluginProcessCallback process;
    AudioPluginSetPositionCallback setPosition;
    AudioPluginParameterDefinition* parameterDefinitions;
    AudioPluginSetFloatCallback setFloatParameter;
    AudioPluginGetFloatCallback getFloatParameter;
    void* getFloatBuffer;
};

static_assert(sizeof(AudioPluginEffectDefinition) == 136);
static_assert(offsetof(AudioPluginEffectDefinition, numParameters) == 20 &&
              offsetof(AudioPluginEffectDefinition, flags) == 24 && offsetof(AudioPluginEffectDefinition, name) == 32 &&
              offsetof(AudioPluginEffectDefinition, create) == 64 &&
              offsetof(AudioPluginEffectDefinition, process) == 88 &&
              offsetof(AudioPluginEffectDefinition, parameterDefinitions) == 104 &&
              offsetof(AudioPluginEffectDefinition, getFloatBuffer) == 128);

constexpr uint32_t kAudioPluginStateSideChainFlag = 8;

// Handed to every definition callback; a plug-in reads the first 64 bytes.
struct AudioPluginEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t reserved;
    AudioClockRecord* clock;
    uint64_t reserved2;
    AudioPluginEffectState* prev;
    AudioPluginEffectState* next;
    AudioPluginDescription* description;
    VorlaMix::DSP* unit;
};

static_assert(sizeof(AudioPluginEffectState) == 96);
static_assert(offsetof(AudioPluginEffectState, sampleRate) == 4 &&
              offsetof(AudioPluginEffectState, currentDSPTick) == 8 &&
              offsetof(AudioPluginEffectState, previousDSPTick) == 16 &&
              offsetof(AudioPluginEffectState, sideChainBuffer) == 24 &&
              offsetof(AudioPluginEffectState, effectData) == 32 && offsetof(AudioPluginEffectState, flags) == 40 &&
              offsetof(AudioPluginEffectState, clock) == 48 && offsetof(AudioPluginEffectState, prev) == 64 &&
              offsetof(AudioPluginEffectState, description) == 80 && offsetof(AudioPluginEffectState, unit) == 88);

// Shared by a handle and its instances (main thread only); the kit description's callbacks are
// the adapter's, and the definition is a private copy with private parameter records.
struct AudioPluginDescription
{
    explicit AudioPluginDescription(const AudioPluginEffectDefinition& definition);
    ~AudioPluginDescription();
    AudioPluginDescription(const AudioPluginDescription&) = delete;
    AudioPluginDescription& operator=(const AudioPluginDescription&) = delete;

    void AddReference() { ++references; }

    // Frees the description at zero.
    void Release();

    VORLAMIX_DSP_DESCRIPTION kitDescription;
    AudioPluginEffectDefinition definition;
    int32_t references = 0;
};

class AudioPluginEffect
{
public:
    // With an instance list, destroying the handle releases every live unit; without one the
    // units outlive the handle.
    AudioPluginEffect(const AudioPluginEffectDefinition& definition, bool withInstanceList);
    ~AudioPluginEffect();
    AudioPluginEffect(const AudioPluginEffect&) = delete;
    AudioPluginEffect& operator=(const AudioPluginEffect&) = delete;

    // Null when the kit makes no unit; nothing is logged and no state is left behind.
    VorlaMix::DSP* CreateInstance(VorlaMix::System* system, void* effectData, float* sideChainBuffer);

    const AudioPluginDescription& GetDescription() const { return *m_Description; }

    bool stillRegistered = true;

private:
    AudioPluginDescription* m_Description;
    AudioPluginEffectState* m_Sentinel = nullptr;
};

// The native plug-ins' effects, refreshed from the plug-in list; null and 0 with audio disabled.
AudioPluginEffect** GetAudioPluginEffects(int* count);
