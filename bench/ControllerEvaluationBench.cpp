// One generic animator's frame: EvaluateStateMachines and EvaluateController over 2 layers, the base
// playing a 1D blend of 4 dense clips (30 float and 30 position curves each, 1 s at 30 frames a
// second) with the parameter between two thresholds, the second layer an override state without
// motion; against plain loops that sample the clips the blend weights and sum their curves into the
// output values with the same weights, and against a plain frame that also does the reads and
// writes the frame must for this controller. One iteration is one frame of 1/60 s. The counter
// "heapCalls" counts the allocator requests made while evaluating.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace kinovo;
using Description = ControllerDescription;

constexpr uint32_t kClips = 4;
constexpr uint32_t kFloats = 30;
constexpr uint32_t kPositions = 10;
constexpr uint32_t kCurves = kFloats + 3 * kPositions;
constexpr uint32_t kFrames = 31;

class CountingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        return chain.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        ++requests;
        chain.Deallocate(pointer);
    }

    memory::ChainedAllocator chain{1 << 20};
    size_t requests = 0;
};

ClipMuscleConstant* DenseClip(uint32_t seed, memory::Allocator& allocator)
{
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip* clip = CreateBlobRecord<Clip>(allocator);
    ::DenseClip& dense = clip->m_DenseClip;
    dense.m_FrameCount = int32_t(kFrames);
    dense.m_CurveCount = kCurves;
    dense.m_SampleRate = 30.0f;
    OffsetPtrArray::Resize(allocator, dense.m_SampleArray, kFrames * kCurves);
    for (uint32_t r = 0; r < kFrames; ++r)
    {
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            dense.m_SampleArray[r * kCurves + c] = std::sin(0.1f * float(r * (c + 1) + seed));
        }
    }
    OffsetPtrArray::Resize(allocator, constant->m_ValueArrayDelta, kCurves);
    constant->m_Clip.Set(clip);
    constant->m_StopTime = float(kFrames - 1) / 30.0f;
    constant->m_LoopTime = true;
    return constant;
}

struct Animator
{
    Animator()
    {
        Description d;
        d.parameters = {{"Speed", kValueTypeFloat, 1.5f}};
        d.layers.resize(2);
        d.layers[1].stateMachine = 1;
        Description::StateMachine base;
        Description::State move;
        move.name = "Move";
        std::vector<Description::BlendChild> children;
        for (uint32_t i = 0; i < kClips; ++i)
        {
            children.push_back({Description::Motion::Clip(101 + i), float(i), {}, {}});
        }
        move.motions = {Description::Motion::Blend(kBlendTreeSimple1D, "Speed", "", children)};
        base.states = {move};
        Description::StateMachine still;
        Description::State idle;
        idle.name = "Idle";
        still.states = {idle};
        d.stateMachines = {base, still};
        builder = std::make_unique<ControllerConstantBuilder>(d);
        controller = builder->Build(blob);

        values = CreateValueArrayConstant(kValueTypeFloat, kFloats + kPositions, blob);
        for (uint32_t i = 0; i < kFloats + kPositions; ++i)
        {
            ValueConstant& value = values->m_ValueArray[i];
            value.m_ID = 1000 + i;
            value.m_Type = i < kFloats ? kValueTypeFloat : kValueTypePosition;
            value.m_Index = i < kFloats ? i : i - kFloats;
        }
        defaults = CreateValueArray(*values, blob);
        set = CreateAnimationSet(*controller, kClips, blob);
        set->m_ValueConstant = values;
        for (uint32_t i = 0; i < kClips; ++i)
        {
            clips[i] = DenseClip(i, blob);
            AnimationSetClip& entry = set->m_Clips[i];
            entry.m_Clip = clips[i];
            entry.m_ClipIndex = int32_t(i);
            entry.m_FloatCurves = static_cast<uint16_t*>(blob.Allocate(kFloats * sizeof(uint16_t), 4));
            entry.m_PositionCurves = static_cast<uint16_t*>(blob.Allocate(kPositions * sizeof(uint16_t), 4));
            for (uint32_t f = 0; f < kFloats; ++f)
            {
                entry.m_FloatCurves[f] = uint16_t(f);
            }
            for (uint32_t p = 0; p < kPositions; ++p)
            {
                entry.m_PositionCurves[p] = uint16_t(kFloats + 3 * p);
            }
        }
        for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        {
            set->m_LayerMasks[i] = CreateValueArrayMask(*values, blob);
            SetValueArrayMask(*set->m_LayerMasks[i], true);
        }
        avatar = CreateAvatarConstant(blob);
        flags.assign(2, 1);
        binding = ControllerInputBindings{values, defaults, nullptr, flags.data(), avatar, controller, set};
        EvaluationBindingInput input;
        input.avatar = avatar;
        input.bindings = &binding;
        if (!BindEvaluationRecords(input, records, allocator))
        {
            std::fprintf(stderr, "bind failed\n");
        }
        records.m_AvatarInput->m_DeltaTime = 1.0f / 60.0f;
        records.m_AvatarMemory->m_ControllerMemory->m_FirstEval = 2;
    }

