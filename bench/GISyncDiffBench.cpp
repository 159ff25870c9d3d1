// One frame of the GI runtime's synchronisation for 2,000 wanted systems of which 1 % (20) change
// every frame: the wanted set is updated in place (20 keys leave, 20 others join) and compared with
// what was added to the kit. DiffSortedArrays (sort on demand, content hash, one walk of both
// arrays) against the difference of std::unordered_set of the same keys (both directions), in one
// run; and an unchanged frame, which costs the diff one content-hash compare.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lighting/GI/HashedSortedArray.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kSystems = 2000;
constexpr int kChanged = 20;

struct KeyHasher
{
    size_t operator()(const Hash128& key) const { return size_t(key.hashData.u64[0] ^ (key.hashData.u64[1] * 31)); }
};

struct Keys
{
    std::vector<Hash128> added;
    // Keys that take the place of the first kChanged added ones every other frame.
    std::vector<Hash128> others;
};

const Keys& GetKeys()
{
    static const Keys keys = []
    {
        GetMemoryManager().InitializeCurrentThread(0);
        std::mt19937_64 random(42);
        Keys made;
        for (int i = 0; i < kSystems + kChanged; ++i)
        {
            Hash128 key;
            key.hashData.u64[0] = random();
            key.hashData.u64[1] = random();
            (i < kSystems ? made.added : made.others).push_back(key);
        }
        return made;
    }();
    return keys;
}

void DiffSortedArraysFrame(benchmark::State& state)
{
    const Keys& keys = GetKeys();
    HashedSortedArray<Hash128> added;
    HashedSortedArray<Hash128> wanted;
    for (const Hash128& key : keys.added)
    {
        added.Add(key);
        wanted.Add(key);
    }
    added.GetHash();
    wanted.GetHash();
    DiffResult<Hash128, Hash128> result;
    bool swapped = false;
    for (auto _ : state)
    {
        for (int i = 0; i < kChanged; ++i)
        {
            wanted.Erase(swapped ? keys.others[size_t(i)] : keys.added[size_t(i)]);
            wanted.Add(swapped ? keys.added[size_t(i)] : keys.others[size_t(i)]);
        }
        swapped = !swapped;
        benchmark::DoNotOptimize(DiffSortedArrays(added, wanted, result));
    }
}

void UnorderedSetDifferenceFrame(benchmark::State& state)
{
    const Keys& keys = GetKeys();
    std::unordered_set<Hash128, KeyHasher> added(keys.added.begin(), keys.added.end());
    std::unordered_set<Hash128, KeyHasher> wanted(keys.added.begin(), keys.added.end());
    std::vector<Hash128> additions;
    std::vector<Hash128> removals;
    bool swapped = false;
    for (auto _ : state)
    {
        for (int i = 0; i < kChanged; ++i)
        {
            wanted.erase(swapped ? keys.others[size_t(i)] : keys.added[size_t(i)]);
            wanted.insert(swapped ? keys.added[size_t(i)] : keys.others[size_t(i)]);
        }
        swapped = !swapped;
        additions.clear();
        removals.clear();
        for (const Hash128& key : wanted)
        {
            if (added.count(key) == 0)
            {
                additions.push_back(key);
            }
        }
        for (const Hash128& key : added)
        {
            if (wanted.count(key) == 0)
            {
                removals.push_back(key);
            }
        }
        benchmark::DoNotOptimize(additions.size() + removals.size());
    }
}

void DiffSortedArraysUnchangedFrame(benchmark::State& state)
{
    const Keys& keys = GetKeys();
    HashedSortedArray<Hash128> added;
    HashedSortedArray<Hash128> wanted;
    for (const Hash128& key : keys.added)
    {
        added.Add(key);
        wanted.Add(key);
    }
    DiffResult<Hash128, Hash128> result;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DiffSortedArrays(added, wanted, result));
    }
}
} // namespace

BENCHMARK(DiffSortedArraysFrame);
BENCHMARK(UnorderedSetDifferenceFrame);
BENCHMARK(DiffSortedArraysUnchangedFrame);
BENCHMARK_MAIN();
