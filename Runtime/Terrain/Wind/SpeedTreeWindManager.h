#pragma once

// The cache of simulated tree winds. Trees whose assets hold byte-equal parameter blocks share one
// wind object while only directional zones act on them; a tree box that spherical zones reach gets
// a local wind object of its own. Each frame the update advances every entry some tree received
// since the last update and drops the others. Not locked: the update and every request come from
// one thread at a time.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/Wind/TreeWindKit.h"

#include <cstddef>
#include <cstdint>

class MemoryPool;
class SpeedTreeWindAsset;

// A tree's own animation clocks, kept across changes of entry so its animation stays continuous.
struct TreeWindClocks
{
    // The manager time of the last accumulation.
    float lastTime;
    float clocks[kWindClockCount];

    void Reset();
};

class SpeedTreeWindManager
{
public:
    struct WindData
    {
        // The tree's world box for a local entry, the zero box for a shared one.
        AABB bounds;
        SpeedTreeWindObject wind;
        // Some tree received the entry since the last update.
        bool used;
    };

    // Entries by 32-bit key, sorted by ascending key with unique keys, searched by bisection.
    class WindDataMap
    {
    public:
        struct Pair
        {
            uint32_t key;
            WindData* data;
        };

        WindDataMap();

        // The first pair whose key is not less than `key`.
        Pair* LowerBound(uint32_t key);
        WindData* Find(uint32_t key);
        // Puts the pair at its sorted place; an existing pair with the key stays and is returned.
        WindData* Insert(uint32_t key, WindData* data);
        // Closes the gap; returns the pair that followed.
        Pair* Erase(Pair* pair);

        Pair* begin() { return m_Pairs.begin(); }

        Pair* end() { return m_Pairs.end(); }

        size_t size() const { return m_Pairs.size(); }

        bool empty() const { return m_Pairs.empty(); }

    private:
        dynamic_array<Pair> m_Pairs; // on the "Terrain" label
    };

    // `kit` null: every request answers null.
    explicit SpeedTreeWindManager(const TreeWindKit* kit);
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // The tree's entry for this frame, or null when it gets no wind, with the entry's clock increments
    // added to `clocks` once per manager time; without an entry the clocks are zeroed.
    WindData* UpdateTreeWind(TreeWindClocks& clocks, const AABB& bounds, SpeedTreeWindAsset& asset);
    // The look-up alone; marks the entry it returns.
    WindData* GetWindData(const AABB& bounds, SpeedTreeWindAsset& asset);
    // Sets the used entries' winds, advances them to `time` (seconds) and unmarks them; drops the rest.
    void Update(float time);
    // The sum over the directional zones, computed at most once per manager time.
    Vector3f GetDirectionalWind();
    // The sum of direction times main strength over the zones of exactly this mode that reach the box.
    static Vector3f ComputeZoneWind(const AABB& bounds, int32_t mode);
    // A new marked entry from the pool: a byte copy of the source's wind object, or without one the
    // block's wind advanced once to the manager time; then set towards `wind`.
    WindData* CreateWindData(const AABB& bounds, const WindData* source, const SpeedTreeWindParams& params,
                             const Vector3f& wind);

    WindDataMap& GetSharedEntries() { return m_Shared; }

    WindDataMap& GetLocalEntries() { return m_Local; }

    float GetTime() const { return m_Time; }

    const TreeWindKit* GetKit() const { return m_Kit; }

    // The local entries' key: the CRC-32 of the box's six little-endian floats and the params hash.
    static uint32_t ComputeLocalKey(const AABB& bounds, uint32_t paramsHash);

    // The start-up and shut-down pair: the pool, the manager and the player-loop hook.
    static void Initialize();
    static void Cleanup();

private:
    ~SpeedTreeWindManager() = default;

    // A vector at most 1e-6 long keeps the target direction with strength 0.
    void SetWind(WindData& data, const Vector3f& wind) const;
    // Returns the unmarked entries to the pool; sets and advances the others.
    void UpdateEntries(WindDataMap& entries, const Vector3f& directional, bool local, float time);

    const TreeWindKit* m_Kit;
    WindDataMap m_Shared;
    WindDataMap m_Local;
    Vector3f m_DirectionalWind;
    // Not a number at creation, so it matches no manager time.
    float m_DirectionalWindTime;
    float m_Time = 0.0f;
};

// Null before start-up and after shut-down.
SpeedTreeWindManager* GetSpeedTreeWindManager();
// The pool of the entries, null before start-up and after shut-down.
MemoryPool* GetSpeedTreeWindDataPool();
// The player-loop hook: the update at the time manager's current time.
void UpdateSpeedTreeWind();
