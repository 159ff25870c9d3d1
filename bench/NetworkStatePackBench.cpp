// 1,000 unchanged Transform states (local position, rotation and scale: 10 floats each) packed in
// delta mode against their previous states, beside the same states packed plainly. The "bits"
// counter is the stream size of one pass over the 1,000 states.
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/StatePacker.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kStates = 1000;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

void Pack(StatePacker& packer, TransformState& state)
{
    packer.SerializeVector3(state.position, 0.00001f);
    packer.SerializeQuaternion(state.rotation, 0.0001f);
    packer.SerializeVector3(state.scale, 0.00001f);
}

std::vector<TransformState> MakeStates()
{
    std::vector<TransformState> states(kStates);
    for (int i = 0; i < kStates; ++i)
    {
        TransformState& s = states[size_t(i)];
        s.position = Vector3f(float(i), float(i) * 0.5f, -float(i));
        s.rotation.x = 0.1f;
        s.rotation.y = 0.2f;
        s.rotation.z = 0.3f;
        s.rotation.w = 0.927f;
        s.scale = Vector3f(1.0f, 1.0f, 1.0f);
    }
    return states;
}

void BM_PlainPack(benchmark::State& state)
{
    std::vector<TransformState> states = MakeStates();
    VorlaNet::NetBitStream stream;
    uint32_t bits = 0;
    for (auto _ : state)
    {
        stream.Reset();
        for (TransformState& s : states)
        {
            StatePacker packer(stream, false);
            Pack(packer, s);
        }
        bits = stream.GetNumberOfBitsUsed();
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.counters["bits"] = double(bits);
}

void BM_DeltaPack(benchmark::State& state)
{
    std::vector<TransformState> states = MakeStates();
    // Each view's previous state, as its first delta pack left it.
    std::vector<std::vector<uint8_t>> bases(kStates);
    {
        VorlaNet::NetBitStream first;
        for (int i = 0; i < kStates; ++i)
        {
            StatePacker packer(first, &bases[size_t(i)], nullptr, 0, false);
            Pack(packer, states[size_t(i)]);
        }
    }
    std::vector<std::vector<uint8_t>> next(kStates);
    VorlaNet::NetBitStream stream;
    uint32_t bits = 0;
    for (auto _ : state)
    {
        stream.Reset();
        for (int i = 0; i < kStates; ++i)
        {
            std::vector<uint8_t>& out = next[size_t(i)];
            out.clear();
            const std::vector<uint8_t>& base = bases[size_t(i)];
            {
                StatePacker packer(stream, &out, base.data(), int32_t(base.size()), false);
                Pack(packer, states[size_t(i)]);
            }
            // The caller swaps the new state in as the next base.
            bases[size_t(i)].swap(out);
        }
        bits = stream.GetNumberOfBitsUsed();
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.counters["bits"] = double(bits);
}

BENCHMARK(BM_PlainPack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeltaPack)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