    void Frame()
    {
        EvaluateStateMachines(*avatar, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                              *records.m_AvatarWorkspace, controller, *set);
        EvaluateController(binding, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                           *records.m_AvatarWorkspace, *records.m_ClipMemories);
    }

    memory::ChainedAllocator blob{1 << 20};
    CountingAllocator allocator;
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* controller = nullptr;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    AnimationSet* set = nullptr;
    ClipMuscleConstant* clips[kClips] = {};
    AvatarConstant* avatar = nullptr;
    std::vector<uint8_t> flags;
    ControllerInputBindings binding{};
    EvaluationRecords records;
};

void BM_EvaluateControllerFrame(benchmark::State& state)
{
    Animator animator;
    animator.Frame();
    const size_t requests = animator.allocator.requests;
    for (auto _ : state)
    {
        animator.Frame();
        benchmark::DoNotOptimize(animator.records.m_AvatarOutput->m_Values->m_FloatValues.Get());
        benchmark::ClobberMemory();
    }
    state.counters["heapCalls"] = double(animator.allocator.requests - requests);
    state.counters["sources"] = double(animator.records.m_AvatarWorkspace->m_ControllerWorkspace->m_ClipPlaybackCount);
}

void BM_PlainSampleAndBlend(benchmark::State& state)
{
    Animator animator;
    animator.Frame();
    // The leaves the blend weights, and their weights.
    const LeafSet& leaves = animator.records.m_AvatarWorkspace->m_ControllerWorkspace->m_StateMachineOutputs[0]
                                ->m_CurrentState.m_LeafSets[0];
    std::vector<uint32_t> played;
    std::vector<float> weights;
    for (uint32_t i = 0; i < leaves.m_Count; ++i)
    {
        played.push_back(uint32_t(leaves.m_ClipIndices[i]));
        weights.push_back(leaves.m_Weights[i]);
    }
    memory::ChainedAllocator scratch(1 << 16);
    std::vector<ClipMemory*> memories;
    std::vector<ClipOutput*> outputs;
    for (uint32_t clip : played)
    {
        memories.push_back(CreateClipMemory(*animator.clips[clip]->m_Clip, kCurves, scratch));
        outputs.push_back(CreateClipOutput(kCurves, scratch));
    }
    std::vector<float> floats(kFloats);
    std::vector<float4> positions(kPositions);
    float time = 0.0f;
    for (auto _ : state)
    {
        time = std::fmod(time + 1.0f / 60.0f, animator.clips[0]->m_StopTime);
        for (size_t k = 0; k < played.size(); ++k)
        {
            SampleAllClipCurves(*animator.clips[played[k]]->m_Clip, time, *memories[k], *outputs[k]);
        }
        for (uint32_t f = 0; f < kFloats; ++f)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < played.size(); ++k)
            {
                sum += weights[k] * outputs[k]->m_Values[f];
            }
            floats[f] = sum;
        }
        for (uint32_t p = 0; p < kPositions; ++p)
        {
            float4 sum(0, 0, 0, 0);
            for (size_t k = 0; k < played.size(); ++k)
            {
                const float* c = outputs[k]->m_Values + kFloats + 3 * p;
                sum = float4(sum.x + weights[k] * c[0], sum.y + weights[k] * c[1], sum.z + weights[k] * c[2], 0.0f);
            }
            positions[p] = sum;
        }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["sources"] = double(played.size());
}

