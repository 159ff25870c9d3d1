// The tree wind manager over 100 frames: each frame one update and 2,000 tree requests, for 16
// wind assets under one directional zone, 48 of the trees inside a spherical zone, so the manager
// keeps 64 live entries (16 shared, 48 local). Against the same requests and updates kept in
// std::unordered_map with entries from new, in one run. Reported: time per 100 frames of each.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace
{
// Drives two wind managers through one template, RunFrames: the engine's own and UnorderedMapPeer,
// which owns its entries through two hash maps of plain pointers. A frame updates the manager
// first and then sends one request per tree, so the requests of one frame decide which entries
// live through the next frame's update. A request ends in the shared entry for the asset's
// parameter hash, a local entry for the tree's bounds, or null, and steps the tree's own clocks.
// The wind kit must be installed before engine start-up, and both must be done before a benchmark
// runs.
constexpr int kAssetCount = 16;
constexpr int kTreeCount = 2000;
constexpr int kLocalTreeCount = 48;
constexpr int kFramesPerIteration = 100;
constexpr float kFrameTime = 1.0f / 60.0f;

using WindData = SpeedTreeWindManager::WindData;

// The manager's rules with the maps and the pool replaced.
class UnorderedMapPeer
{
public:
    explicit UnorderedMapPeer(const TreeWindKit& kit)
        : m_Kit(kit)
    {
    }

    ~UnorderedMapPeer()
    {
        for (auto* entries : {&m_Shared, &m_Local})
        {
            for (auto& pair : *entries)
            {
                delete pair.second;
            }
        }
    }

    // The entry stays the peer's property and a later Update may delete it, so a caller must not
    // keep the pointer across frames. On null the clocks are zeroed, lastTime included, and start
    // over when wind returns.
    WindData* UpdateTreeWind(TreeWindClocks& clocks, const AABB& bounds, SpeedTreeWindAsset& asset)
    {
        WindData* entry = GetWindData(bounds, asset);
        if (entry == nullptr)
        {
            std::memset(&clocks, 0, sizeof(clocks));
            return nullptr;
        }
        // Steps a tree's clocks once per update: a second request at the same m_Time adds nothing,
        // while trees that share an entry each add its increments to their own clocks.
        if (clocks.lastTime != m_Time)
        {
            clocks.lastTime = m_Time;
            const float* increments = m_Kit.clockIncrements(entry->wind);
            for (int i = 0; i < kWindClockCount; ++i)
            {
                clocks.clocks[i] += increments[i];
            }
        }
        return entry;
    }

    // The directional wind is fetched while m_Time still holds the previous time, so the value
    // cached by the last frame's requests serves both maps. Setting m_Time last makes that cache
    // stale, and the next request samples the zones again.
    void Update(float time)
    {
        const Vector3f directional = GetDirectionalWind();
        UpdateEntries(m_Shared, directional, false, time);
        UpdateEntries(m_Local, directional, true, time);
        m_Time = time;
    }

private:
    static bool IsZero(const Vector3f& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

    Vector3f GetDirectionalWind()
    {
        if (m_DirectionalTime != m_Time)
        {
            m_Directional = SpeedTreeWindManager::ComputeZoneWind(AABB::zero, kWindZoneDirectional);
            m_DirectionalTime = m_Time;
        }
        return m_Directional;
    }

    void SetWind(WindData& data, const Vector3f& wind) const
    {
        const float length = Magnitude(wind);
        // So short a vector has no usable direction, and dividing by its length could divide by
        // zero. The entry keeps its target direction and only the strength goes to 0.
        if (length <= 1e-6f)
        {
            m_Kit.setWind(data.wind, m_Kit.targetDirection(data.wind), 0.0f);
        }
        else
        {
            m_Kit.setWind(data.wind, wind / length, length);
        }
    }

    // Starts the entry as a byte copy of source, which carries over the shared entry's present
    // state, or else from the parameters advanced to m_Time. The target wind is set afterwards,
    // because the copy would overwrite it.
    WindData* Create(const AABB& bounds, const WindData* source, const SpeedTreeWindParams& params,
                     const Vector3f& wind)
    {
        auto* data = new WindData{};
        m_Kit.build(data->wind);
        // Kept for UpdateEntries, which samples the spherical zones at these bounds for local
        // entries. It does not read the bounds of shared ones.
        data->bounds = bounds;
        if (source != nullptr)
        {
            std::memcpy(&data->wind, &source->wind, sizeof(data->wind));
        }
        else
        {
            m_Kit.setParams(data->wind, params);
            m_Kit.advance(data->wind, true, double(m_Time));
        }
        SetWind(*data, wind);
        data->used = true;
        return data;
    }

    // Settles the shared entry first, because a new local entry copies it and a local entry that
    // is no longer needed falls back to it. Returning an entry without setting its used mark is
    // how the other one is let go: an update deletes what it finds unmarked.
    WindData* GetWindData(const AABB& bounds, SpeedTreeWindAsset& asset)
    {
        const Vector3f directional = GetDirectionalWind();
        const uint32_t hash = asset.GetParamsHash();
        WindData* shared = nullptr;
        if (auto found = m_Shared.find(hash); found != m_Shared.end())
        {
            shared = found->second;
        }
        else if (!IsZero(directional))
        {
            shared = Create(AABB::zero, nullptr, asset.GetParams(), directional);
            m_Shared.emplace(hash, shared);
        }
        if (shared != nullptr)
        {
            if (m_Kit.currentStrength(shared->wind) > 0.0f || m_Kit.inTransition(shared->wind))
            {
                shared->used = true;
            }
            else
            {
                // With strength 0 and no transition left the entry counts as absent. It gets no
                // mark, and a local entry made below starts from the parameters instead of a copy.
                shared = nullptr;
            }
        }
        const Vector3f spherical = SpeedTreeWindManager::ComputeZoneWind(bounds, kWindZoneSpherical);
        const uint32_t key = SpeedTreeWindManager::ComputeLocalKey(bounds, hash);
        WindData* local = nullptr;
        if (auto found = m_Local.find(key); found != m_Local.end())
        {
            local = found->second;
        }
        else
        {
            if (IsZero(spherical))
            {
                return shared;
            }
            local = Create(bounds, shared, asset.GetParams(), spherical + directional);
            m_Local.emplace(key, local);
        }
        // A local entry that is still blending is kept even when the spherical wind has gone, so
        // the tree does not jump to the shared wind.
        if (m_Kit.inTransition(local->wind))
        {
            local->used = true;
            return local;
        }
        const float length = Magnitude(directional);
        // Tests whether the local entry has settled on the plain directional wind: target
        // direction within 1e-5 (1e-10 squared) and strength within 1e-6. For a directional wind
        // of length 5, a strength of 5.1 keeps the local entry. In still air the direction means
        // nothing and strength alone decides.
        const bool direction =
            length <= 1e-6f || SqrMagnitude(m_Kit.targetDirection(local->wind) - directional / length) <= 1e-10f;
        if (direction && std::fabs(m_Kit.currentStrength(local->wind) - length) <= 1e-6f)
        {
            return shared;
        }
        local->used = true;
        return local;
    }

    // An entry needs a request between two updates to stay. The update that finds the mark clears
    // it, and the next one deletes the entry if no request has set it again.
    void UpdateEntries(std::unordered_map<uint32_t, WindData*>& entries, const Vector3f& directional, bool local,
                       float time)
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            WindData& data = *it->second;
            if (!data.used)
            {
                delete &data;
                it = entries.erase(it);
                continue;
            }
            SetWind(data, local ? SpeedTreeWindManager::ComputeZoneWind(data.bounds, kWindZoneSpherical) + directional
                                : directional);
            m_Kit.advance(data.wind, true, double(time));
            data.used = false;
            ++it;
        }
    }

    const TreeWindKit& m_Kit;
    std::unordered_map<uint32_t, WindData*> m_Shared;
    std::unordered_map<uint32_t, WindData*> m_Local;
    Vector3f m_Directional;
    // NaN compares unequal to any number, so the first GetDirectionalWind computes the wind
    // although m_Time is 0. Starting at 0 would return m_Directional before it was set.
    float m_DirectionalTime = std::numeric_limits<float>::quiet_NaN();
    float m_Time = 0.0f;
};

