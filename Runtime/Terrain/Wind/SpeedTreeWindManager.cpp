/*
 * Simulates tree wind and shares each simulation among the trees that can use it. Directional
 * zones drive one shared entry per parameter hash; spherical zones drive local entries keyed by a
 * tree's box and that hash. UpdateTreeWind picks the entry for a tree and advances the tree's own
 * clocks, while Update moves the entries on and frees those that no request has marked since the
 * previous Update. Initialize must run first, as entries come from its pool.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// The local key hashes the box's floats and the params hash as they lie in memory.
static_assert(std::endian::native == std::endian::little);
// Six floats without padding mean that no undefined bytes enter the key.
static_assert(sizeof(AABB) == 6 * sizeof(float));
// Entries are handed out back to back from a chunk aligned to 16, so each stays aligned.
static_assert(sizeof(SpeedTreeWindManager::WindData) % 16 == 0);

namespace
{
constexpr int kWindDataPerChunk = 20;
constexpr float kCalmWindLength = 1e-6f;
// Compared with a squared distance, so two directions count as equal within 1e-5.
constexpr float kSettledSquaredDirection = 1e-10f;
constexpr float kSettledStrength = 1e-6f;

SpeedTreeWindManager* g_Manager = nullptr;
MemoryPool* g_WindDataPool = nullptr;

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

// With lastTime at 0, clocks just reset don't advance for requests made at time 0.
void TreeWindClocks::Reset()
{
    lastTime = 0.0f;
    std::fill(std::begin(clocks), std::end(clocks), 0.0f);
}

// WindDataMap

SpeedTreeWindManager::WindDataMap::WindDataMap()
    : m_Pairs(kMemTerrain)
{
}

SpeedTreeWindManager::WindDataMap::Pair* SpeedTreeWindManager::WindDataMap::LowerBound(uint32_t key)
{
    // Bisection without a branch on the comparison: the keys of one frame's requests come in no
    // order, so a branching search mispredicts about every other step.
    Pair* first = m_Pairs.begin();
    size_t count = m_Pairs.size();
    // The final line reads first->key, so an empty map has to leave early.
    if (count == 0)
    {
        return first;
    }
    // For keys 10, 20, 30, 40 and a search for 25: half 2 tests 30 and stays, half 1 tests 20 and
    // moves there, and the last line steps past 20 to reach 30. If all keys are smaller, that step
    // gives end().
    while (count > 1)
    {
        const size_t half = count / 2;
        first = first[half].key < key ? first + half : first;
        count -= half;
    }
    return first + (first->key < key ? 1 : 0);
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::WindDataMap::Find(uint32_t key)
{
    Pair* pair = LowerBound(key);
    return pair != m_Pairs.end() && pair->key == key ? pair->data : nullptr;
}

// An existing key wins: its data is returned and the argument isn't stored. The map holds
// pointers, so shifting pairs on insertion doesn't move the entries themselves.
SpeedTreeWindManager::WindData* SpeedTreeWindManager::WindDataMap::Insert(uint32_t key, WindData* data)
{
    Pair* pair = LowerBound(key);
    if (pair != m_Pairs.end() && pair->key == key)
    {
        return pair->data;
    }
    m_Pairs.insert(pair, Pair{key, data});
    return data;
}

// Returns the pair that follows. The data is not freed, so the caller must do that.
SpeedTreeWindManager::WindDataMap::Pair* SpeedTreeWindManager::WindDataMap::Erase(Pair* pair)
{
    return m_Pairs.erase(pair);
}

// SpeedTreeWindManager

SpeedTreeWindManager::SpeedTreeWindManager(const TreeWindKit* kit)
    : m_Kit(kit)
    , m_DirectionalWind(0.0f, 0.0f, 0.0f)
    , m_DirectionalWindTime(std::numeric_limits<float>::quiet_NaN())
{
}

uint32_t SpeedTreeWindManager::ComputeLocalKey(const AABB& bounds, uint32_t paramsHash)
{
    unsigned char bytes[sizeof(AABB) + sizeof(paramsHash)];
    std::memcpy(bytes, &bounds, sizeof(AABB));
    std::memcpy(bytes + sizeof(AABB), &paramsHash, sizeof(paramsHash));
    return ComputeCRC32(bytes, sizeof(bytes));
}

// Adds direction times strength over the zones of one mode that reach the box. Strength 2 along x
// and strength 1 along z sum to (2, 0, 1). The list is circular, so the walk ends on returning to
// its head.
Vector3f SpeedTreeWindManager::ComputeZoneWind(const AABB& bounds, int32_t mode)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    const WindZoneManager* zones = WindZoneManager::Get();
    if (zones == nullptr)
    {
        return sum;
    }
    const ListNode& head = zones->GetZones();
    for (const ListNode* node = head.next; node != &head; node = node->next)
    {
        const WindZone& zone = *static_cast<const WindZone*>(node->owner);
        Vector4f directionAndStrength;
        if (zone.GetMode() == mode && zone.GetDirectionAndStrength(bounds, directionAndStrength))
        {
            const float main = directionAndStrength.w;
            sum = sum +
                  Vector3f(directionAndStrength.x * main, directionAndStrength.y * main, directionAndStrength.z * main);
        }
    }
    return sum;
}

// Summed once per time stamp and then reused. The stamp starts as NaN, which equals nothing, so
// the first call computes. The zero box serves because this wind is shared by all places.
Vector3f SpeedTreeWindManager::GetDirectionalWind()
{
    if (m_DirectionalWindTime != m_Time)
    {
        m_DirectionalWind = ComputeZoneWind(AABB::zero, kWindZoneDirectional);
        m_DirectionalWindTime = m_Time;
    }
    return m_DirectionalWind;
}

void SpeedTreeWindManager::SetWind(WindData& data, const Vector3f& wind) const
{
    const float length = Magnitude(wind);
    if (length <= kCalmWindLength)
    {
        // Keeps the old direction and lowers the strength to 0, which lets the wind die down
        // without turning and avoids dividing by a length near zero.
        m_Kit->setWind(data.wind, m_Kit->targetDirection(data.wind), 0.0f);
    }
    else
    {
        m_Kit->setWind(data.wind, wind / length, length);
    }
}

// The entry belongs to a map once inserted, and UpdateEntries or Cleanup returns it to the pool.
// It is born marked as used, so the next Update keeps it.
SpeedTreeWindManager::WindData* SpeedTreeWindManager::CreateWindData(const AABB& bounds, const WindData* source,
                                                                     const SpeedTreeWindParams& params,
                                                                     const Vector3f& wind)
{
    void* block = g_WindDataPool->Allocate();
    std::memset(block, 0, sizeof(WindData));
    WindData* data = new (block) WindData;
    m_Kit->build(data->wind);
    data->bounds = bounds;
    if (source != nullptr)
    {
        // Continuing from the shared state, parameters included, lets a tree entering a spherical
        // zone go on from its present motion instead of starting over.
        std::memcpy(&data->wind, &source->wind, sizeof(data->wind));
    }
    else
    {
        m_Kit->setParams(data->wind, params);
        m_Kit->advance(data->wind, true, double(m_Time));
    }
    SetWind(*data, wind);
    data->used = true;
    return data;
}

// Returns the local entry while a spherical zone, or its after-effect, sets the tree apart,
// otherwise the shared entry, or null when there is no wind.
SpeedTreeWindManager::WindData* SpeedTreeWindManager::GetWindData(const AABB& bounds, SpeedTreeWindAsset& asset)
{
    if (m_Kit == nullptr)
    {
        return nullptr;
    }
    const Vector3f directional = GetDirectionalWind();
    const uint32_t paramsHash = asset.GetParamsHash();

    WindData* shared = m_Shared.Find(paramsHash);
    // A shared entry is created only under directional wind, but one that exists is still used
    // while it dies down.
    if (shared == nullptr && !IsZero(directional))
    {
        shared = CreateWindData(AABB::zero, nullptr, asset.GetParams(), directional);
        m_Shared.Insert(paramsHash, shared);
    }
    if (shared != nullptr)
    {
        if (m_Kit->currentStrength(shared->wind) > 0.0f || m_Kit->inTransition(shared->wind))
        {
            shared->used = true;
        }
        else
        {
            // Fully calm: the entry isn't marked here, so an Update that finds it unmarked frees
            // it.
            shared = nullptr;
        }
    }

    const Vector3f spherical = ComputeZoneWind(bounds, kWindZoneSpherical);
    const uint32_t localKey = ComputeLocalKey(bounds, paramsHash);
    WindData* local = m_Local.Find(localKey);
    if (local == nullptr)
    {
        if (IsZero(spherical))
        {
            return shared;
        }
        local = CreateWindData(bounds, shared, asset.GetParams(), spherical + directional);
        m_Local.Insert(localKey, local);
    }
    // A local entry outlives its zone: it is kept while it blends towards the new wind.
    if (m_Kit->inTransition(local->wind))
    {
        local->used = true;
        return local;
    }

    // Once the local wind matches the directional one, the tree returns to the shared entry and
    // the local one can expire. Under a directional wind of length 2, a local strength of 2.5
    // keeps it local. In calm, strength alone decides, and the division by the length is skipped.
    const float directionalLength = Magnitude(directional);
    const bool directionSettled =
        directionalLength <= kCalmWindLength ||
        SqrMagnitude(m_Kit->targetDirection(local->wind) - directional / directionalLength) <= kSettledSquaredDirection;
    const bool strengthSettled = std::fabs(m_Kit->currentStrength(local->wind) - directionalLength) <= kSettledStrength;
    if (directionSettled && strengthSettled)
    {
        return shared;
    }
    local->used = true;
    return local;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::UpdateTreeWind(TreeWindClocks& clocks, const AABB& bounds,
                                                                     SpeedTreeWindAsset& asset)
{
    WindData* entry = GetWindData(bounds, asset);
    if (entry == nullptr)
    {
        // Clearing the time along with the clocks makes the tree start afresh when wind returns.
        std::memset(&clocks, 0, sizeof(clocks));
        return nullptr;
    }
    // Repeated requests at one time advance the clocks once. They belong to the tree, not the
    // entry, so they carry on when it changes between shared and local.
    if (clocks.lastTime != m_Time)
    {
        clocks.lastTime = m_Time;
        const float* increments = m_Kit->clockIncrements(entry->wind);
        for (int i = 0; i < kWindClockCount; ++i)
        {
            clocks.clocks[i] += increments[i];
        }
    }
    return entry;
}

void SpeedTreeWindManager::UpdateEntries(WindDataMap& entries, const Vector3f& directional, bool local, float time)
{
    for (WindDataMap::Pair* pair = entries.begin(); pair != entries.end();)
    {
        WindData& data = *pair->data;
        // No request has marked it since the last Update. Erase yields the next pair, so the loop
        // must not step again.
        if (!data.used)
        {
            data.~WindData();
            g_WindDataPool->Deallocate(&data);
            pair = entries.Erase(pair);
            continue;
        }
        SetWind(data, local ? ComputeZoneWind(data.bounds, kWindZoneSpherical) + directional : directional);
        m_Kit->advance(data.wind, true, double(time));
        // Cleared so that the entry has to be requested again before the next Update to survive
        // it.
        data.used = false;
        ++pair;
    }
}

void SpeedTreeWindManager::Update(float time)
{
    if (m_Kit != nullptr)
    {
        // Still stamped with the previous time: the sum the last frame's requests saw, if any asked.
        const Vector3f directional = GetDirectionalWind();
        UpdateEntries(m_Shared, directional, false, time);
        UpdateEntries(m_Local, directional, true, time);
    }
    // Set last: GetDirectionalWind compares against it, and the new value makes the next request
    // sum the zones anew.
    m_Time = time;
}

void SpeedTreeWindManager::Initialize()
{
    if (g_Manager != nullptr)
    {
        return;
    }
    // A second call returns above. The pool is made before the manager, whose entries are
    // allocated from it.
    void* poolMemory = MemAllocLabelled(sizeof(MemoryPool), kMemPoolAlloc, alignof(MemoryPool), __FILE__, __LINE__);
    g_WindDataPool = new (poolMemory) MemoryPool(true, "SpeedTreeWindManager::WindData", int(sizeof(WindData)),
                                                 kWindDataPerChunk * int(sizeof(WindData)), kMemTerrain, 16);
    const TreeWindKit* kit = GetTreeWindKit();
    if (kit == nullptr)
    {
        WarningString("No tree wind kit is installed: trees get no wind.");
    }
    void* memory =
        MemAllocLabelled(sizeof(SpeedTreeWindManager), kMemTerrain, alignof(SpeedTreeWindManager), __FILE__, __LINE__);
    g_Manager = new (memory) SpeedTreeWindManager(kit);
    GetPlayerLoopHooks().windUpdate = &UpdateSpeedTreeWind;
}

void SpeedTreeWindManager::Cleanup()
{
    // Unhooked only if the hook still points here, so another function's hook survives.
    if (GetPlayerLoopHooks().windUpdate == &UpdateSpeedTreeWind)
    {
        GetPlayerLoopHooks().windUpdate = nullptr;
    }
    if (g_Manager != nullptr)
    {
        // The entries go back before the pool is destroyed. Pairs may keep dangling pointers for a
        // moment, as the maps die with the manager just below.
        for (WindDataMap* entries : {&g_Manager->m_Shared, &g_Manager->m_Local})
        {
            for (WindDataMap::Pair& pair : *entries)
            {
                pair.data->~WindData();
                g_WindDataPool->Deallocate(pair.data);
            }
        }
        g_Manager->~SpeedTreeWindManager();
        MemFreeLabelled(g_Manager, kMemTerrain);
        g_Manager = nullptr;
    }
    if (g_WindDataPool != nullptr)
    {
        g_WindDataPool->~MemoryPool();
        MemFreeLabelled(g_WindDataPool, kMemPoolAlloc);
        g_WindDataPool = nullptr;
    }
}

SpeedTreeWindManager* GetSpeedTreeWindManager()
{
    return g_Manager;
}

MemoryPool* GetSpeedTreeWindDataPool()
{
    return g_WindDataPool;
}

void UpdateSpeedTreeWind()
{
    if (g_Manager == nullptr)
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    // Without a time manager the time stays 0, and the trees' clocks stand still.
    g_Manager->Update(time != nullptr ? float(time->GetCurTime()) : 0.0f);
}
