/*
 * Supplies the definitions and sample loops of the mixer's built-in units. The Fill functions put
 * callbacks into a cleared definition, and those callbacks later find their record through
 * state->effectData. "Duck Volume" makes that record itself in its create callback, while "Send"
 * and the faders cast effectData to records the mixer runtime owns. Signal crosses between units
 * through side-chain buffers: "Send" adds into one, and "Receive" and "Duck Volume" read one.
 * Settings shared with the main thread are relaxed atomics, read once per block.
 */
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
AudioPluginParameterDefinition MakeParameter(const char* name, const char* unit, const char* description, float min,
                                             float max, float defaultValue, float displayScale, float displayExponent)
{
    AudioPluginParameterDefinition parameter;
    // Zeroing first guarantees a terminator, since the strncpy calls below write at most size - 1
    // characters and cut longer text.
    std::memset(&parameter, 0, sizeof(parameter));
    std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
    std::strncpy(parameter.unit, unit, sizeof(parameter.unit) - 1);
    // Only the pointer is kept, so the text must outlive the table; string literals do.
    parameter.description = description;
    parameter.min = min;
    parameter.max = max;
    parameter.defaultValue = defaultValue;
    parameter.displayScale = displayScale;
    parameter.displayExponent = displayExponent;
    return parameter;
}

