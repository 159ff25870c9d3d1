// Sampling every curve of a 300-frame streamed clip of 60 float curves (from the data builder)
// forward in steps of 1/60 s through the streamed cache, against restarting the cache from the
// first frame at each step. One iteration is one pass over the clip's 300 steps.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <string>

namespace
{
constexpr int kCurves = 60;
// Serves both as the keys per curve, 18,000 in all, and as the sampling steps per pass, so the
// steps always span the keys exactly.
constexpr int kFrames = 300;

std::string CurveText()
{
    std::string text = "rate 60\n";
    char line[128];
    for (int c = 0; c < kCurves; ++c)
    {
        std::snprintf(line, sizeof(line), "float Body/Part%d m_Value 114\n", c);
        text += line;
        for (int k = 0; k < kFrames; ++k)
        {
            // Key k of curve c lies at k / 60 s with the value (7k + c) mod 13. For c = 2 and k =
            // 3 that is time 0.05 and value 23 mod 13 = 10. Neighbouring keys always differ, and
            // the values repeat every 13 frames.
            std::snprintf(line, sizeof(line), "key %g %g 0.5 0.25\n", k / 60.0, double((k * 7 + c) % 13));
            text += line;
        }
    }
    return text;
}

const AnimationClip& BuiltClip()
{
    // Built once and kept for the rest of the process, so both benchmarks sample the same clip and
    // the text is parsed outside the timed loops.
    static AnimationClip* clip = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        auto* built = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        std::string error;
        if (!BuildAnimationClip(CurveText(), *built, &error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return built;
    }();
    return *clip;
}

// Both benchmarks run this same loop, and restart is their only difference.
void SamplePasses(benchmark::State& state, bool restart)
{
    const ClipMuscleConstant& muscle = *BuiltClip().GetMuscleClip();
    const Clip& clip = *muscle.m_Clip;
    // Sizes both the clip memory and the output, which must agree on the number of curves.
    const uint32_t count = kinovo::GetClipCurveCount(muscle);
    kinovo::memory::KinovoAllocator allocator(kMemAnimation);
    kinovo::ClipMemory* memory = kinovo::CreateClipMemory(clip, count, allocator);
    kinovo::ClipOutput* output = kinovo::CreateClipOutput(count, allocator);
    for (auto _ : state)
    {
        // Each pass starts from the first frame, as a state entered anew would.
        memory->m_StreamedCache.m_CachedTime = -std::numeric_limits<float>::infinity();
        // Without this reset, the second pass would ask for time 0 with the cache still where step
        // 299 left it.
        memory->m_StreamedCache.m_ReadPosition = 0;
        for (int step = 0; step < kFrames; ++step)
        {
            if (restart)
            {
                memory->m_StreamedCache.m_CachedTime = -std::numeric_limits<float>::infinity();
                memory->m_StreamedCache.m_ReadPosition = 0;
            }
            // Each step lands on a key time: step 150 samples 2.5 s, and the last step, 299,
            // samples the last key.
            kinovo::SampleAllClipCurves(clip, float(step) / 60.0f, *memory, *output);
            benchmark::DoNotOptimize(output->m_Values);
            // Makes the compiler treat the values written through the output as observed, so the
            // sampling can't be dropped.
            benchmark::ClobberMemory();
        }
    }
    // An item is one step that samples all the curves, not one curve.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.counters["curves"] = double(count);
    // Both go back to the allocator that made them, while it is still in scope.
    kinovo::DestroyClipOutput(output, allocator);
    kinovo::DestroyClipMemory(memory, allocator);
}

void BM_SampleForwardThroughCache(benchmark::State& state)
{
    SamplePasses(state, false);
}

void BM_SampleRestartingEachStep(benchmark::State& state)
{
    SamplePasses(state, true);
}

BENCHMARK(BM_SampleForwardThroughCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleRestartingEachStep)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
