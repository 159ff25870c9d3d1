// Key building and cache look-up of the OpenGL ES fixed-function emulation for 10,000 draws cycling
// through 16 fixed-function states (lights, texture stages, fog and alpha test varied), against the
// same key building with a std::unordered_map keyed by the key's 44 bytes. The programs are made
// before timing on a headless GL context. Aim: within 1.5x of the map.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
// The shared context prepares 16 state caches, builds a key from each, fetches its program and
// stores the pair in the map, all before timing. Both timed loops then rebuild the keys from the
// same states and differ only in the look-up: one asks GetFixedFunctionProgramGLES, the other
// copies the key to bytes and searches the map. Both must pair states and fogs as the constructor
// did, or the map search would miss.
constexpr int kKeyDraws = 10000;
constexpr int kKeyStates = 16;

using KeyBytes = std::array<uint8_t, sizeof(FixedFunctionKeyGLES)>;

struct KeyBytesHash
{
    // Hashes the bytes in place through a view. All the key's bytes count, here and in the array
    // comparison, so two keys match only when they are equal byte for byte.
    size_t operator()(const KeyBytes& bytes) const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

struct KeyBenchContext
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDevice> device;
    std::vector<GlesStateCache> states = std::vector<GlesStateCache>(kKeyStates);
    // The state caches point into this array, so the context must stay where it was built; the
    // static in KeyBench keeps it in place.
    DeviceBlendStateGLES blends[2];
    FogSettings fogs[2];
    // Holds plain pointers to the programs and does not own them.
    std::unordered_map<KeyBytes, FixedFunctionProgramGLES*, KeyBytesHash> map;
    bool ready = false;

    KeyBenchContext()
    {
        if (context == nullptr)
        {
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(CreateGfxDeviceGLES30());
        if (device == nullptr)
        {
            return;
        }
        SetRealGfxDevice(device.get());
        blends[1].sourceState.alphaTest = int8_t(kFuncGreater);
        fogs[1].mode = 1;
        // The bits of i pick the variations. For i = 13 (binary 1101): lighting on, one light of
        // point type, two texture units, the second alpha combiner, blends[0] and fogs[1].
        for (int i = 0; i < kKeyStates; ++i)
        {
            GlesStateCache& state = states[size_t(i)];
            FixedFunctionStateGLES& ff = state.fixedFunction;
            ff.lighting = (i & 1) != 0;
            ff.colorMaterial = 0;
            // Gives 1 or 3 lights. The same bit also picks the blend state, so states with
            // lighting off still differ in more than their lights.
            ff.lightCount = 1 + (i & 2);
            ff.lightTypes[0] = (i & 4) != 0 ? kLightPoint : kLightDirectional;
            state.unitsInUse = 1 + (i >> 3);
            // Both units are filled even when unitsInUse is 1, as it is for i below 8.
            for (int unit = 0; unit < 2; ++unit)
            {
                state.textureUnits[unit].colorCombiner = 0x01010103u;
                state.textureUnits[unit].alphaCombiner = (i & 8) != 0 ? 0x01010000u : 0x01010103u;
                state.textureUnits[unit].dimension = 2;
            }
            state.blend = &blends[(i >> 1) & 1];
            const FixedFunctionKeyGLES key = BuildFixedFunctionKeyGLES(state, fogs[(i >> 2) & 1]);
            FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES(key);
            KeyBytes bytes;
            std::memcpy(bytes.data(), &key, sizeof(key));
            // If two states gave equal keys, emplace would keep the first entry, and a search
            // would still find one.
            map.emplace(bytes, program);
        }
        ready = true;
    }
};

KeyBenchContext& KeyBench()
{
    static KeyBenchContext bench;
    return bench;
}

void BM_EmulationCaches(benchmark::State& state)
{
    KeyBenchContext& bench = KeyBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
    {
        for (int draw = 0; draw < kKeyDraws; ++draw)
        {
            // 10,000 draws are exactly 625 rounds of the 16 states, so each state weighs the same.
            const int i = draw % kKeyStates;
            const FixedFunctionKeyGLES key =
                BuildFixedFunctionKeyGLES(bench.states[size_t(i)], bench.fogs[(i >> 2) & 1]);
            // Keeps the compiler from dropping a look-up whose result is otherwise unused.
            benchmark::DoNotOptimize(GetFixedFunctionProgramGLES(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeyDraws);
}

void BM_UnorderedMapOfKeyBytes(benchmark::State& state)
{
    KeyBenchContext& bench = KeyBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
    {
        for (int draw = 0; draw < kKeyDraws; ++draw)
        {
            const int i = draw % kKeyStates;
            const FixedFunctionKeyGLES key =
                BuildFixedFunctionKeyGLES(bench.states[size_t(i)], bench.fogs[(i >> 2) & 1]);
            KeyBytes bytes;
            std::memcpy(bytes.data(), &key, sizeof(key));
            // The result is used without a check against end(), which holds because the
            // constructor inserted the key of each state with this same fog choice.
            benchmark::DoNotOptimize(bench.map.find(bytes)->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeyDraws);
}
} // namespace

BENCHMARK(BM_EmulationCaches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapOfKeyBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