// The adapter copies the records into each description, so one table serves every unit.
AudioPluginParameterDefinition* DuckVolumeParameters()
{
    // The order is the parameter index: it must match DuckVolumeParameter and the field list in
    // DuckVolumeSetParameter, which also takes its clamping ranges from here.
    static AudioPluginParameterDefinition parameters[kDuckVolumeParameterCount] = {
        MakeParameter("Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f,
                      1.0f, 1.0f),
        MakeParameter("Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f),
        MakeParameter("Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f),
        MakeParameter("Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f),
        MakeParameter("Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f),
        MakeParameter("Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f),
        // clang-format off
        MakeParameter("Sidechain Mix", "%", "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f, 1.0f, 100.0f, 1.0f),
        // clang-format on
    };
    return parameters;
}

void FillCommon(AudioPluginEffectDefinition& definition, const char* name, uint64_t flags,
                AudioPluginProcessCallback process)
{
    // Callbacks a unit does not set stay null, so "Receive", "Send" and the faders have no create,
    // release or parameter callback.
    std::memset(&definition, 0, sizeof(definition));
    definition.structSize = sizeof(AudioPluginEffectDefinition);
    definition.paramStructSize = sizeof(AudioPluginParameterDefinition);
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.flags = flags;
    definition.process = process;
}

// The attack or release step of the level detector: the envelope covers 99 % of a change in
// `time` seconds of interleaved samples.
float DetectorCoefficient(float samples)
{
    // After n steps 0.01 of the difference is left. For example, 0.1 s of stereo at 48000 Hz is
    // 9600 samples and gives about 0.00048. A time of zero gives 1, so the envelope follows at
    // once and nothing is divided by zero.
    return samples > 0.0f ? 1.0f - std::pow(0.00999999f, 1.0f / samples) : 1.0f;
}

// Zeroed before the first parameters arrive; a ratio below the smallest allowed would make the
// curve's exponent infinite.
constexpr float kDuckVolumeMinimumRatio = 0.2f;
} // namespace

void FillDuckVolumeDefinition(AudioPluginEffectDefinition& definition)
{
    FillCommon(definition, "Duck Volume", 1, &DuckVolumeProcess);
    definition.numParameters = kDuckVolumeParameterCount;
    definition.parameterDefinitions = DuckVolumeParameters();
    definition.create = &DuckVolumeCreate;
    definition.release = &DuckVolumeRelease;
    definition.setFloatParameter = &DuckVolumeSetParameter;
    // Carried for plug-in hosts; nothing here calls it.
    definition.getFloatBuffer = reinterpret_cast<void*>(&DuckVolumeGetMeter);
}

void FillReceiveDefinition(AudioPluginEffectDefinition& definition)
{
    // Flag bit 0 marks a unit that reads a side chain; the runtime tests the same bit on plug-ins
    // before giving them a buffer.
    FillCommon(definition, "Receive", 1, &ReceiveProcess);
}

void FillSendDefinition(AudioPluginEffectDefinition& definition)
{
    // The flag stays 0 although a side chain is used: the buffer belongs to the target effect and
    // is only borrowed here.
    FillCommon(definition, "Send", 0, &SendProcess);
}

void FillEmbeddedFaderDefinition(AudioPluginEffectDefinition& definition)
{
    FillCommon(definition, "EmbeddedFader", 0, &FaderProcess);
}

void FillVUFaderDefinition(AudioPluginEffectDefinition& definition)
{
    FillCommon(definition, "VUFader", 0, &FaderProcess);
}

float EmbeddedFaderSmoothingCoefficient(float sampleRate)
{
    // Counted in frames, not interleaved samples as in DetectorCoefficient, because FaderProcess
    // updates its level once per frame. At 48000 Hz that is 14400 frames and about 0.00032.
    return 1.0f - std::pow(0.01f, 1.0f / (0.3f * sampleRate));
}

int DuckVolumeCreate(AudioPluginEffectState* state)
{
    // The new record replaces whatever effectData held, so the other callbacks must cast to
    // DuckVolumeState. It holds plain floats only, which makes zero bytes a valid start.
    auto* duck = static_cast<DuckVolumeState*>(VORLA_MALLOC(kMemAudio, sizeof(DuckVolumeState)));
    std::memset(duck, 0, sizeof(DuckVolumeState));
    state->effectData = duck;
    return 0;
}

int DuckVolumeRelease(AudioPluginEffectState* state)
{
    VORLA_FREE(kMemAudio, state->effectData);
    // With a null record, processing copies its input through and parameter changes are ignored.
    state->effectData = nullptr;
    return 0;
}

int DuckVolumeSetParameter(AudioPluginEffectState* state, int index, float value)
{
    auto* duck = state != nullptr ? static_cast<DuckVolumeState*>(state->effectData) : nullptr;
    // An ignored value still returns 0, so the caller is not told. NaN has to be stopped here
    // because std::clamp would let it through.
    if (duck == nullptr || index < 0 || index >= kDuckVolumeParameterCount || std::isnan(value))
    {
        return 0;
    }
    const AudioPluginParameterDefinition& range = DuckVolumeParameters()[index];
    // A ratio of 0.05, for example, is stored as 0.2.
    const float clamped = std::clamp(value, range.min, range.max);
    float* const fields[kDuckVolumeParameterCount] = {&duck->threshold,   &duck->ratio,      &duck->attackTime,
                                                      &duck->releaseTime, &duck->makeupGain, &duck->knee,
                                                      &duck->sidechainMix};
    *fields[index] = clamped;
    return 0;
}

int DuckVolumeGetMeter(AudioPluginEffectState* state, const char*, float* values, int count)
{
    const auto* duck = state != nullptr ? static_cast<const DuckVolumeState*>(state->effectData) : nullptr;
    if (duck == nullptr || values == nullptr || count < 2)
    {
        return 0;
    }
    // The envelope is a power and takes the factor 10, the gain an amplitude and takes 20: an
    // envelope of 0.01 reads -20 dB, a gain of 0.5 about -6 dB.
    values[0] = 10.0f * std::log10(duck->envelope);
    values[1] = 20.0f * std::log10(duck->lastGain);
    return 0;
}

int DuckVolumeProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                      int)
{
    auto* duck = static_cast<DuckVolumeState*>(state->effectData);
    const size_t samples = size_t(length) * size_t(inChannels);
    if (duck == nullptr)
    {
        // Input and output may be the same buffer, hence memmove.
        std::memmove(output, input, samples * sizeof(float));
        return 0;
    }
    // The envelope advances on each interleaved sample, so stereo at 48000 Hz makes 96000 steps a
    // second.
    const float perSecond = float(inChannels) * float(state->sampleRate);
    const float attack = DetectorCoefficient(perSecond * duck->attackTime);
    const float release = DetectorCoefficient(perSecond * duck->releaseTime);
    const float makeUp = std::pow(10.0f, 0.05f * duck->makeupGain);
    // The reciprocal of the threshold as a power: -10 dB gives 10. The ratio r below is therefore
    // 1 exactly at the threshold.
    const float inverseThreshold = std::pow(10.0f, -0.1f * duck->threshold);
    // The knee reaches equally far to both sides of the threshold: 10 dB gives limits of 0.1 and
    // 10 for r.
    const float kneeLow = std::pow(10.0f, -0.1f * duck->knee);
    const float kneeHigh = 1.0f / kneeLow;
    const float knee = duck->knee;
    // With a knee of 0 both limits are 1 and the curve bends sharply; the 1 here just keeps the
    // division below defined.
    const float kneeScale = knee > 0.0f ? knee : 1.0f;
    // The half turns a power ratio into an amplitude gain. Ratio 2 gives -0.25, so a level 20 dB
    // over the threshold (r = 100) gets a gain of 0.316, or -10 dB. A ratio below 1 makes the
    // exponent positive and raises loud passages instead.
    const float exponent = (1.0f / std::max(duck->ratio, kDuckVolumeMinimumRatio) - 1.0f) * 0.5f;
    // Scaled so that the curve meets its neighbours at both limits. With ratio 2 and knee 10 the
    // factor is -0.000625; at the upper limit w is 20, and 400 times the factor is -0.25, the same
    // as 10 raised to the exponent.
    const float kneeFactor = exponent * 0.025f / kneeScale;
    const float mix = duck->sidechainMix;
    const float* sideChain = state->sideChainBuffer;
    float envelope = duck->envelope;
    // Starting from the stored gain leaves the meter's value alone when the block is empty.
    float gain = duck->lastGain;
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = input[i];
        // A missing side chain counts as silence, so at full mix nothing triggers the ducking.
        const float keyed = sideChain != nullptr ? sideChain[i] : 0.0f;
        const float detected = x + (keyed - x) * mix;
        // The small constants here and in the next step hold the envelope above zero in silence,
        // which keeps the logarithm in the knee finite.
        const float power = detected * detected + 1e-11f;
        envelope += (power - envelope) * (power > envelope ? attack : release) + 1e-16f;
        const float r = inverseThreshold * envelope;
        if (r < kneeLow)
        {
            gain = makeUp;
        }
        else if (r >= kneeHigh)
        {
            gain = makeUp * std::pow(r, exponent);
        }
        else
        {
            const float w = 10.0f * std::log10(r) + knee;
            gain = makeUp * std::pow(10.0f, w * w * kneeFactor);
        }
        output[i] = x * gain;
    }
    duck->envelope = envelope;
    duck->lastGain = gain;
    return 0;
}

int ReceiveProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels, int)
{
    const size_t samples = size_t(length) * size_t(inChannels);
    const float* sideChain = state->sideChainBuffer;
    if (sideChain == nullptr)
    {
        std::memmove(output, input, samples * sizeof(float));
        return 0;
    }
    for (size_t i = 0; i < samples; ++i)
    {
        // The buffer is read and not cleared here; it must hold at least length times inChannels
        // samples.
        output[i] = input[i] + sideChain[i];
    }
    return 0;
}

int SendProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int inChannels, int)
{
    const size_t samples = size_t(length) * size_t(inChannels);
    const auto* instance = static_cast<const MixerEffectInstance*>(state->effectData);
    float* sideChain = state->sideChainBuffer;
    // One read per block: a new wet level takes hold at the next block, and without an instance
    // nothing is sent.
    const float wet = instance != nullptr ? instance->wetLevel.load(std::memory_order_relaxed) : 0.0f;
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = input[i];
        output[i] = x;
        if (sideChain != nullptr)
        {
            // Adding instead of storing lets several sends feed the same target.
            sideChain[i] += wet * x;
        }
    }
    return 0;
}