struct Tree
{
    AABB bounds;
    SpeedTreeWindAsset* asset;
    TreeWindClocks clocks;
};

// Two zones, sixteen assets of distinct blocks, and the trees: the first 48 round the spherical
// zone, the others far outside it.
struct BenchForest
{
    std::vector<Vorla::GameObject*> zones;
    std::vector<SpeedTreeWindAsset*> assets;
    std::vector<Tree> trees;

    BenchForest()
    {
        AddZone(kWindZoneDirectional, Vector3f(0.0f, 0.0f, 0.0f));
        AddZone(kWindZoneSpherical, Vector3f(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < kAssetCount; ++i)
        {
            auto* asset = static_cast<SpeedTreeWindAsset*>(
                CreateObjectByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject));
            SpeedTreeWindParams params = MakeDefaultSpeedTreeWindParams();
            for (int row = 0; row < kWindOscillationRows; ++row)
            {
                for (int s = 0; s < kWindCurveSamples; ++s)
                {
                    params.m_sParams.m_afOscillation[row][s] = float(row + 1) + 0.01f * float(i);
                }
            }
            std::vector<uint8_t> bytes =
                TransferTest::Write(0, [&](BinaryWriteTransfer& t) { asset->Transfer_BinaryWrite(t); });
            // Overwrites the tail of the asset's serialised bytes, then reads them back through
            // the asset's own transfer. This holds only while the parameters are written last and
            // in their memory layout.
            std::memcpy(&bytes[bytes.size() - sizeof(params)], &params, sizeof(params));
            TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { asset->Transfer_BinaryRead(t); });
            assets.push_back(asset);
        }
        for (int i = 0; i < kTreeCount; ++i)
        {
            Tree tree;
            // The first 48 form an 8 by 6 grid, x from -7.5 to 6.5 and z from -5.5 to 4.5, so the
            // farthest centre is about 9.3 from the origin, inside the radius of 20. The others
            // start at x = 100.
            const Vector3f centre = i < kLocalTreeCount
                                        ? Vector3f(float(i % 8) * 2.0f - 7.5f, 0.0f, float(i / 8) * 2.0f - 5.5f)
                                        : Vector3f(100.0f + float(i % 50) * 8.0f, 0.0f, float(i / 50) * 8.0f);
            tree.bounds = AABB(centre, Vector3f(1.0f, 3.0f, 1.0f));
            tree.asset = assets[size_t(i % kAssetCount)];
            tree.clocks.Reset();
            trees.push_back(tree);
        }
    }

    ~BenchForest()
    {
        for (Vorla::GameObject* zone : zones)
        {
            DestroyObjectChecked(zone, true);
        }
        for (SpeedTreeWindAsset* asset : assets)
        {
            DeleteObjectNow(asset);
        }
    }

    void AddZone(int32_t mode, const Vector3f& position)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Zone", "Transform", "WindZone", nullptr);
        GetTransformOf(object)->SetPosition(position);
        GetTransformOf(object)->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
        auto* zone = static_cast<WindZone*>(object.FindComponentOfExactClass(WindZone::kClassID));
        zone->SetMode(mode);
        zone->SetRadius(20.0f);
        zones.push_back(&object);
    }
};

