#pragma once

// Taking and returning records of a SlotPool (mesh-internal).
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
// Fills a record the pool has just made (salt 1 and no header for tiles and entries).
template <typename T>
inline void initNewRecord(T& record)
{
    record = T{};
    if constexpr (requires { record.salt; })
    {
        record.salt = 1;
    }
    if constexpr (requires { record.firstLink; })
    {
        record.firstLink = -1;
    }
}

// The pool grows to 4 records, then doubles, never past maxRecords (the reach of a reference);
// -1 and no change when it cannot grow.
template <typename T>
int32_t takeRecord(SlotPool<T>& pool, int64_t maxRecords)
{
    if (pool.freeHead < 0)
    {
        const int64_t oldCapacity = pool.capacity;
        int64_t newCapacity = oldCapacity == 0 ? 4 : oldCapacity * 2;
        if (newCapacity > maxRecords)
        {
            newCapacity = maxRecords;
        }
        if (newCapacity <= oldCapacity)
        {
            return -1;
        }
        T* grown = static_cast<T*>(navRealloc(pool.records, size_t(newCapacity) * sizeof(T)));
        if (grown == nullptr)
        {
            return -1;
        }
        for (int64_t i = oldCapacity; i < newCapacity; ++i)
        {
            initNewRecord(grown[i]);
            grown[i].next = i + 1 < newCapacity ? int32_t(i + 1) : -1;
        }
        pool.records = grown;
        pool.capacity = int32_t(newCapacity);
        pool.freeHead = int32_t(oldCapacity);
    }
    const int32_t index = pool.freeHead;
    pool.freeHead = pool.records[index].next;
    pool.records[index].next = 0;
    return index;
}

template <typename T>
void giveRecord(SlotPool<T>& pool, int32_t index)
{
    pool.records[index].next = pool.freeHead;
    pool.freeHead = index;
}

inline uint32_t nextSalt(uint32_t salt)
{
    salt = (salt + 1) & 0xFFFF;
    return salt == 0 ? 1 : salt;
}

constexpr int64_t kMaxLinkRecords = int64_t(1) << 30;

// Mesh-internal steps of tile insertion and erasure that live beside the off-mesh entries.
struct dtNavMesh;
void reconnectInTile(dtNavMesh& mesh, const dtMeshTile& tile);
void detachConnectionsInTile(dtNavMesh& mesh, const dtMeshTile& tile);
} // namespace VorlaNav