int FaderProcess(AudioPluginEffectState* state, float* input, float* output, unsigned int length, int, int outChannels)
{
    auto* fader = static_cast<FaderState*>(state->effectData);
    // The output channel count describes both buffers' layout; a negative count is treated as
    // none.
    const size_t channels = size_t(std::max(outChannels, 0));
    if (fader == nullptr)
    {
        std::memmove(output, input, size_t(length) * channels * sizeof(float));
        return 0;
    }
    const uint32_t flags = fader->flags.load(std::memory_order_relaxed);
    const float target = fader->targetGain.load(std::memory_order_relaxed);
    // A target within 0.001 of unity takes the plain copy below. An empty block must stay out, as
    // the ramp divides by the length.
    if ((flags & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && length != 0)
    {
        // The ramp spreads a gain change over the block, so it never steps inside one.
        float factor = fader->currentGain;
        // From 1.0 to 0.5 over 1000 frames the step is -0.0005: the last frame gets 0.5005, and
        // the 0.5 reached after it is where the next block begins. The channels of a frame share
        // one factor.
        const float step = (target - factor) / float(length);
        for (unsigned int frame = 0; frame < length; ++frame)
        {
            for (size_t c = 0; c < channels; ++c)
            {
                const size_t i = size_t(frame) * channels + c;
                output[i] = input[i] * factor;
            }
            factor += step;
        }
        fader->currentGain = factor;
    }
    else if (input != output)
    {
        std::memcpy(output, input, size_t(length) * channels * sizeof(float));
    }
    // Measured on the output, so the fader's own gain counts: a group faded to zero decays towards
    // silence even while its input is loud.
    if ((flags & kFaderMeasureSuspension) != 0)
    {
        const float coefficient = fader->smoothingCoefficient.load(std::memory_order_relaxed);
        float level = fader->suspensionLevel;
        for (unsigned int frame = 0; frame < length; ++frame)
        {
            float peak = 0.0f;
            for (size_t c = 0; c < channels; ++c)
            {
                peak = std::max(peak, std::fabs(output[size_t(frame) * channels + c]));
            }
            // The frame's loudest channel, squared, makes the level a power like the threshold it
            // is compared with.
            level += (peak * peak - level) * coefficient + 1e-16f;
        }
        fader->suspensionLevel = level;
    }
    // The main thread may re-arm the hold-off meanwhile; a failed exchange keeps its value.
    int32_t holdOff = fader->holdOff.load(std::memory_order_relaxed);
    if (holdOff >= 1)
    {
        // Stops at 0 and never runs on to -1, which means suspended: 48000 less a block of 1024
        // leaves 46976, and 500 less 1024 leaves 0. Values of 0 and -1 are not counted down.
        const int64_t left = std::max<int64_t>(0, int64_t(holdOff) - int64_t(length));
        fader->holdOff.compare_exchange_strong(holdOff, int32_t(left), std::memory_order_relaxed);
    }
    return 0;
}