// The plain loop above, with what the frame must also do for the same controller: advance the
// state's time by the blend's duration, weigh the four children from the parameter each frame (it
// may change) and sample the ones weighted, store the base layer's result as its last values (what
// a later state without motion or an interrupted transition reads), store the second layer's
// defaults, and write one playback record per sampled clip for its events. The base layer's result
// also depends on the flags of the values the played clips animate (a value no clip animates takes
// its default in the stored values and the output) and on the set's mask of that layer, which may
// change between frames: the flags are ANDed with it word by word, the untouched flags (what the
// caller writes back) are their inverse, and a value outside the mask takes its default in the
// output. Where the flags or the mask are set throughout, the selects are copies. The second layer
// plays a state without motion that writes defaults: it adds no source, so its mask decides
// nothing, and its state's time advances by the frame (a state without motion lasts one second).
// The blend's duration is the weighted clips' lengths, and each played clip's time and playback
// record come from its own range, as the frame cannot know that the four clips are equally long.
// The controller has no transitions, so none is checked. This is the least a frame of this
// controller reads and writes.
void BM_PlainFrameOfTheSameController(benchmark::State& state)
{
    Animator animator;
    animator.Frame();
    memory::ChainedAllocator scratch(1 << 16);
    std::vector<ClipMemory*> memories;
    std::vector<ClipOutput*> outputs;
    for (uint32_t c = 0; c < kClips; ++c)
    {
        memories.push_back(CreateClipMemory(*animator.clips[c]->m_Clip, kCurves, scratch));
        outputs.push_back(CreateClipOutput(kCurves, scratch));
    }
    const float thresholds[kClips] = {0.0f, 1.0f, 2.0f, 3.0f};
    const ValueArray& defaults = *animator.defaults;
    std::vector<float> floats(kFloats);
    std::vector<float4> positions(kPositions);
    std::vector<float> baseFloats(kFloats);
    std::vector<float4> basePositions(kPositions);
    std::vector<float> secondFloats(kFloats);
    std::vector<float4> secondPositions(kPositions);

    struct Record
    {
        uint32_t clip;
        int32_t layer;
        float weight;
        float from;
        float to;
        float speed;
        int32_t state;
        int32_t firstEvaluation;
    };

    std::vector<Record> records(kClips);
    // Which values each clip animates, as its bindings say; padded to whole words.
    const uint32_t maskBytes = kFloats + kPositions;
    const uint32_t maskWords = (maskBytes + 7) / 8;
    std::vector<uint64_t> animated(kClips * maskWords, 0);
    for (uint32_t c = 0; c < kClips; ++c)
    {
        const AnimationSetClip& entry = animator.set->m_Clips[c];
        auto* flags = reinterpret_cast<uint8_t*>(animated.data() + c * maskWords);
        for (uint32_t f = 0; f < kFloats; ++f)
        {
            flags[f] = entry.m_FloatCurves[f] != kNoClipCurve;
        }
        for (uint32_t p = 0; p < kPositions; ++p)
        {
            flags[kFloats + p] = entry.m_PositionCurves[p] != kNoClipCurve;
        }
    }
    const ValueArrayMask& setMask = *animator.set->m_LayerMasks[0];
    std::vector<uint64_t> setWords(maskWords);
    std::vector<uint64_t> flagWords(maskWords);
    std::vector<uint64_t> layerWords(maskWords);
    std::vector<uint64_t> untouchedWords(maskWords);
    const uint64_t ones = 0x0101010101010101ull;
    float secondNormalized = 0.0f;
    std::vector<uint32_t> played;
    std::vector<float> weights;
    const float parameter = animator.records.m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0];
    // Each clip's own range: the clips' lengths decide the blend's duration and their times.
    float starts[kClips];
    float lengths[kClips];
    for (uint32_t c = 0; c < kClips; ++c)
    {
        starts[c] = animator.clips[c]->m_StartTime;
        lengths[c] = animator.clips[c]->m_StopTime - animator.clips[c]->m_StartTime;
    }
    const int32_t stateId = int32_t(animator.records.m_AvatarWorkspace->m_ControllerWorkspace->m_StateMachineOutputs[0]
                                        ->m_CurrentState.m_FullPathID);
    float normalized = 0.0f;
    for (auto _ : state)
    {
        // The two thresholds around the clamped parameter share the weight.
        const float x = std::clamp(parameter, thresholds[0], thresholds[kClips - 1]);
        uint32_t below = 0;
        while (below + 2 < kClips && x >= thresholds[below + 1])
        {
            ++below;
        }
        const float t = (x - thresholds[below]) / (thresholds[below + 1] - thresholds[below]);
        played.clear();
        weights.clear();
        for (uint32_t c = below; c < below + 2; ++c)
        {
            const float w = c == below ? 1.0f - t : t;
            if (w > 0.0f)
            {
                played.push_back(c);
                weights.push_back(w);
            }
        }
        // The played clips' flags ANDed with the set's mask (read each frame: it may change).
        std::memcpy(setWords.data(), setMask.m_FloatValues.Get(), kFloats);
        std::memcpy(reinterpret_cast<uint8_t*>(setWords.data()) + kFloats, setMask.m_PositionValues.Get(), kPositions);
        uint64_t allAnimated = ones;
        uint64_t allSet = ones;
        for (uint32_t w = 0; w < maskWords; ++w)
        {
            uint64_t flags = 0;
            for (uint32_t c : played)
            {
                flags |= animated[c * maskWords + w];
            }
            const uint64_t tail =
                w + 1 == maskWords && maskBytes % 8 != 0 ? ~0ull >> (64 - 8 * (maskBytes % 8)) : ~0ull;
            flagWords[w] = flags;
            layerWords[w] = flags & setWords[w];
            untouchedWords[w] = (layerWords[w] ^ ones) & tail;
            allAnimated &= flags | ~tail;
            allSet &= layerWords[w] | ~tail;
        }
        const auto* clipFlags = reinterpret_cast<const uint8_t*>(flagWords.data());
        const auto* layerMask = reinterpret_cast<const uint8_t*>(layerWords.data());
        float duration = 0.0f;
        for (size_t k = 0; k < played.size(); ++k)
        {
            duration += weights[k] * lengths[played[k]];
        }
        const float previous = normalized;
        normalized += (1.0f / 60.0f) / duration;
        const float phase = normalized - std::floor(normalized);
        const float previousPhase = previous - std::floor(previous);
        for (size_t k = 0; k < played.size(); ++k)
        {
            const uint32_t c = played[k];
            const float time = starts[c] + lengths[c] * phase;
            SampleAllClipCurves(*animator.clips[c]->m_Clip, time, *memories[c], *outputs[k]);
            records[k] = Record{c, 0, weights[k], starts[c] + lengths[c] * previousPhase, time, 1.0f, stateId, 0};
        }
        for (uint32_t f = 0; f < kFloats; ++f)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < played.size(); ++k)
            {
                sum += weights[k] * outputs[k]->m_Values[f];
            }
            floats[f] = sum;
        }
        for (uint32_t p = 0; p < kPositions; ++p)
        {
            float4 sum(0, 0, 0, 0);
            for (size_t k = 0; k < played.size(); ++k)
            {
                const float* c = outputs[k]->m_Values + kFloats + 3 * p;
                sum = float4(sum.x + weights[k] * c[0], sum.y + weights[k] * c[1], sum.z + weights[k] * c[2], 0.0f);
            }
            positions[p] = sum;
        }
        // The stored values: the sum where a played clip animates the value, the defaults elsewhere;
        // the output: the sum where the set's mask also holds it. A mask set throughout is a copy.
        if (allAnimated == ones)
        {
            std::copy(floats.begin(), floats.end(), baseFloats.begin());
            std::copy(positions.begin(), positions.end(), basePositions.begin());
        }
        else
        {
            for (uint32_t f = 0; f < kFloats; ++f)
            {
                baseFloats[f] = clipFlags[f] != 0 ? floats[f] : defaults.m_FloatValues[f];
            }
            for (uint32_t p = 0; p < kPositions; ++p)
            {
                basePositions[p] = clipFlags[kFloats + p] != 0 ? positions[p] : defaults.m_PositionValues[p];
            }
        }
        if (allSet != ones)
        {
            for (uint32_t f = 0; f < kFloats; ++f)
            {
                floats[f] = layerMask[f] != 0 ? floats[f] : defaults.m_FloatValues[f];
            }
            for (uint32_t p = 0; p < kPositions; ++p)
            {
                positions[p] = layerMask[kFloats + p] != 0 ? positions[p] : defaults.m_PositionValues[p];
            }
        }
        secondNormalized += 1.0f / 60.0f;
        std::copy_n(defaults.m_FloatValues.Get(), kFloats, secondFloats.begin());
        std::copy_n(defaults.m_PositionValues.Get(), kPositions, secondPositions.begin());
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(baseFloats.data());
        benchmark::DoNotOptimize(basePositions.data());
        benchmark::DoNotOptimize(secondFloats.data());
        benchmark::DoNotOptimize(secondPositions.data());
        benchmark::DoNotOptimize(records.data());
        benchmark::DoNotOptimize(untouchedWords.data());
        benchmark::DoNotOptimize(secondNormalized);
        benchmark::ClobberMemory();
    }
    state.counters["sources"] = double(played.size());
}

BENCHMARK(BM_EvaluateControllerFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainSampleAndBlend)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainFrameOfTheSameController)->Unit(benchmark::kNanosecond);
} // namespace

BENCHMARK_MAIN();