template <class Manager>
void RunFrames(benchmark::State& state, Manager& manager)
{
    BenchForest forest;
    float time = 0.0f;
    size_t received = 0;
    auto frame = [&]
    {
        time += kFrameTime;
        manager.Update(time);
        for (Tree& tree : forest.trees)
        {
            received += manager.UpdateTreeWind(tree.clocks, tree.bounds, *tree.asset) != nullptr ? 1 : 0;
        }
    };
    // The entries exist before the timing starts.
    frame();
    for (auto _ : state)
    {
        for (int i = 0; i < kFramesPerIteration; ++i)
        {
            frame();
        }
    }
    benchmark::DoNotOptimize(received);
    state.counters["trees"] = double(kTreeCount);
}

void BM_TreeWindManager(benchmark::State& state)
{
    SpeedTreeWindManager& manager = *GetSpeedTreeWindManager();
    RunFrames(state, manager);
    state.counters["shared"] = double(manager.GetSharedEntries().size());
    state.counters["local"] = double(manager.GetLocalEntries().size());
    // Drops every entry before the next benchmark.
    manager.Update(manager.GetTime() + kFrameTime);
    // Two updates are needed under the rule in UpdateEntries: the first only clears the marks left
    // by the last frame's requests, the second finds none. The manager outlives the run, while the
    // next run starts with a new forest and its time back at 0.
    manager.Update(manager.GetTime() + kFrameTime);
}

void BM_TreeWindUnorderedMapPeer(benchmark::State& state)
{
    UnorderedMapPeer peer(*GetTreeWindKit());
    RunFrames(state, peer);
}

BENCHMARK(BM_TreeWindManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeWindUnorderedMapPeer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    // Before start-up, whose tree wind manager takes the kit it finds.
    VorlaWind::InstallVorlaWind();
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
