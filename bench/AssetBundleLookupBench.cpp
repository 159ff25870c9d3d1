// Short-name look-up in an asset bundle of 2,000 entries ("assets/folder-N/asset-N.png"), the name
// matching the last key in order, so every entry is walked: the bundle's GetPathRange against the same
// walk building each key's last component and its extension-free form as strings, as it once did.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kLookupBenchEntries = 2000;

AssetBundle& LookupBenchBundle()
{
    static AssetBundle* bundle = []
    {
        StartEngineClasses();
        auto* made = static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
        for (int i = 0; i < kLookupBenchEntries; ++i)
        {
            const std::string key = "assets/folder-" + std::to_string(i % 37) + "/asset-" + std::to_string(i) + ".png";
            made->m_Container.emplace(EngineString(key.c_str()), AssetInfo{});
        }
        return made;
    }();
    return *bundle;
}

// The last key in the container's order.
EngineString LastShortName()
{
    const EngineString& key = LookupBenchBundle().m_Container.rbegin()->first;
    return DeletePathNameExtension(GetLastPathNameComponent(std::string_view(key.data(), key.size())));
}

void BM_GetPathRangeShortName(benchmark::State& state)
{
    const AssetBundle& bundle = LookupBenchBundle();
    const EngineString name = LastShortName();
    for (auto _ : state)
    {
        AssetBundle::Range range = bundle.GetPathRange(name);
        benchmark::DoNotOptimize(range);
    }
    state.SetItemsProcessed(state.iterations() * kLookupBenchEntries);
}

BENCHMARK(BM_GetPathRangeShortName);

void BM_StringPerEntryWalkPeer(benchmark::State& state)
{
    const AssetBundle& bundle = LookupBenchBundle();
    const EngineString name = LastShortName();
    for (auto _ : state)
    {
        EngineString found = name;
        for (const auto& entry : bundle.m_Container)
        {
            const EngineString& key = entry.first;
            EngineString component = GetLastPathNameComponent(std::string_view(key.data(), key.size()));
            component = DeletePathNameExtension(std::string_view(component.data(), component.size()));
            if (component == name)
            {
                found = key;
                break;
            }
        }
        AssetBundle::Range range = bundle.m_Container.equal_range(found);
        benchmark::DoNotOptimize(range);
    }
    state.SetItemsProcessed(state.iterations() * kLookupBenchEntries);
}

BENCHMARK(BM_StringPerEntryWalkPeer);
} // namespace

BENCHMARK_MAIN();
