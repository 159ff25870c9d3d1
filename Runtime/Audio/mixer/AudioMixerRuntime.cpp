/*
 * Builds, drives and tears down the live sound graph of one mixer. Creation turns the constant
 * into channel groups, units and value arrays, then runs a first update. An update blends snapshot
 * values, lays exposed overrides on top and sends on what differs from the last applied values;
 * fader and send gains reach the mixing thread through atomics. The constant must outlive the
 * runtime, hold at least one group and one snapshot, and be the same in later calls, because its
 * counts size the arrays.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr const char* kRuntimeSourcePath = "Runtime/Audio/mixer/audiomixerruntime";
// Marks an exposed parameter without an override and a value not applied yet. It differs from any
// finite value, so the first update sends everything finite.
constexpr float kUnset = -std::numeric_limits<float>::infinity();
// clang-format off
constexpr const char* kPluginMissingFormat = "Audio effect %s could not be found. Check that the project contains the correct native audio plugin libraries and that the importer settings are set up correctly.";
constexpr const char* kInstantiationFailedFormat = "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n";

// clang-format on

// A failed kit call goes to the console and processing goes on.
bool KitCall(VORLAMIX_RESULT result, int line)
{
    if (result == VORLAMIX_OK)
    {
        return true;
    }
    LogToConsole("VorlaMix error in %s line %d: code=%s (%d)\n", kRuntimeSourcePath, line,
                 VorlaMix_ErrorString(int(result)), int(result));
    return false;
}

// A macro so that __LINE__ names the place of the kit call, not a line inside KitCall.
#define MIXER_KIT_CALL(call) KitCall((call), __LINE__)

template <class T>
T* AllocateArray(TransferAllocator& allocator, size_t count)
{
    // An empty array is a null pointer, which FreeArray accepts.
    if (count == 0)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T) > 4 ? alignof(T) : 4));
    for (size_t i = 0; i < count; ++i)
    {
        // Value-initialization zeroes plain numbers and pointers and runs the member initializers
        // of the fader and effect records.
        new (elements + i) T();
    }
    return elements;
}

template <class T>
void FreeArray(TransferAllocator& allocator, T*& elements)
{
    if (elements != nullptr)
    {
        // No destructors run, so only element types that need none may be used.
        allocator.Deallocate(elements);
        elements = nullptr;
    }
}

// Decides which effects read a side chain and so get a slice of the shared buffer. "Send" is not
// among them: it writes into its target's slice.
bool OwnsSideChain(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
    {
        return true;
    }
    if (effect.type < kMixerEffectPluginBase)
    {
        return false;
    }
    const AudioPluginEffect* plugin = FindPluginEffect(constant, effect.type);
    // A plug-in that is not found owns nothing, and its effect later gets no unit either.
    return plugin != nullptr && (plugin->GetDescription().definition.flags & 1u) != 0;
}

// Creates one of the mixer's own units through the adapter, bypassed and added to its group.
VorlaMix::DSP* CreateInternalUnit(VorlaMix::System* system, void (*fill)(AudioPluginEffectDefinition&),
                                  void* effectData, float* sideChain, VorlaMix::ChannelGroup* group)
{
    // The callbacks keep using effectData and sideChain on the mixing thread, so both must live
    // until the unit is released.
    AudioPluginEffectDefinition definition;
    fill(definition);
    VorlaMix::DSP* unit = nullptr;
    {
        // The unit keeps the description alive once the wrapper goes.
        AudioPluginEffect wrapper(definition, false);
        unit = wrapper.CreateInstance(system, effectData, sideChain);
    }
    if (unit != nullptr)
    {
        // Bypassed before it joins the group, so no sound is processed until the graph is
        // complete; CreateAudioMixerRuntime lifts the bypass at the end.
        MIXER_KIT_CALL(unit->setBypass(true));
        MIXER_KIT_CALL(group->addDSP(unit, nullptr));
    }
    return unit;
}

void ReportPluginMissing(const char* name)
{
    char message[512];
    std::snprintf(message, sizeof(message), kPluginMissingFormat, name != nullptr ? name : "");
    ErrorString(message);
}

// Brings a unit's bypass in line with its wet level and the constant's switches. Kit effects and
// plug-ins follow all three conditions, a "Send" its wet level alone, and other negative types are
// left as they are.
void ApplyBypassRule(const AudioMixerConstant& constant, const EffectConstant& effect, VorlaMix::DSP* unit, float wet)
{
    bool bypass = false;
    if (effect.type >= 0)
    {
        // The comparison with exactly 0 works because MixerDecibelToGain returns a true zero at
        // -80 dB and below.
        bypass = wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    }
    else if (effect.type == kMixerEffectSend)
    {
        bypass = wet == 0.0f;
    }
    else
    {
        return;
    }
    bool current = false;
    // The current state is asked for first, so a unit that is already right is not switched again.
    if (MIXER_KIT_CALL(unit->getBypass(&current)) && current != bypass)
    {
        MIXER_KIT_CALL(unit->setBypass(bypass));
    }
}

// Makes the units in effect order and records them in the runtime's instances. An effect that
// fails leaves its unit null, and the later loops skip it, so one missing plug-in does not stop
// the mixer.
void CreateEffectUnits(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, VorlaMix::System* system,
                       float sampleRate, const int32_t* slices, size_t sliceLength)
{
    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        MixerEffectInstance& instance = runtime.effects[k];
        VorlaMix::ChannelGroup* group = runtime.channelGroups[effect.groupConstantIndex];
        // Slices lie end to end: with 1024 frames of stereo a slice is 2048 floats, and slice 2
        // starts at float 4096. An index of -1 means no slice.
        float* ownSlice = slices[k] >= 0 ? runtime.sideChainBuffers + size_t(slices[k]) * sliceLength : nullptr;
        // Used for the failure message at the end of the loop: 0 for plug-ins, the kit's type
        // number for its own effects, 1 for the rest.
        int32_t askedType = 1;
        switch (effect.type)
        {
            case kMixerEffectDuckVolume:
                instance.sideChainBuffer = ownSlice;
                instance.unit = CreateInternalUnit(system, &FillDuckVolumeDefinition, &instance, ownSlice, group);
                break;
            case kMixerEffectReceive:
                instance.sideChainBuffer = ownSlice;
                instance.unit = CreateInternalUnit(system, &FillReceiveDefinition, &instance, ownSlice, group);
                break;
            case kMixerEffectSend:
            {
                const uint32_t target = effect.sendTargetEffectIndex;
                if (target == kMixerNoIndex || slices[target] < 0)
                {
                    continue; // nothing to feed: no unit and no message
                }
                // The send shares its target's slice, so what it adds is what the target reads.
                instance.sideChainBuffer = runtime.sideChainBuffers + size_t(slices[target]) * sliceLength;
                instance.unit =
                    CreateInternalUnit(system, &FillSendDefinition, &instance, instance.sideChainBuffer, group);
                break;
            }
            case kMixerEffectEmbeddedFader:
            {
                // The fader's record sits in the runtime, one per group, and Update writes its
                // target gain there.
                FaderState& fader = runtime.embeddedFaderStates[effect.groupConstantIndex];
                instance.unit = CreateInternalUnit(system, &FillEmbeddedFaderDefinition, &fader, nullptr, group);
                fader.smoothingCoefficient.store(EmbeddedFaderSmoothingCoefficient(sampleRate));
                fader.flags.fetch_or(kFaderApplyGain);
                // The gain moves from the group's VU fader to this one. With the flag left on
                // both, the volume would be applied twice; clearing it also keeps
                // CreateAudioMixerRuntime from making a VU unit for the group.
                runtime.vuFaderStates[effect.groupConstantIndex].flags.fetch_and(~kFaderApplyGain);
                break;
            }
            default:
                if (effect.type >= kMixerEffectPluginBase)
                {
                    askedType = 0;
                    AudioPluginEffect* plugin = FindPluginEffect(constant, effect.type);
                    if (plugin == nullptr)
                    {
                        ReportPluginMissing(GetPluginEffectName(constant, effect.type));
                        // Goes on with the next effect, so a missing plug-in is reported by name
                        // alone, without the general message below.
                        continue;
                    }
                    instance.sideChainBuffer = ownSlice;
                    instance.unit = plugin->CreateInstance(system, nullptr, ownSlice);
                    if (instance.unit == nullptr)
                    {
                        // The plug-in exists but gave no unit; the general message after the
                        // switch follows as well.
                        ReportPluginMissing(plugin->GetDescription().kitDescription.name);
                    }
                    else
                    {
                        MIXER_KIT_CALL(group->addDSP(instance.unit, nullptr));
                    }
                }
                else
                {
                    // A negative type that no case above handles is requested as type 1.
                    askedType = effect.type < 0 ? 1 : effect.type;
                    VorlaMix::DSP* unit = nullptr;
                    if (system->createDSPByType(VORLAMIX_DSP_TYPE(askedType), &unit) != VORLAMIX_OK || unit == nullptr)
                    {
                        ErrorString("Could not initialise internal audio effect");
                    }
                    else
                    {
                        instance.unit = unit;
                        MIXER_KIT_CALL(group->addDSP(unit, nullptr));
                    }
                }
                break;
        }
        if (instance.unit == nullptr)
        {
            char message[256];
            std::snprintf(message, sizeof(message), kInstantiationFailedFormat, askedType);
            ErrorString(message);
        }
    }
}

// A unit with a wet level gets a dry path from its input straight to its output beside itself.
void ConnectWetAndDry(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    // The output unit ends up with two inputs: the effect's result through the wet connection and
    // the effect's own input through the dry one. Update then sets their mix levels, so no extra
    // mixing unit is needed.
    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        MixerEffectInstance& instance = runtime.effects[k];
        instance.wetConnection = nullptr;
        instance.dryConnection = nullptr;
        // Starts fully wet when the unit exists, so the level is meaningful even for effects
        // without a wet mix value.
        instance.wetLevel.store(instance.unit != nullptr ? 1.0f : 0.0f, std::memory_order_relaxed);
        // These three do without a dry path; a "Send" applies its wet level itself while copying
        // its input through unchanged.
        if (instance.unit == nullptr || effect.wetMixLevelIndex == kMixerNoIndex ||
            effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ||
            effect.type == kMixerEffectSend)
        {
            continue;
        }
        VorlaMix::DSP* input = nullptr;
        VorlaMix::DSP* output = nullptr;
        VorlaMix::DSPConnection* wet = nullptr;
        // On failure both connections stay null, and Update then sets no mix for this effect.
        if (!MIXER_KIT_CALL(instance.unit->getInput(0, &input, nullptr)) ||
            !MIXER_KIT_CALL(instance.unit->getOutput(0, &output, &wet)) || input == nullptr || output == nullptr)
        {
            continue;
        }
        instance.wetConnection = wet;
        VorlaMix::DSPConnection* dry = nullptr;
        if (MIXER_KIT_CALL(output->addInput(input, &dry)))
        {
            instance.dryConnection = dry;
        }
    }
}
} // namespace

// Approximates 2 to the given power: the whole part goes straight into the float's exponent bits
// and a quadratic covers the fraction. An exponent of 1.5 gives 2 times 1.4206, or 2.841, where
// the exact value is 2.828. NaN and anything up to -127 give 0.
float MixerFastPower2(float exponent)
{
    // Kept inside the float's range, so a huge override cannot overflow the exponent bits.
    const float y = std::isnan(exponent) ? -127.0f : std::clamp(exponent, -127.0f, 127.0f);
    // Floor, not truncation, keeps the fraction in 0 to 1 for negative exponents too: -3.25 splits
    // into -4 and 0.75.
    const float whole = std::floor(y);
    const float f = y - whole;
    // The bias of 127 leaves biased exponents from 0 to 254: 0 makes the factor zero, and 254 is
    // the largest that still stands for a finite float.
    const uint32_t bits = uint32_t(int32_t(whole) + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * power;
}

float MixerDecibelToGain(float decibels)
{
    // Written as a negation so that NaN also ends in silence.
    if (!(decibels > -80.0f))
    {
        return 0.0f;
    }
    // Dividing by 20 and multiplying by roughly the base-2 logarithm of 10 turns decibels into a
    // power of two. 0 dB gives exactly 1, and -20 dB gives about 0.1005.
    return MixerFastPower2(decibels * 0.05f * 3.3229959f);
}

AudioPluginEffect* FindPluginEffect(const AudioMixerConstant& constant, int32_t type)
{
    const char* name = GetPluginEffectName(constant, type);
    if (name == nullptr)
    {
        return nullptr;
    }
    int count = 0;
    AudioPluginEffect** effects = GetAudioPluginEffects(&count);
    for (int i = 0; i < count; ++i)
    {
        // At most 32 characters are compared, so longer names that agree that far count as equal;
        // the first match wins.
        if (std::strncmp(effects[i]->GetDescription().kitDescription.name, name, 32) == 0)
        {
            return effects[i];
        }
    }
    return nullptr;
}

// The order matters: groups first, then side-chain slices, units and wet/dry paths, then the value
// arrays, and only then the end of the bypass and the first update. The caller gives the result
// back through DestroyAudioMixerRuntime with the same constant and allocator.
AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, VorlaMix::System* system,
                                           TransferAllocator& allocator, int32_t startSnapshot, bool enableSuspend)
{
    const int32_t lastSnapshot = int32_t(constant.numSnapshots) - 1;
    // With three snapshots a start index of 9 becomes 2, and a negative one becomes 0.
    const int32_t target = startSnapshot >= 0 ? std::min(startSnapshot, lastSnapshot) : 0;
    const uint32_t groups = constant.numGroups;
    const uint32_t effects = constant.numEffects;

    auto* runtime = static_cast<AudioMixerRuntime*>(allocator.Allocate(sizeof(AudioMixerRuntime), 8));
    std::memset(runtime, 0, sizeof(AudioMixerRuntime));
    runtime->constant = &constant;
    runtime->channelGroups = AllocateArray<VorlaMix::ChannelGroup*>(allocator, groups);
    runtime->vuFaders = AllocateArray<VorlaMix::DSP*>(allocator, groups);
    runtime->embeddedFaderStates = AllocateArray<FaderState>(allocator, groups);
    runtime->vuFaderStates = AllocateArray<FaderState>(allocator, groups);
    runtime->effects = AllocateArray<MixerEffectInstance>(allocator, effects);
    runtime->groupMuted = AllocateArray<uint8_t>(allocator, groups);

    MIXER_KIT_CALL(system->createChannelGroup("MuteGroup", &runtime->muteGroup));
    if (runtime->muteGroup != nullptr)
    {
        // A permanently silent place: GetGroupChannelGroupByGUID hands it out in place of a muted
        // group.
        MIXER_KIT_CALL(runtime->muteGroup->setMute(true));
    }

    int sampleRate = 0;
    int outputChannels = 0;
    if (system->getSoftwareFormat(&sampleRate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != VORLAMIX_OK)
    {
        sampleRate = 48000;
        outputChannels = 8;
    }
    unsigned int bufferLength = 0;
    int bufferCount = 0;
    if (system->getDSPBufferSize(&bufferLength, &bufferCount) != VORLAMIX_OK)
    {
        // A length of 0 makes the slices empty and the shared buffer null, so units are given a
        // null side chain.
        bufferLength = 0;
    }

    for (uint32_t i = 0; i < groups; ++i)
    {
        // Each group's gain begins with its VU fader; CreateEffectUnits moves it where the group
        // has an embedded fader.
        runtime->vuFaderStates[i].flags.fetch_or(kFaderApplyGain);
        MIXER_KIT_CALL(
            system->createChannelGroup(GetMixerName(constant.groupNameBuffer, i), &runtime->channelGroups[i]));
    }
    if (runtime->muteGroup != nullptr && runtime->channelGroups[0] != nullptr)
    {
        // The root group hangs under the mute group until RouteMixerOutput gives it a real parent,
        // so an unrouted mixer stays silent.
        MIXER_KIT_CALL(runtime->muteGroup->addGroup(runtime->channelGroups[0]));
    }
    // Group 0 is the root and has no parent to join. Linking waits until the groups have been
    // created, so a parent may come later in the list than its child.
    for (uint32_t i = 1; i < groups; ++i)
    {
        VorlaMix::ChannelGroup* parent = runtime->channelGroups[constant.groups[i].parentConstantIndex];
        if (parent != nullptr && runtime->channelGroups[i] != nullptr)
        {
            MIXER_KIT_CALL(parent->addGroup(runtime->channelGroups[i]));
        }
    }

    // Slices in effect order; the checks before a build keep the owners within the buffers.
    const size_t sliceLength = size_t(bufferLength) * size_t(std::max(outputChannels, 0));
    int32_t* slices = AllocateArray<int32_t>(allocator, effects);
    int32_t owners = 0;
    for (uint32_t k = 0; k < effects; ++k)
    {
        const bool owns =
            OwnsSideChain(constant, constant.effects[k]) && uint32_t(owners) < constant.numSideChainBuffers;
        // For "Duck Volume", "Send" and "Receive" with two buffers the slices are 0, -1 and 1.
        // With one buffer the "Receive" would get -1 and no side chain.
        slices[k] = owns ? owners++ : -1;
    }
    // Storage for the owners only: the stored buffer count is outside data and may be far larger.
    runtime->sideChainBuffers = AllocateArray<float>(allocator, size_t(owners) * sliceLength);

    // Units need somewhere to go: a group whose channel group the kit did not make gets none.
    bool allGroups = true;
    for (uint32_t i = 0; i < groups; ++i)
    {
        allGroups = allGroups && runtime->channelGroups[i] != nullptr;
    }
    if (allGroups)
    {
        CreateEffectUnits(constant, *runtime, system, float(sampleRate), slices, sliceLength);
        for (uint32_t i = 0; i < groups; ++i)
        {
            FaderState& vu = runtime->vuFaderStates[i];
            // The embedded fader has taken over this group's gain, so a VU unit would have nothing
            // to apply.
            if ((vu.flags.load() & kFaderApplyGain) == 0)
            {
                continue;
            }
            // VU faders get the embedded fader's smoothing too, so the suspension threshold compares
            // a real level.
            vu.smoothingCoefficient.store(EmbeddedFaderSmoothingCoefficient(float(sampleRate)));
            runtime->vuFaders[i] =
                CreateInternalUnit(system, &FillVUFaderDefinition, &vu, nullptr, runtime->channelGroups[i]);
        }
    }
    FreeArray(allocator, slices);
    // Runs after the units are in place, because it looks up the neighbours each unit has in the
    // finished chain.
    ConnectWetAndDry(constant, *runtime);

    runtime->targetSnapshot = target;
    // The first snapshot's size stands for them all: Update reads this many values from whichever
    // snapshot is the target.
    runtime->valueCount = constant.snapshots[0].values.size;
    const uint32_t values = runtime->valueCount;
    runtime->startValues = AllocateArray<float>(allocator, values);
    runtime->currentValues = AllocateArray<float>(allocator, values);
    runtime->appliedValues = AllocateArray<float>(allocator, values);
    runtime->changed = AllocateArray<uint8_t>(allocator, values);
    runtime->exposedValues = AllocateArray<float>(allocator, constant.numExposedParameters);
    // Makes the first update treat the values as changed and send them to the new units.
    std::fill(runtime->appliedValues, runtime->appliedValues + values, kUnset);
    std::fill(runtime->exposedValues, runtime->exposedValues + constant.numExposedParameters, kUnset);
    // A finished transition, so the first update lands directly on the target snapshot instead of
    // fading in from the first one.
    runtime->transitionProgress = 1.0f;
    runtime->transitionDuration = 0.0f;
    std::copy(constant.snapshots[0].values.begin(), constant.snapshots[0].values.end(), runtime->startValues);

    // This must come before the first update, which bypasses units with a wet level of zero again;
    // the other way round, this loop would undo that.
    for (uint32_t k = 0; k < effects; ++k)
    {
        if (runtime->effects[k].unit != nullptr)
        {
            MIXER_KIT_CALL(runtime->effects[k].unit->setBypass(false));
        }
    }
    for (uint32_t i = 0; i < groups; ++i)
    {
        if (runtime->vuFaders[i] != nullptr)
        {
            MIXER_KIT_CALL(runtime->vuFaders[i]->setBypass(false));
        }
    }
    if (enableSuspend && groups != 0)
    {
        // Only the root is measured, since suspension switches the root's head unit and with it
        // the mixer.
        runtime->vuFaderStates[0].flags.fetch_or(kFaderMeasureSuspension);
    }
    // No time passes, but the values go out. The huge threshold also lets a mixer with suspension
    // enabled and nothing playing go to sleep at once: its level and hold-off are still 0.
    UpdateAudioMixerRuntime(constant, *runtime, system, 0.0f, 10000.0f);
    return runtime;
}

void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, VorlaMix::System*,
                             float deltaTime, float threshold)
{
    // Progress runs from 0 to 1: at 0.25, a step of 0.1 s in a 0.5 s transition gives 0.45. A
    // duration of zero or less ends the transition without dividing.
    float t =
        runtime.transitionDuration <= 0.0f ? 1.0f : runtime.transitionProgress + deltaTime / runtime.transitionDuration;
    t = std::min(t, 1.0f);
    runtime.transitionProgress = t;

    const SnapshotConstant& target = constant.snapshots[runtime.targetSnapshot];
    const uint32_t values = runtime.valueCount;
    for (uint32_t i = 0; i < values; ++i)
    {
        const float a = runtime.startValues[i];
        const float b = target.values[i];
        // Equal ends return the value itself, so rounding cannot make a constant value look
        // changed. From -80 to 0 at t = 0.25 the result is -60.
        runtime.currentValues[i] = a == b ? b : a + t * (b - a);
    }
    // Values with a transition type of their own replace the linear result just computed.
    for (uint32_t k = 0; k < target.numTransitions; ++k)
    {
        const uint32_t i = target.transitionIndices[k];
        runtime.currentValues[i] =
            InterpolateMixerValue(target.transitionTypes[k], t, runtime.startValues[i], target.values[i]);
    }
    for (uint32_t e = 0; e < constant.numExposedParameters; ++e)
    {
        // Overrides come after the blending and therefore win over any snapshot. They also become
        // part of the current values, from which the next transition starts.
        if (runtime.exposedValues[e] != kUnset)
        {
            runtime.currentValues[constant.exposedParameterIndices[e]] = runtime.exposedValues[e];
        }
    }
    // The flags are worked out once, before anything is sent, so effects and groups that share a
    // value index all see the change.
    for (uint32_t i = 0; i < values; ++i)
    {
        runtime.changed[i] = runtime.currentValues[i] != runtime.appliedValues[i] ? 1 : 0;
    }

    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        VorlaMix::ChannelGroup* channelGroup = runtime.channelGroups[g];
        if (runtime.changed[group.volumeIndex] != 0)
        {
            // The group's fader unit carries the gain, ramped over a block; setting the channel
            // group's volume as well would apply it twice.
            const float gain = MixerDecibelToGain(runtime.currentValues[group.volumeIndex]);
            for (FaderState* fader : {&runtime.vuFaderStates[g], &runtime.embeddedFaderStates[g]})
            {
                // Only the fader that carries the group's gain gets the target.
                if ((fader->flags.load(std::memory_order_relaxed) & kFaderApplyGain) != 0)
                {
                    fader->targetGain.store(gain, std::memory_order_relaxed);
                }
            }
        }
        if (runtime.changed[group.pitchIndex] != 0 && channelGroup != nullptr)
        {
            MIXER_KIT_CALL(channelGroup->setPitch(runtime.currentValues[group.pitchIndex]));
        }
    }

    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        MixerEffectInstance& instance = runtime.effects[k];
        if (instance.unit == nullptr)
        {
            continue;
        }
        if (effect.wetMixLevelIndex != kMixerNoIndex && runtime.changed[effect.wetMixLevelIndex] != 0)
        {
            const float wet = MixerDecibelToGain(runtime.currentValues[effect.wetMixLevelIndex]);
            // A "Send" picks the level up from here on the mixing thread; units with a wet
            // connection get it through the kit below.
            instance.wetLevel.store(wet, std::memory_order_relaxed);
            if (instance.wetConnection != nullptr)
            {
                MIXER_KIT_CALL(instance.wetConnection->setMix(wet));
                if (instance.dryConnection != nullptr)
                {
                    // The previous effect's wet level is already a linear gain.
                    float f = 1.0f;
                    if (effect.prevEffectIndex != kMixerNoIndex &&
                        runtime.effects[effect.prevEffectIndex].dryConnection != nullptr)
                    {
                        f = runtime.effects[effect.prevEffectIndex].wetLevel.load(std::memory_order_relaxed);
                    }
                    // With a wet level of 0.25 and 0.5 on the previous effect, the dry path gets
                    // 0.75 times 0.5, or 0.375.
                    MIXER_KIT_CALL(instance.dryConnection->setMix((1.0f - wet) * f));
                }
            }
            // The wet level may have reached or left zero, which decides the bypass.
            ApplyBypassRule(constant, effect, instance.unit, wet);
        }
        for (uint32_t j = 0; j < effect.parameterIndices.size; ++j)
        {
            const uint32_t index = effect.parameterIndices[j];
            if (runtime.changed[index] != 0)
            {
                // The position in the effect's list is the unit's parameter number; the index only
                // finds the value.
                MIXER_KIT_CALL(instance.unit->setParameter(int(j), runtime.currentValues[index]));
            }
        }
    }
    // Recorded once the sending is over. Results of the kit calls are not looked at here, so a
    // value whose call failed is sent again only after it changes.
    std::copy(runtime.currentValues, runtime.currentValues + values, runtime.appliedValues);

    if (IsChannelGroupPlaying(runtime.channelGroups[0]))
    {
        // Anything playing below the root wakes the mixer or keeps it awake, and the return skips
        // the test for sleep.
        SetMixerSuspended(runtime, false);
        return;
    }
    FaderState& master = runtime.vuFaderStates[0];
    // Sleep needs three things: measuring is on, the smoothed power is under the threshold, and
    // the hold-off has run out. The -1 stored next makes the last test fail, so a sleeping mixer
    // is not suspended again on later updates.
    if ((master.flags.load(std::memory_order_relaxed) & kFaderMeasureSuspension) != 0 &&
        master.suspensionLevel < threshold && master.holdOff.load(std::memory_order_relaxed) == 0)
    {
        master.holdOff.store(-1, std::memory_order_relaxed);
        SetMixerSuspended(runtime, true);
    }
}

void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, VorlaMix::System* system,
                              TransferAllocator& allocator)
{
    if (runtime == nullptr)
    {
        return;
    }
    // Units go before the records they point to: their callbacks use the fader states, effect
    // instances and side-chain buffers freed at the end. Then come the VU faders and groups, and
    // the mute group last.
    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        if (runtime->effects[k].unit != nullptr)
        {
            MIXER_KIT_CALL(runtime->effects[k].unit->release());
        }
    }
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        if (runtime->vuFaders[g] != nullptr)
        {
            MIXER_KIT_CALL(runtime->vuFaders[g]->release());
        }
        if (runtime->channelGroups[g] != nullptr)
        {
            MIXER_KIT_CALL(runtime->channelGroups[g]->release());
        }
    }
    if (runtime->muteGroup != nullptr)
    {
        MIXER_KIT_CALL(runtime->muteGroup->release());
    }
    if (system != nullptr)
    {
        // Gives the kit an update after the releases and before the memory its units were using is
        // freed.
        MIXER_KIT_CALL(system->update());
    }
    FreeArray(allocator, runtime->channelGroups);
    FreeArray(allocator, runtime->vuFaders);
    FreeArray(allocator, runtime->embeddedFaderStates);
    FreeArray(allocator, runtime->vuFaderStates);
    FreeArray(allocator, runtime->effects);
    FreeArray(allocator, runtime->startValues);
    FreeArray(allocator, runtime->currentValues);
    FreeArray(allocator, runtime->appliedValues);
    FreeArray(allocator, runtime->changed);
    FreeArray(allocator, runtime->exposedValues);
    FreeArray(allocator, runtime->groupMuted);
    FreeArray(allocator, runtime->sideChainBuffers);
    // The record goes last, because the array pointers are read from it.
    allocator.Deallocate(runtime);
}

// Starts a move to another snapshot; the index must be valid, as Update uses it unchecked. Asking
// for the current target again changes just the pace: halfway through, a new duration of 2 s
// leaves 1 s to go.
void TransitionToSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float duration)
{
    if (snapshot != runtime.targetSnapshot)
    {
        // Starting from the values as they stand, even in mid-transition, avoids a jump.
        std::copy(runtime.currentValues, runtime.currentValues + runtime.valueCount, runtime.startValues);
        runtime.transitionProgress = 0.0f;
        runtime.targetSnapshot = snapshot;
    }
    runtime.transitionDuration = duration;
}

void SetExposedParameter(AudioMixerRuntime& runtime, uint32_t exposedIndex, float value)
{
    // Takes effect at the next update and holds across snapshot changes until cleared. The index
    // must be below the constant's number of exposed parameters.
    runtime.exposedValues[exposedIndex] = value;
}

void ClearExposedParameter(AudioMixerRuntime& runtime, uint32_t exposedIndex)
{
    // The next update falls back to the blended snapshot value.
    runtime.exposedValues[exposedIndex] = kUnset;
}

void ClearExposedParameters(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    std::fill(runtime.exposedValues, runtime.exposedValues + constant.numExposedParameters, kUnset);
}

VorlaMix::ChannelGroup* GetGroupChannelGroupByGUID(const AudioMixerConstant& constant, AudioMixerRuntime& runtime,
                                                   const GUID& guid)
{
    const int index = FindGroupIndexByGUID(constant, guid);
    if (index < 0)
    {
        return nullptr;
    }
    // Muting redirects whoever asks for the group from now on; sound already routed to the group's
    // own channel group is not moved by this.
    return runtime.groupMuted[index] != 0 ? runtime.muteGroup : runtime.channelGroups[index];
}

void RouteMixerOutput(const AudioMixerConstant&, AudioMixerRuntime& runtime, VorlaMix::ChannelGroup* parent)
{
    if (parent != nullptr && runtime.channelGroups[0] != nullptr)
    {
        // Replaces the mute group, the parent set at creation, and so makes the mixer audible.
        MIXER_KIT_CALL(parent->addGroup(runtime.channelGroups[0]));
    }
}

void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool muted)
{
    // Read by GetGroupChannelGroupByGUID; the loop below tells the group's plug-ins as well.
    runtime.groupMuted[group] = muted ? 1 : 0;
    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        VorlaMix::DSP* unit = runtime.effects[k].unit;
        if (effect.groupConstantIndex != group || effect.type < 0 || unit == nullptr)
        {
            continue;
        }
        void* userData = nullptr;
        // A unit without user data has no plug-in state to mark.
        if (MIXER_KIT_CALL(unit->getUserData(&userData)) && userData != nullptr)
        {
            auto* state = static_cast<AudioPluginEffectState*>(userData);
            // Changes the muted bit and leaves the state's other flags alone.
            state->flags =
                muted ? state->flags | kAudioPluginStateMutedFlag : state->flags & ~kAudioPluginStateMutedFlag;
        }
    }
}

// Applies the bypass rule outside an update. Update runs the rule only when a wet level changes,
// so a bypass switch flipped in the constant takes effect through this call.
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t k = 0; k < constant.numEffects; ++k)
    {
        MixerEffectInstance& instance = runtime.effects[k];
        if (instance.unit != nullptr)
        {
            ApplyBypassRule(constant, constant.effects[k], instance.unit,
                            instance.wetLevel.load(std::memory_order_relaxed));
        }
    }
}

void SetMixerSuspended(AudioMixerRuntime& runtime, bool suspend)
{
    VorlaMix::ChannelGroup* master = runtime.channelGroups[0];
    VorlaMix::DSP* head = nullptr;
    // Without the root's head unit there is nothing to switch, and the hold-off stays as it is.
    if (master == nullptr || !MIXER_KIT_CALL(master->getDSPHead(&head)) || head == nullptr)
    {
        return;
    }
    bool active = false;
    MIXER_KIT_CALL(head->getActive(&active));
    // The state is read before the switch below, so the call that wakes a sleeping mixer leaves
    // the hold-off alone, and the next one, finding the head active, arms it.
    if (active && !suspend)
    {
        VorlaMix::System* system = nullptr;
        int sampleRate = 0;
        if (MIXER_KIT_CALL(head->getSystemObject(&system)) && system != nullptr &&
            MIXER_KIT_CALL(system->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr)))
        {
            // One second in sample frames. As Update comes here each time something is playing,
            // the countdown in FaderProcess effectively starts when the last sound ends.
            runtime.vuFaderStates[0].holdOff.store(sampleRate, std::memory_order_relaxed);
        }
    }
    MIXER_KIT_CALL(head->setActive(!suspend));
}

// Searches the group and then its subgroups depth first, stopping at the first playing channel.
bool IsChannelGroupPlaying(VorlaMix::ChannelGroup* group)
{
    if (group == nullptr)
    {
        return false;
    }
    int channels = 0;
    // If the count fails, the group's own channels are skipped but its subgroups are still
    // searched.
    if (group->getNumChannels(&channels) == VORLAMIX_OK)
    {
        for (int i = 0; i < channels; ++i)
        {
            VorlaMix::Channel* channel = nullptr;
            bool playing = false;
            // A channel whose query fails counts as not playing, and the search goes on without a
            // console message.
            if (group->getChannel(i, &channel) == VORLAMIX_OK && channel != nullptr &&
                channel->isPlaying(&playing) == VORLAMIX_OK && playing)
            {
                return true;
            }
        }
    }
    int children = 0;
    if (group->getNumGroups(&children) != VORLAMIX_OK)
    {
        return false;
    }
    for (int i = 0; i < children; ++i)
    {
        VorlaMix::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == VORLAMIX_OK && IsChannelGroupPlaying(child))
        {
            return true;
        }
    }
    return false;
}
